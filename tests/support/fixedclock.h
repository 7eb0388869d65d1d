#pragma once
// A clock whose date, time and tick count can be fixed; unfixed parts run for real.
#include <optional>

#include "link/systemclock.h"

class FixedClock : public Clock {
public:
    void fixNow(const QDateTime& now) { mNow = now; }
    void fixTicks(qint64 ticks)
    {
        mTicks = ticks;
        mNanoseconds.reset();
    }
    // Fixes the tick count too (the tick this moment falls in).
    void fixNanoseconds(qint64 nanoseconds)
    {
        mNanoseconds = nanoseconds;
        mTicks = ticksAt(nanoseconds);
    }
    QDateTime now() const override { return mNow ? *mNow : mReal.now(); }
    qint64 msecsSinceEpoch() const override { return mNow ? mNow->toMSecsSinceEpoch() : mReal.msecsSinceEpoch(); }
    qint64 ticks() const override { return mTicks ? *mTicks : mReal.ticks(); }
    qint64 nanoseconds() const override
    {
        if (mNanoseconds) return *mNanoseconds;
        return mTicks ? Clock::nanoseconds() : mReal.nanoseconds();
    }

private:
    std::optional<QDateTime> mNow;
    std::optional<qint64> mTicks;
    std::optional<qint64> mNanoseconds;
    SystemClock mReal;
};
