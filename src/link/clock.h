#pragma once
// The local date and time and the tick count, behind an interface so that tests can
// fix both.
#include <QDateTime>

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // The same instant as now(), in milliseconds since the epoch: for stamping many
    // events, where the local time's arithmetic would cost more than the event.
    virtual qint64 msecsSinceEpoch() const { return now().toMSecsSinceEpoch(); }
    // Sixtieths of a second since a fixed start (monotonic).
    virtual qint64 ticks() const = 0;
    // Nanoseconds since the same start, for timing what ticks are too coarse for. A
    // clock that only has ticks gives the last nanosecond of the tick: now is no later,
    // and what is timed back from it (an arrival, ArrivalTimes) is not put before the
    // tick it may well have been in.
    virtual qint64 nanoseconds() const
    {
        const qint64 next = ticks() + 1;
        return next / 60 * kNanosecondsPerSecond + ((next % 60) * kNanosecondsPerSecond + 59) / 60 - 1;
    }
    // The tick a moment of nanoseconds() falls in.
    static qint64 ticksAt(qint64 nanoseconds)
    {
        return nanoseconds / kNanosecondsPerSecond * 60 + (nanoseconds % kNanosecondsPerSecond) * 60 / kNanosecondsPerSecond;
    }
    static constexpr qint64 kNanosecondsPerSecond = 1'000'000'000;
};
