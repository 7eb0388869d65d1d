#include "linerecorder.h"

#include "linerecording.h"

LineRecorder::LineRecorder(QObject* parent) : QObject(parent)
{
    // A quiet line still gets what it said written within the interval.
    mTimer.setInterval(int(kWriteEveryMs));
    connect(&mTimer, &QTimer::timeout, this, [this] {
        if (!mPending.isEmpty() && !writePending()) {
            const QString why = mFile.errorString();
            mFile.close();
            mTimer.stop();
            emit failed(why);
        }
    });
}

LineRecorder::~LineRecorder() { stop(); }

QString LineRecorder::start(const QString& path, qint64 startMs, const QDateTime& started)
{
    stop();
    mFile.setFileName(path);
    // Unbuffered: each write goes to the system at once.
    if (!mFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) return mFile.errorString();
    mStartMs = startMs;
    mLastMs = 0;
    mWrittenAtMs = 0;
    mPending = linerecording::header(started);
    if (!writePending()) {
        const QString why = mFile.errorString();
        mFile.close();
        return why;
    }
    mTimer.start();
    return {};
}

void LineRecorder::add(LineDirection direction, QByteArrayView bytes, qint64 timeMs)
{
    if (!mFile.isOpen()) return;
    // The wall clock may be set back; a recording's times never go back.
    mLastMs = qMax(mLastMs, timeMs - mStartMs);
    mPending += linerecording::eventLine(mLastMs, direction, bytes);
    if (mLastMs - mWrittenAtMs >= kWriteEveryMs || mPending.size() >= 64 * 1024) {
        if (!writePending()) {
            const QString why = mFile.errorString();
            mFile.close();
            mTimer.stop();
            emit failed(why);
        }
    }
}

QString LineRecorder::stop()
{
    if (!mFile.isOpen()) return {};
    mTimer.stop();
    const bool written = writePending();
    const QString why = written ? QString() : mFile.errorString();
    mFile.close();
    return why;
}

bool LineRecorder::writePending()
{
    mWrittenAtMs = mLastMs;
    const QByteArray bytes = std::exchange(mPending, {});
    return mFile.write(bytes) == bytes.size();
}
