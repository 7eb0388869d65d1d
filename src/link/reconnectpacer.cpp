#include "reconnectpacer.h"

void ReconnectPacer::lost(qint64 now)
{
    if (!mLastTry || now - *mLastTry >= kLongestWait) {
        mLastTry.reset();
        mNextTry.reset();
        mWait = kFirstWait;
    }
}

void ReconnectPacer::sawGone() { mNextTry.reset(); }

bool ReconnectPacer::shouldTry(qint64 now)
{
    if (mNextTry && now < *mNextTry) return false;
    // The first try after a fresh loss waits for nothing; each further one waits
    // twice as long as the one before.
    if (mLastTry) mWait = qMin(mWait * 2, kLongestWait);
    mLastTry = now;
    mNextTry = now + mWait;
    return true;
}
