#include "linerecorder.h"

#include "linerecording.h"

LineRecorder::LineRecorder(QObject* parent) : QObject(parent)
{
    // A quiet line still gets what it said written within the interval.
    mTimer.setInterval(int(kWriteEveryMs));
    connect(&mTimer, &QTimer::timeout, this, [this] {
        if (!mPending.isEmpty() && !writePending()) fail();
    });
}

LineRecorder::~LineRecorder() { stop(); }

QString LineRecorder::start(const QString& path, qint64 startMs, const QDateTime& started)
{
    stop();
    mPath = path;
    // Written as it goes, each write to the system at once.
    mFile = std::make_unique<SaveTarget>(path, SaveTarget::Way::Grow, SaveTarget::Devices::WriteInto);
    if (!mFile->open()) {
        const QString why = mFile->errorString();
        mFile.reset();
        return why;
    }
    mStartMs = startMs;
    mLastMs = 0;
    mWrittenAtMs = 0;
    mPending = linerecording::header(started);
    if (!writePending()) {
        const QString why = mFile->device()->errorString();
        mFile.reset();
        return why;
    }
    mTimer.start();
    return {};
}

void LineRecorder::add(LineDirection direction, QByteArrayView bytes, qint64 timeMs)
{
    if (!recording()) return;
    // The wall clock may be set back; a recording's times never go back.
    mLastMs = qMax(mLastMs, timeMs - mStartMs);
    mPending += linerecording::eventLine(mLastMs, direction, bytes);
    if (mLastMs - mWrittenAtMs >= kWriteEveryMs || mPending.size() >= 64 * 1024) {
        if (!writePending()) fail();
    }
}

void LineRecorder::fail()
{
    const QString why = mFile->device()->errorString();
    mFile.reset();
    mTimer.stop();
    emit failed(why);
}

QString LineRecorder::stop()
{
    if (!recording()) return {};
    mTimer.stop();
    QString why;
    if (!writePending()) why = mFile->device()->errorString();
    if (!mFile->commit() && why.isEmpty()) why = mFile->errorString();
    mFile.reset();
    return why;
}

bool LineRecorder::writePending()
{
    mWrittenAtMs = mLastMs;
    const QByteArray bytes = std::exchange(mPending, {});
    return mFile->device()->write(bytes) == bytes.size();
}
