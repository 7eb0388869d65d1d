#pragma once
// Things at a path that are not files, made by the test in its own temporary folder
// (never the machine's /dev): a null and a full device node, a FIFO, a socket, a
// folder. A device node can be made only with the right to (root, outside a user
// namespace): makeNode says why when it cannot, and the test skips that row.
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

enum class Node { NullDevice, FullDevice, Fifo, Socket, Folder };

// Makes the node at path; an empty text when made, else why not.
inline QString makeNode(Node node, const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    auto failed = [](int result) { return result == 0 ? QString() : QString::fromLocal8Bit(std::strerror(errno)); };
    switch (node) {
    case Node::NullDevice:  // the system's own numbers for the null and the full device
    case Node::FullDevice: {
        if (::mknod(name.constData(), S_IFCHR | 0666, makedev(1, node == Node::NullDevice ? 3 : 7)) != 0)
            return QStringLiteral("a device node cannot be made here (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        // A folder on a file system mounted without devices holds the node but will not open it.
        const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) return QStringLiteral("a device node made here cannot be opened (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return {};
    }
    case Node::Fifo:
        return failed(::mkfifo(name.constData(), 0666));
    case Node::Socket: {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(name.size()) >= sizeof address.sun_path) return QStringLiteral("the path is too long for a socket");
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        const int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        const QString why = failed(bound);
        ::close(fd);  // the socket's node stays
        return why;
    }
    case Node::Folder:
        return failed(::mkdir(name.constData(), 0777));
    }
    return QStringLiteral("unknown node");
}

// What is at a path, as a comparison sees it: its type, its identity, its size and
// for a device its number. Links are not followed.
struct NodeState {
    bool there = false;
    mode_t type = 0;
    ino_t inode = 0;
    dev_t device = 0;
    off_t size = 0;
    bool operator==(const NodeState&) const = default;
};

inline NodeState nodeState(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) return {};
    return {true, mode_t(status.st_mode & S_IFMT), status.st_ino, status.st_rdev,
            S_ISDIR(status.st_mode) ? 0 : status.st_size};
}

inline const char* nodeName(Node node)
{
    switch (node) {
    case Node::NullDevice: return "null device";
    case Node::FullDevice: return "full device";
    case Node::Fifo: return "FIFO";
    case Node::Socket: return "socket";
    case Node::Folder: return "folder";
    }
    return "?";
}
