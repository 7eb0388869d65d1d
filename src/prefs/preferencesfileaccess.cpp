#include "preferencesfileaccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "savetarget.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace prefs {
namespace {
QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// One wording wherever a path is not a file.
QString notRegular(mode_t mode) { return SaveTarget::notAFile(mode); }
}  // namespace

bool isText(QByteArrayView text)
{
    for (char c : text) {
        const auto byte = quint8(c);
        if ((byte < 0x20 && c != '\t' && c != '\r' && c != '\n') || byte == 0x7f) return false;
    }
    return true;
}

FileRead readFile(const QString& path)
{
    FileRead result;
    const QByteArray name = QFile::encodeName(path);
    // The path's type first, from the path alone: opening a terminal device (through a
    // link) only to find that it is no file could toggle its control lines.
    struct stat status {};
    if (::stat(name.constData(), &status) != 0) {
        const int error = errno;
        if (error == ENOENT) return result;  // also a link that points nowhere
        result.outcome = FileRead::Outcome::Refused;
        result.why = systemError(error);
        return result;
    }
    result.outcome = FileRead::Outcome::Refused;
    if (!S_ISREG(status.st_mode)) {
        result.why = notRegular(status.st_mode);
        return result;
    }
    // A regular file that is not used is the user's: worth keeping.
    result.regularFile = true;
    // Non-blocking, in case something else was put at the path in between; what was
    // opened is asked again.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) return FileRead{};
        result.why = systemError(error);
        return result;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        result.why = file.errorString();
        return result;
    }
    if (::fstat(fd, &status) != 0) {
        result.why = systemError(errno);
        return result;
    }
    if (!S_ISREG(status.st_mode)) {
        result.regularFile = false;
        result.why = notRegular(status.st_mode);
        return result;
    }
    // One byte more than allowed tells a file that is too large, even one that grows.
    QByteArray text = file.read(kLargestFile + 1);
    if (file.error() != QFileDevice::NoError) {
        result.why = file.errorString();
        return result;
    }
    if (text.size() > kLargestFile) {
        result.why = QStringLiteral("it is larger than %1 KiB").arg(kLargestFile / 1024);
        return result;
    }
    if (!isText(text)) {
        result.why = QStringLiteral("it is not a preferences file");
        return result;
    }
    result.outcome = FileRead::Outcome::Read;
    result.text = std::move(text);
    return result;
}

QString keepAside(const QString& path, const QString& aside)
{
    // A rename needs no read permission and keeps the file whole; an earlier copy is
    // replaced, so there is only ever one.
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        return systemError(errno);
    return {};
}

QString writeFile(const QString& path, const QByteArray& text)
{
    // The config folder may not exist yet on a fresh account.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return QStringLiteral("the folder cannot be created");
    // The earlier file's mode is taken over by the new one, and a file its owner may not
    // write is refused: whatever the mode was, the owner must be able to read it back.
    constexpr QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (const QFileDevice::Permissions mode = QFile::permissions(path); QFileInfo(path).isFile() && (mode & owner) != owner)
        QFile::setPermissions(path, mode | owner);
    // Replaced whole: a failed write leaves the earlier file as it was. Never written
    // into a device (it would swallow the text) nor over a FIFO, a socket or a folder.
    SaveTarget file(path, SaveTarget::Way::Replace, SaveTarget::Devices::Refuse);
    if (!file.open()) return file.errorString();
    if (auto* saved = qobject_cast<QFileDevice*>(file.device()); saved && (saved->permissions() & owner) != owner)
        saved->setPermissions(saved->permissions() | owner);
    if (file.device()->write(text) != text.size()) return file.device()->errorString();
    if (!file.commit()) return file.errorString();
    return {};
}

}  // namespace prefs
