#include "linetraffic.h"

#include "wireprotocol.h"

LineTraffic::LineTraffic(qsizetype capacity) : mCapacity(qMax<qsizetype>(capacity, 1)) {}

void LineTraffic::addSent(QByteArrayView bytes, qint64 timeMs)
{
    closeIncompleteLine(timeMs, true);
    if (!bytes.isEmpty()) append(bytes, timeMs, LineDirection::ToModule);
}

void LineTraffic::addReceived(QByteArrayView bytes, qint64 timeMs)
{
    closeIncompleteLine(timeMs);
    while (!bytes.isEmpty()) {
        if (mPartial.isEmpty()) mPartialSince = timeMs;
        // The line feed of a line that ended the last read belongs to that line.
        if (mPartial.isEmpty() && bytes.startsWith('\n') && mLastRowWantsLineFeed) {
            Stored& last = mRows.back();
            ++last.length;
            mText.append('\n');
            mLastRowWantsLineFeed = false;
            bytes = bytes.sliced(1);
            continue;
        }
        const qsizetype length = wire::nextLineLength(bytes);
        if (length == 0) {
            mPartial += bytes;
            while (mPartial.size() >= kLongestRow) {
                append(QByteArrayView(mPartial).first(kLongestRow), mPartialSince, LineDirection::FromModule);
                mPartial.remove(0, kLongestRow);
                mPartialSince = timeMs;
            }
            return;
        }
        // A line ending in a carriage return alone at the end of this read may still
        // get its line feed: it is complete all the same, as the dispatcher takes it.
        const bool endsInCarriageReturn = length == bytes.size() && bytes.back() == '\r';
        if (mPartial.isEmpty()) {
            append(bytes.first(length), timeMs, LineDirection::FromModule);
        } else {
            mPartial += bytes.first(length);
            append(mPartial, mPartialSince, LineDirection::FromModule);
            mPartial.clear();
        }
        mLastRowWantsLineFeed = endsInCarriageReturn;
        bytes = bytes.sliced(length);
    }
}

void LineTraffic::closeIncompleteLine(qint64 nowMs, bool force)
{
    if (mPartial.isEmpty()) return;
    if (!force && nowMs - mPartialSince < kIncompleteLineMs) return;
    append(mPartial, mPartialSince, LineDirection::FromModule);
    mPartial.clear();
}

LineTraffic::Row LineTraffic::row(qint64 number) const
{
    if (number < first() || number >= end()) return {};
    const Stored& s = mRows[size_t(number - mFirst)];
    return {s.timeMs, s.gapMs, s.direction,
            QByteArrayView(mText.constData() + (s.offset - mTextBase), qsizetype(s.length))};
}

void LineTraffic::clear()
{
    mFirst = end();
    mRows.clear();
    mLastRowWantsLineFeed = false;
    mText.clear();
    mTextBase = 0;
}

void LineTraffic::append(QByteArrayView bytes, qint64 timeMs, LineDirection direction)
{
    const qint64 gap = mAny ? qMax<qint64>(0, timeMs - mLastTimeMs) : 0;
    mAny = true;
    mLastTimeMs = timeMs;
    mLastRowWantsLineFeed = false;
    if (qsizetype(mRows.size()) >= mCapacity) dropOldest();
    mRows.push_back({timeMs, gap, mTextBase + mText.size(), quint32(bytes.size()), direction});
    mText.append(bytes.data(), bytes.size());
}

void LineTraffic::dropOldest()
{
    mRows.pop_front();
    ++mFirst;
    // The dropped rows' bytes are given back now and then, not row by row.
    const qint64 dead = mRows.empty() ? mText.size() : mRows.front().offset - mTextBase;
    if (dead >= 64 * 1024 && dead * 2 >= mText.size()) {
        mText.remove(0, qsizetype(dead));
        mTextBase += dead;
    }
}
