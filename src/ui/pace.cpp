#include "pace.h"

#include <algorithm>

Pace::Pace(QObject* parent, int perSecond, std::function<void()> action)
    : QObject(parent), mAction(std::move(action)), mIntervalMs(1000 / std::max(1, perSecond))
{
    mDue.setObjectName(QStringLiteral("TimerPace"));
    mDue.setSingleShot(true);
    connect(&mDue, &QTimer::timeout, this, &Pace::run);
}

void Pace::ask()
{
    mWaiting = true;
    const qint64 since = mSinceRun.isValid() ? mSinceRun.elapsed() : mIntervalMs;
    const qint64 left = mIntervalMs - since;
    if (left <= kSlackMs) {
        // Due: once the batch in hand is done (a waiting timer is brought forward).
        if (!mDue.isActive() || mDue.remainingTime() > 0) mDue.start(0);
        return;
    }
    if (!mDue.isActive()) mDue.start(int(left) + kGraceMs);
}

void Pace::setIntervalMs(int milliseconds) { mIntervalMs = std::max(0, milliseconds); }

void Pace::flush()
{
    mDue.stop();
    if (mWaiting) run();
}

void Pace::run()
{
    mDue.stop();
    mWaiting = false;
    mSinceRun.start();
    mAction();
}
