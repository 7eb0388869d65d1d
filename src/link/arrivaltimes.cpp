#include "arrivaltimes.h"

#include <algorithm>

void ArrivalTimes::setLineRate(qint32 bitsPerSecond)
{
    mByteNs = kBitsPerByte * 1'000'000'000 / std::max<qint64>(1, bitsPerSecond);
}

void ArrivalTimes::reset()
{
    mLastReadNs = -1;
    mReadBeforeNs = -1;
    mLastBytes = 0;
}

void ArrivalTimes::read(qint64 nowNs, qsizetype bytes)
{
    if (bytes <= 0) return;
    mReadBeforeNs = mLastReadNs;
    mLastReadNs = nowNs;
    mLastBytes = bytes;
}

qint64 ArrivalTimes::arrivalNs(qsizetype bytesBehind) const
{
    if (mLastReadNs < 0) return -1;
    const qint64 latest = mLastReadNs - qint64(std::max<qsizetype>(0, bytesBehind)) * mByteNs;
    if (mReadBeforeNs < 0) return bytesBehind < mLastBytes ? mLastReadNs : latest;
    // A byte of the last read came after the read before; an older one by it.
    return bytesBehind < mLastBytes ? std::max(latest, mReadBeforeNs) : std::min(latest, mReadBeforeNs);
}

bool ArrivalTimes::lineFull() const
{
    if (mReadBeforeNs < 0) return false;
    const qint64 window = mLastReadNs - mReadBeforeNs;
    return window > 0 && qint64(mLastBytes) * mByteNs * 100 >= kFullPercent * window;
}
