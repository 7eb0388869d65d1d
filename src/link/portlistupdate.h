#pragma once
// What the serial-port list becomes when the system's ports change: pure code, so the
// rules (which ports came, which went, which row stays selected) are tested by tables.
#include <QString>
#include <QStringList>

namespace serial {

struct PortListUpdate {
    QStringList rows;         // the port rows the list shows from now on
    QStringList appeared;     // in the system's list now, not before
    QStringList disappeared;  // in the system's list before, not now
    int selectedRow = -1;     // the row of the selected name in rows, -1 for none
};

// before, now: the ports present before and now, in the catalog's order.
// shown: the rows the list shows at the moment (the same names, plus a kept one).
// selected: the name of the selected row ("" for none); it stays selected wherever it
// now sits, and loses the selection only when it is no longer listed.
// keep: a port that stays listed though it is gone (the open port, lost): it keeps
// its place among the rows that were before it.
// selectedNth: which of the rows named `selected` is selected, when names repeat.
PortListUpdate updatePortList(const QStringList& before, const QStringList& now, const QStringList& shown,
                              const QString& selected, const QString& keep, int selectedNth = 0);

// The row of the nth port named `name` in rows (the last one of that name when there
// are fewer), -1 when none has that name.
int nthRowNamed(const QStringList& rows, const QString& name, int nth);

}  // namespace serial
