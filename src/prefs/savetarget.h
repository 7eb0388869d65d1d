#pragma once
// Every file the program writes (the exports, the swing report, the Line tab's
// recording, the preferences) is written through SaveTarget, so that one rule holds for
// all of them:
//
// - What is at the chosen path is looked at before anything is opened, from the path
//   alone, and again once it is open. A folder, a FIFO, a socket or a block device is
//   refused with a text that names it ("it is a FIFO, not a file"): nothing is opened,
//   replaced, renamed over or written beside it.
// - A character device (a null device, a printer port) is written into directly where
//   the caller allows it, else refused alike. It is opened without waiting (a terminal
//   whose line is down would hold the open), and a device that takes no data for a
//   while fails the write instead of holding the window.
// - A regular file, or nothing, is written in one of two ways: Replace writes a new
//   file beside it and puts it in place only when it is whole (QSaveFile), so a failed
//   write leaves the earlier file as it was; Grow writes into the file itself, so that
//   it is there and readable while it grows.
#include <QIODevice>
#include <QString>
#include <memory>

class SaveTarget {
public:
    enum class Way { Replace, Grow };
    enum class Devices { WriteInto, Refuse };

    // How long a device may take no data before the write fails.
    static constexpr int kDeviceWaitMs = 2000;

    SaveTarget(const QString& path, Way way, Devices devices);
    ~SaveTarget();  // cancels what was not committed
    SaveTarget(const SaveTarget&) = delete;
    SaveTarget& operator=(const SaveTarget&) = delete;

    // Why nothing may be written at path ("it is a FIFO, not a file"), or an empty text
    // when it may: nothing is there, a regular file is, or (when allowed) a character
    // device. Links are followed, as the write would follow them. Never opens the path.
    static QString refusal(const QString& path, Devices devices);
    // What a stat() mode that is no regular file is called ("it is a FIFO, not a
    // file"); an empty text for a regular file. The one wording wherever a path is no file.
    static QString notAFile(unsigned mode);

    // Opens for writing (mode's flags beyond WriteOnly, such as Unbuffered, are added)
    // without blocking. False with errorString() saying why.
    bool open(QIODevice::OpenMode mode = {});
    bool isOpen() const;
    // What to write into; null until open() succeeded.
    QIODevice* device() const { return mDevice; }
    // Writes what is buffered and finishes: Replace puts the new file in place (unless
    // something other than a file has been put at the path meanwhile), the others close.
    bool commit();
    // Stops without finishing: Replace leaves the earlier file as it was.
    void cancel();

    QString path() const { return mPath; }
    QString errorString() const { return mError; }

private:
    QString mPath;
    Way mWay;
    Devices mDevices;
    std::unique_ptr<QIODevice> mOwned;
    QIODevice* mDevice = nullptr;
    QString mError;
};
