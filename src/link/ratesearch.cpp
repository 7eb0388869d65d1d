#include "ratesearch.h"

#include "wireprotocol.h"

namespace serial {

namespace {
constexpr int kModuleMs = 400;         // the module's own time to answer, with a margin
constexpr int kCharactersOnLine = 12;  // "h" CR out, "$h*" CR LF and a little back
constexpr int kBitsPerCharacter = 10;  // 8N1
}  // namespace

int RateSearch::waitMs(qint32 rate)
{
    if (rate <= 0) return kModuleMs;
    return kModuleMs + int(qint64(kCharactersOnLine) * kBitsPerCharacter * 1000 / rate);
}

RateSearch::Next RateSearch::start(const QVector<qint32>& rates)
{
    mRates = rates;
    mAt = 0;
    mRunning = !mRates.isEmpty();
    return mRunning ? Next::Try : Next::NotFound;
}

RateSearch::Next RateSearch::lineArrived(QByteArrayView line)
{
    if (!mRunning) return Next::Wait;
    if (!wire::isHaltAnswer(line)) return Next::Wait;
    mRunning = false;
    return Next::Found;
}

RateSearch::Next RateSearch::timedOut()
{
    if (!mRunning) return Next::Wait;
    if (++mAt < mRates.size()) return Next::Try;
    mRunning = false;
    return Next::NotFound;
}

}  // namespace serial
