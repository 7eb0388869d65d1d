/*
 * Compares the present names before and now, builds the rows from now plus a kept port, and finds
 * the selected row among them by which occurrence of its name it is.
 */
#include "portlistupdate.h"

namespace serial {

PortListUpdate updatePortList(const QStringList& before, const QStringList& now, const QStringList& shown,
                              const QString& selected, const QString& keep, int selectedNth)
{
    PortListUpdate update;
    for (const QString& name : now)
        if (!before.contains(name)) update.appeared << name;
    for (const QString& name : before)
        if (!now.contains(name)) update.disappeared << name;

    update.rows = now;
    if (!keep.isEmpty() && !now.contains(keep)) {
        // After the rows that were before it and are still listed.
        qsizetype at = 0;
        // Example: with shown A, K, B and now B, C, only A came before K and it is gone, so K goes
        // first: K, B, C. A keep that is not shown goes last.
        const qsizetype keptAt = shown.indexOf(keep);
        for (qsizetype i = 0; i < keptAt; ++i)
            if (now.contains(shown[i])) ++at;
        if (keptAt < 0) at = now.size();
        update.rows.insert(at, keep);
    }
    update.selectedRow = selected.isEmpty() ? -1 : nthRowNamed(update.rows, selected, selectedNth);
    return update;
}

int nthRowNamed(const QStringList& rows, const QString& name, int nth)
{
    int found = -1;
    for (int row = 0; row < rows.size(); ++row) {
        if (rows[row] != name) continue;
        found = row;
        if (nth-- <= 0) break;
    }
    return found;
}

}  // namespace serial
