#include "linkstate.h"

#include "lamp.h"

namespace serial {

LinkState linkState(bool portOpen, bool connected, bool lostPortAwaited)
{
    if (portOpen) return connected ? LinkState::Connected : LinkState::Waiting;
    // A lost port that Connect could not reopen is still the one awaited.
    return lostPortAwaited ? LinkState::Lost : LinkState::NotConnected;
}

QString linkStateText(LinkState state)
{
    switch (state) {
    case LinkState::NotConnected:
        return QStringLiteral("Not connected");
    case LinkState::Waiting:
        return QStringLiteral("Waiting for the module");
    case LinkState::Connected:
        return QStringLiteral("Connected");
    case LinkState::Lost:
        return QStringLiteral("Lost");
    }
    return {};
}

QString lampText(int lampCode, LinkState state, const QString& error)
{
    switch (lampCode) {
    case lamp::Green:
        return QStringLiteral("Connected");
    case lamp::Orange:
        return QStringLiteral("Connected: data arriving");
    case lamp::Red:
        if (!error.isEmpty()) return QStringLiteral("Error: ") + error;
        // Red for the port itself: lost, or it would not open.
        return linkStateText(state);
    default:
        return linkStateText(state);
    }
}

QString errorReplyText(QByteArrayView command, QByteArrayView code)
{
    const QString quoted = QLatin1Char('"') + QString::fromLatin1(command) + QLatin1Char('"');
    const QString number = QString::fromLatin1(code);
    if (command.isEmpty()) return QStringLiteral("The module reported error E%1.").arg(number);
    if (code == "001") return QStringLiteral("The module did not understand %1 (E%2).").arg(quoted, number);
    return QStringLiteral("The module answered %1 with error E%2.").arg(quoted, number);
}

QString errorMarkText(QByteArrayView mark)
{
    return QStringLiteral("The module marked what it sent with an error (E%1).").arg(QString::fromLatin1(mark));
}

QString silentPortText(qint32 rate)
{
    return QStringLiteral("No answer at %1 bit/s. Is the module powered and connected? Find Module tries every rate.")
        .arg(rate);
}

QString noPortHint()
{
    return QStringLiteral("No module at hand? Choose \"Simulated module\" in Serial Port.");
}

}  // namespace serial
