#pragma once
#include <QElapsedTimer>

#include "clock.h"

// The real clock: local time, and ticks from a monotonic clock since boot.
class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 msecsSinceEpoch() const override { return QDateTime::currentMSecsSinceEpoch(); }
    qint64 ticks() const override { return ticksAt(nanoseconds()); }
    qint64 nanoseconds() const override;
};
