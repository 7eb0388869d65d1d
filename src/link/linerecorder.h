#pragma once
// Writes a session recording (see linerecording.h) while it runs. Events are gathered
// in memory and written out at least every half second, so a program that dies loses
// at most the last half second: what was written is the kernel's, whatever becomes
// of the process. Written in place (SaveTarget's Grow): the file must be there, and
// readable, while it grows. A device the user chose is written into; a FIFO, a socket
// or a folder is refused without waiting for a reader.
#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include "../prefs/savetarget.h"
#include "linetraffic.h"
#include <memory>

class LineRecorder : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kWriteEveryMs = 500;

    explicit LineRecorder(QObject* parent = nullptr);
    ~LineRecorder() override;

    // Starts a recording into a new file at path (one that is there is replaced);
    // startMs is the recording's time 0 on the caller's clock, started the wall
    // clock's time then. Returns why it cannot, or an empty text when it runs.
    QString start(const QString& path, qint64 startMs, const QDateTime& started);
    // An event at timeMs on the caller's clock. Nothing while not recording.
    void add(LineDirection direction, QByteArrayView bytes, qint64 timeMs);
    // Writes what is left and closes the file. Returns why that failed, or an empty text.
    QString stop();

    bool recording() const { return mFile && mFile->isOpen(); }
    QString path() const { return mPath; }
    qint64 startMs() const { return mStartMs; }
    // The time of the newest event handed in, since the start.
    qint64 lastEventMs() const { return mLastMs; }

signals:
    // A write failed while recording: the recording has stopped, and the file holds
    // what was written before.
    void failed(const QString& why);

private:
    bool writePending();
    // Ends a recording whose write failed, saying why.
    void fail();

    std::unique_ptr<SaveTarget> mFile;
    QString mPath;
    QByteArray mPending;
    qint64 mStartMs = 0;
    qint64 mLastMs = 0;
    qint64 mWrittenAtMs = 0;
    QTimer mTimer;
};
