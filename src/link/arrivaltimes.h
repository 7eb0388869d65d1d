#pragma once
// When the bytes in the receive buffer came in, told from when they were read. A stream
// is read in batches (a read pause), so the time of the read is late for all but its
// last byte. Nothing crosses a serial line faster than its rate, though: a byte came in
// at the latest one byte time per byte received after it before the read that took
// them, and while the line is full (bytes back to back, the module's fastest stream)
// that is when it came, to a byte time. No estimate is later than the read that took
// the byte (the time the byte would be given without this), and none of a byte of the
// last read earlier than the read before it (a writer faster than the line, such as a
// pseudo-terminal's, is no line).
#include <QtGlobal>

class ArrivalTimes {
public:
    // A byte on the line: a start bit, 8 data bits, a stop bit.
    static constexpr qint64 kBitsPerByte = 10;
    // The last read counts as a full line when its bytes fill this share (percent) of
    // the time since the read before: the estimates are then off by at most the rest.
    static constexpr qint64 kFullPercent = 85;

    void setLineRate(qint32 bitsPerSecond);
    // The reads so far belong to another opening.
    void reset();
    // A read that took `bytes` bytes at `nowNs` (nanoseconds of a monotonic clock).
    void read(qint64 nowNs, qsizetype bytes);

    // When the byte came in that has `bytesBehind` bytes received after it; -1 before
    // the first read.
    qint64 arrivalNs(qsizetype bytesBehind) const;
    // Whether the last read's bytes filled the time since the read before.
    bool lineFull() const;

private:
    qint64 mByteNs = kBitsPerByte * 1'000'000'000 / 57600;
    qint64 mLastReadNs = -1;
    qint64 mReadBeforeNs = -1;
    qsizetype mLastBytes = 0;
};
