#include "outgoingcommands.h"

#include <QString>
#include <QStringList>
#include <algorithm>

void OutgoingCommands::queued(const QByteArray& command, qint64 bytes, qint64 deadlineMs, CommandFate fate)
{
    mQueuedBytes += bytes;
    mWaiting.push_back({command, mQueuedBytes, deadlineMs, std::move(fate)});
}

bool OutgoingCommands::update(qint64 waitingBytes)
{
    const qint64 left = mQueuedBytes - std::clamp<qint64>(waitingBytes, 0, mQueuedBytes);
    while (!mWaiting.empty() && mWaiting.front().end <= left) {
        // Taken off first: `sent` may queue another command.
        Entry done = std::move(mWaiting.front());
        mWaiting.pop_front();
        if (done.fate.sent) done.fate.sent();
    }
    return waiting();
}

QList<QByteArray> OutgoingCommands::giveUp()
{
    std::deque<Entry> given = std::exchange(mWaiting, {});
    QList<QByteArray> commands;
    for (Entry& e : given) {
        commands << e.command;
        if (e.fate.notSent) e.fate.notSent();
    }
    return commands;
}

void OutgoingCommands::forget() { mWaiting.clear(); }

qint64 OutgoingCommands::allowanceMs(qint64 bytes, qint32 bitsPerSecond)
{
    return bytes * 10 * 1000 / std::max<qint32>(bitsPerSecond, 1) + kMarginMs;
}

QString heldUpText(const QString& portName, const QList<QByteArray>& commands)
{
    QStringList quoted;
    for (const QByteArray& c : commands) quoted << QLatin1Char('"') + QString::fromLatin1(c) + QLatin1Char('"');
    return QStringLiteral("Serial port %1 is held up: %2 %3 not sent.")
        .arg(portName, quoted.join(QStringLiteral(", ")),
             commands.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"));
}
