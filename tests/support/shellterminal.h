#pragma once
// A shell in a session of its own whose controlling terminal is a pseudo-terminal the
// test opened itself, as a terminal window starts one: someone's terminal, which the
// program must never take for a module. Killed when it goes out of scope.
#include <QFile>
#include <QString>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <sys/ioctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

struct ShellOnTerminal {
    pid_t pid = -1;

    // closeInChild: the test's own descriptors of the pair, which the shell must not keep.
    explicit ShellOnTerminal(const QString& slavePath, std::initializer_list<int> closeInChild = {})
    {
        const QByteArray path = QFile::encodeName(slavePath);
        pid = ::fork();
        if (pid != 0) return;
        for (int fd : closeInChild) ::close(fd);
        ::setsid();
        const int fd = ::open(path.constData(), O_RDWR);
        if (fd < 0) ::_exit(127);
        ::ioctl(fd, TIOCSCTTY, 0);
        ::dup2(fd, 0);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execl("/bin/sh", "sh", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ~ShellOnTerminal()
    {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    ShellOnTerminal(const ShellOnTerminal&) = delete;
    ShellOnTerminal& operator=(const ShellOnTerminal&) = delete;
};
