#pragma once
// Who answered on a link: the texts the module gives about itself during the
// configuration read. Two links reach the same module when these agree; the
// protocol has no serial number of its own, so the board's and the module's
// texts (which carry one where the firmware writes it) and the id are all there is.
#include <QString>
#include <QStringList>

struct ModuleIdentity {
    QString boardInfo;   // the first "$info," reply: the communication board
    QString moduleInfo;  // the second "$info," reply: the module
    QString id;          // the "$id=" reply

    // Nothing read yet (no module answered, or the read did not get that far).
    bool isEmpty() const { return boardInfo.isEmpty() && moduleInfo.isEmpty() && id.isEmpty(); }
    // Complete enough to compare: both texts and the id have been read.
    bool isKnown() const { return !moduleInfo.isEmpty() && !id.isEmpty(); }

    bool operator==(const ModuleIdentity&) const = default;

    // Short, for a line on a tab: "Zuno compass 3.1 (id 5)".
    QString name() const
    {
        if (isEmpty()) return QStringLiteral("no module");
        const QString module = moduleInfo.isEmpty() ? QStringLiteral("an unnamed module") : moduleInfo;
        return id.isEmpty() ? module : QStringLiteral("%1 (id %2)").arg(module, id);
    }
    // For people: "Zuno compass 3.1, id 5, board Dravik board 1.2".
    QString describe() const
    {
        if (isEmpty()) return QStringLiteral("no module");
        QStringList parts{moduleInfo.isEmpty() ? QStringLiteral("an unnamed module") : moduleInfo};
        if (!id.isEmpty()) parts << QStringLiteral("id ") + id;
        if (!boardInfo.isEmpty()) parts << QStringLiteral("board ") + boardInfo;
        return parts.join(QStringLiteral(", "));
    }
};
