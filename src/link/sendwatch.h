#pragma once
// Watches the commands handed to the serial port until they have left, without ever
// waiting for the line: a timer looks again while bytes wait, and a burst still
// waiting at its deadline is given up (the port's pending bytes discarded) and told
// once. Runs only while something waits.
#include <QElapsedTimer>
#include <QObject>

#include <functional>

#include "outgoingcommands.h"

class QTimer;

class SendWatch : public QObject {
public:
    struct Port {
        std::function<qint64()> waitingBytes;  // written, not yet left
        std::function<void()> discard;         // gives up what waits; the port stays open
        std::function<void(const QList<QByteArray>&)> heldUp;  // a burst was given up
    };
    SendWatch(Port port, QObject* parent);

    // A command of `bytes` bytes was just handed to the port.
    void queued(const QByteArray& command, qint64 bytes, qint32 bitsPerSecond, CommandFate fate);
    // The port was closed or lost: what waits is forgotten.
    void forget();
    bool waiting() const { return mCommands.waiting(); }

    static constexpr int kLookAgainMs = 10;

private:
    void check();

    Port mPort;
    OutgoingCommands mCommands;
    QTimer* mTimer;
    QElapsedTimer mClock;
};
