#include "linkstate.h"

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
