#include "recordingport.h"

#include <algorithm>

RecordingPort::RecordingPort(SerialPort* inner, std::unique_ptr<SerialPort> owned, WireRecord* record,
                             QObject* parent)
    : SerialPort(parent), mInner(inner), mOwned(std::move(owned)), mRecord(record)
{
    connect(mInner, &SerialPort::readyRead, this, &SerialPort::readyRead);
    connect(mInner, &SerialPort::lost, this, &SerialPort::lost);
}

RecordingPort::~RecordingPort() = default;

bool RecordingPort::write(const QByteArray& bytes)
{
    // Only what reached the line counts: a closed or lost port takes nothing.
    const bool written = mInner->write(bytes);
    if (written && mRecord) {
        mLeaving += bytes;
        bytesToWrite();
    }
    return written;
}

qint64 RecordingPort::bytesToWrite() const
{
    // Only what left counts: bytes that a held line gives up never reach the module.
    const qint64 waiting = mInner->bytesToWrite();
    const qint64 left = mLeaving.size() - std::clamp<qint64>(waiting, 0, mLeaving.size());
    if (left > 0 && mRecord) {
        mRecord->written += mLeaving.left(left);
        mLeaving.remove(0, left);
    }
    return waiting;
}

void RecordingPort::discardOutput()
{
    mInner->discardOutput();
    mLeaving.clear();
}
