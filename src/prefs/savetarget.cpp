#include "savetarget.h"

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString refusalOf(mode_t mode, SaveTarget::Devices devices)
{
    if (S_ISREG(mode)) return {};
    if (S_ISCHR(mode) && devices == SaveTarget::Devices::WriteInto) return {};
    return SaveTarget::notAFile(mode);
}

// Writes into an open descriptor that was opened not to block: a device that takes
// nothing for kDeviceWaitMs fails the write rather than holding the caller.
class DescriptorWriter : public QIODevice {
public:
    explicit DescriptorWriter(int fd) : mFd(fd) {}
    ~DescriptorWriter() override { DescriptorWriter::close(); }

    bool isSequential() const override { return true; }
    void close() override { finish(); }
    // Closes; why the system said closing failed, or an empty text.
    QString finish()
    {
        QString why;
        if (mFd >= 0 && ::close(mFd) != 0 && errno != EINTR) why = systemError(errno);
        mFd = -1;
        QIODevice::close();
        return why;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        qint64 done = 0;
        while (done < size) {
            const ssize_t written = ::write(mFd, data + done, size_t(size - done));
            if (written > 0) {
                done += written;
                continue;
            }
            const int error = written < 0 ? errno : EIO;
            if (error == EINTR) continue;
            if (error == EAGAIN || error == EWOULDBLOCK) {
                pollfd ready{mFd, POLLOUT, 0};
                const int waited = ::poll(&ready, 1, SaveTarget::kDeviceWaitMs);
                if (waited > 0 || (waited < 0 && errno == EINTR)) continue;
                setErrorString(QStringLiteral("the device took no data for %1 seconds")
                                   .arg(SaveTarget::kDeviceWaitMs / 1000));
                return -1;
            }
            setErrorString(systemError(error));
            return -1;
        }
        return done;
    }

private:
    int mFd;
};
}  // namespace

QString SaveTarget::notAFile(unsigned mode)
{
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return QStringLiteral("it is a folder, not a file");
    if (S_ISFIFO(mode)) return QStringLiteral("it is a FIFO, not a file");
    if (S_ISSOCK(mode)) return QStringLiteral("it is a socket, not a file");
    if (S_ISBLK(mode)) return QStringLiteral("it is a block device, not a file");
    if (S_ISCHR(mode)) return QStringLiteral("it is a device, not a file");
    return QStringLiteral("it is not a file");
}

SaveTarget::SaveTarget(const QString& path, Way way, Devices devices) : mPath(path), mWay(way), mDevices(devices) {}

SaveTarget::~SaveTarget()
{
    if (isOpen()) cancel();
}

QString SaveTarget::refusal(const QString& path, Devices devices)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) return {};  // nothing there (or unreachable: opening says why)
    return refusalOf(status.st_mode, devices);
}

bool SaveTarget::isOpen() const { return mDevice && mDevice->isOpen(); }

bool SaveTarget::open(QIODevice::OpenMode mode)
{
    cancel();
    mError.clear();
    const QByteArray name = QFile::encodeName(mPath);
    struct stat status {};
    const bool there = ::stat(name.constData(), &status) == 0;
    if (there) {
        if (QString why = refusalOf(status.st_mode, mDevices); !why.isEmpty()) {
            mError = why;
            return false;
        }
    }

    if (mWay == Way::Replace && !(there && S_ISCHR(status.st_mode))) {
        auto file = std::make_unique<QSaveFile>(mPath);
        if (!file->open(QIODevice::WriteOnly | mode)) {
            mError = file->errorString();
            return false;
        }
        mDevice = file.get();
        mOwned = std::move(file);
        return true;
    }

    // Into the path itself: a device, or a file that grows. Never waits to open (a
    // FIFO put there meanwhile would wait for a reader), and never makes a terminal
    // the program's own.
    int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (!there) flags |= O_CREAT;  // only a file is made; a device must already be there
    const int fd = ::open(name.constData(), flags, 0666);
    if (fd < 0) {
        mError = systemError(errno);
        return false;
    }
    // Asked again of what was opened: something else may have been put at the path.
    if (::fstat(fd, &status) != 0) {
        mError = systemError(errno);
        ::close(fd);
        return false;
    }
    if (QString why = refusalOf(status.st_mode, mDevices); !why.isEmpty()) {
        mError = why;
        ::close(fd);
        return false;
    }
    if (S_ISREG(status.st_mode) && ::ftruncate(fd, 0) != 0) {
        mError = systemError(errno);
        ::close(fd);
        return false;
    }
    auto writer = std::make_unique<DescriptorWriter>(fd);
    writer->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    mDevice = writer.get();
    mOwned = std::move(writer);
    return true;
}

bool SaveTarget::commit()
{
    if (!isOpen()) {
        if (mError.isEmpty()) mError = QStringLiteral("the file is not open");
        return false;
    }
    if (auto* file = dynamic_cast<QSaveFile*>(mDevice)) {
        // Something other than a file put at the path while writing is not renamed over.
        if (QString why = refusal(mPath, Devices::Refuse); !why.isEmpty()) {
            file->cancelWriting();
            cancel();
            mError = why;
            return false;
        }
        // Flushed by hand: commit() does not check its own last flush (QTBUG-75077), so a
        // full disk would otherwise put a cut-off file in place.
        const bool done = file->flush() && file->commit();
        if (!done) mError = file->errorString();
        mOwned.reset();
        mDevice = nullptr;
        return done;
    }
    // Written unbuffered: every failure was the write's; closing can still fail (a full
    // network share says so only then).
    mError = static_cast<DescriptorWriter*>(mDevice)->finish();
    mOwned.reset();
    mDevice = nullptr;
    return mError.isEmpty();
}

void SaveTarget::cancel()
{
    if (auto* file = dynamic_cast<QSaveFile*>(mDevice)) file->cancelWriting();
    mOwned.reset();
    mDevice = nullptr;
}
