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
    if (mDue.isActive()) return;  // run when the interval is up
    const qint64 since = mSinceRun.isValid() ? mSinceRun.elapsed() : mIntervalMs;
    if (since >= mIntervalMs)
        run();
    else
        mDue.start(int(mIntervalMs - since));
}

void Pace::flush()
{
    mDue.stop();
    if (mWaiting) run();
}

void Pace::run()
{
    mWaiting = false;
    mSinceRun.start();
    mAction();
}
