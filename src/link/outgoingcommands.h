#pragma once
// Commands handed to the serial port that may not have left yet. Writing never waits
// for the line: each command is queued with what to do once it has left and what to
// do if it never does. The port's count of bytes still waiting tells which commands
// have left; when the oldest one still waiting is past its deadline (the module holds
// the line with XOFF, or the line is far too slow), everything waiting is given up
// together, as one burst.
#include <QByteArray>
#include <QList>

#include <deque>
#include <functional>

struct CommandFate {
    std::function<void()> sent;     // every byte of the command has left
    std::function<void()> notSent;  // given up: the module never got it
};

class OutgoingCommands {
public:
    // A command of `bytes` bytes was handed to the port at `nowMs`; it may wait until
    // `deadlineMs`.
    void queued(const QByteArray& command, qint64 bytes, qint64 deadlineMs, CommandFate fate);
    // The port still holds `waitingBytes`: the commands wholly out are done (their
    // `sent` runs, in order). Returns whether any command still waits.
    bool update(qint64 waitingBytes);
    bool waiting() const { return !mWaiting.empty(); }
    // Whether the oldest command waiting is past its deadline.
    bool overdue(qint64 nowMs) const { return waiting() && nowMs >= mWaiting.front().deadlineMs; }
    qint64 nextDeadline() const { return waiting() ? mWaiting.front().deadlineMs : 0; }
    // Gives up every waiting command: their `notSent` runs, in order, and their texts
    // are returned.
    QList<QByteArray> giveUp();
    // The line went away: the commands waiting are forgotten without a word.
    void forget();

    // The deadline of a command of `bytes` bytes at `bitsPerSecond`: the time the line
    // needs for it, ten bits a byte, and a margin for the driver and a module that
    // pauses the line for a moment.
    static qint64 allowanceMs(qint64 bytes, qint32 bitsPerSecond);
    static constexpr qint64 kMarginMs = 1000;

private:
    struct Entry {
        QByteArray command;
        qint64 end;  // mQueuedBytes once it was queued
        qint64 deadlineMs;
        CommandFate fate;
    };
    std::deque<Entry> mWaiting;
    // Every byte queued so far; less the port's count, the bytes that have left. It
    // never starts over: the commands waiting are measured against it alike, and an
    // offset common to all of them changes none of their fates.
    qint64 mQueuedBytes = 0;
};

// The system log's line for a burst given up on a held port.
QString heldUpText(const QString& portName, const QList<QByteArray>& commands);
