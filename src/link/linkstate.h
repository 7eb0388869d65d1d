#pragma once
// What the window tells the user about the link, as plain code: the state the lamp's
// tooltip names, and the words for a port where nothing answers.
#include <QByteArrayView>
#include <QString>

namespace serial {

enum class LinkState {
    NotConnected,  // no port open: none chosen, closed, or it would not open
    Waiting,       // the port is open and the module has not answered yet
    Connected,     // the module answered on the open port
    Lost,          // the open port went away; it is awaited
};

// portOpen: the port is open (given up ports are not); connected: the module answered
// on it; lostPortAwaited: a lost port is awaited for its return.
LinkState linkState(bool portOpen, bool connected, bool lostPortAwaited);

// The lamp's tooltip: "Not connected", "Waiting for the module", "Connected", "Lost".
QString linkStateText(LinkState state);

// The lamp's tooltip: what its colour (a lamp::Code) means now. `error` is what the
// module's last error said, named while the lamp is red for it.
QString lampText(int lampCode, LinkState state, const QString& error);

// The log line for the module's error reply: the command it answered (empty when none
// is known) and the code as the module wrote it ("001").
QString errorReplyText(QByteArrayView command, QByteArrayView code);
// The error mark on any other line (a reading written with ":E004", say).
QString errorMarkText(QByteArrayView mark);

// How long the halt sent after opening may go without an answer before the window
// says the port is silent.
constexpr int kSilentPortMs = 2000;

// The line under Find Module when nothing answered the halt at this rate.
QString silentPortText(qint32 rate);

// The one-line hint shown while no port is chosen.
QString noPortHint();

}  // namespace serial
