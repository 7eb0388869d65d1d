#include "sendwatch.h"

#include <QTimer>
#include <algorithm>

SendWatch::SendWatch(Port port, QObject* parent) : QObject(parent), mPort(std::move(port)), mTimer(new QTimer(this))
{
    mTimer->setObjectName(QStringLiteral("TimerSendWatch"));
    mTimer->setSingleShot(true);
    connect(mTimer, &QTimer::timeout, this, &SendWatch::check);
    mClock.start();
}

void SendWatch::queued(const QByteArray& command, qint64 bytes, qint32 bitsPerSecond, CommandFate fate)
{
    mCommands.queued(command, bytes, mClock.elapsed() + OutgoingCommands::allowanceMs(bytes, bitsPerSecond),
                     std::move(fate));
    check();
}

void SendWatch::forget()
{
    mCommands.forget();
    mTimer->stop();
}

void SendWatch::check()
{
    if (!mCommands.update(mPort.waitingBytes())) {
        mTimer->stop();
        return;
    }
    const qint64 now = mClock.elapsed();
    if (mCommands.overdue(now)) {
        mTimer->stop();
        mPort.discard();
        const QList<QByteArray> given = mCommands.giveUp();
        mPort.heldUp(given);
        return;
    }
    mTimer->start(int(std::clamp<qint64>(mCommands.nextDeadline() - now, 1, kLookAgainMs)));
}
