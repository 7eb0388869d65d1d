// "Other Device…" over the real serial backend, with pseudo-terminals the test opens
// itself. One that a shell holds as its controlling terminal is a person's: it is not
// suggested, and typed in it is refused by name, with nothing written to it. One
// opened to serve a device (as zuno-sim does) is suggested and opened.
#include <QComboBox>
#include <QtTest>
#include <optional>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "link/qtserialport.h"
#include "link/systemports.h"
#include "shellterminal.h"
#include "windowfixture.h"

namespace {
struct TerminalPair {
    int master = -1;
    int slave = -1;
    QString slavePath;

    TerminalPair()
    {
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0) slavePath = QString::fromLocal8Bit(name);
    }
    ~TerminalPair()
    {
        if (master >= 0) ::close(master);
        if (slave >= 0) ::close(slave);
    }
    bool ok() const { return master >= 0 && slave >= 0; }

    // Whatever reached the master side within msecs.
    QByteArray readMaster(int msecs)
    {
        QByteArray got;
        QDeadlineTimer deadline(msecs);
        while (!deadline.hasExpired()) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, int(qMax<qint64>(1, deadline.remainingTime()))) <= 0) continue;
            char buf[256];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, n);
        }
        return got;
    }
};

// Whether the process is a shell with the device at path as its controlling terminal,
// as its /proc stat says ("pid (comm) state ppid pgrp session tty_nr ..."), the
// terminal's number in the kernel's encoding.
bool shellHolds(pid_t pid, const QString& path)
{
    struct stat device {};
    if (::stat(QFile::encodeName(path).constData(), &device) != 0) return false;
    const unsigned major = ::major(device.st_rdev);
    const unsigned minor = ::minor(device.st_rdev);
    const qint64 ttyNr = (minor & 0xff) | (major << 8) | (qint64(minor & ~0xffu) << 12);
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = file.readAll();
    const qsizetype close = text.lastIndexOf(')');
    if (!text.contains(" (sh) ") || close < 0) return false;
    const QList<QByteArray> fields = text.mid(close + 1).simplified().split(' ');
    return fields.size() > 4 && fields[4].toLongLong() == ttyNr;
}

std::unique_ptr<SerialPort> makeRealPort(const QString& name, const QString& location)
{
    return std::make_unique<QtSerialPort>(name, location);
}
}  // namespace

class TestTerminalChoice : public QObject {
    Q_OBJECT
private slots:
    void typedPath_data();
    void typedPath();
};

void TestTerminalChoice::typedPath_data()
{
    QTest::addColumn<bool>("shellHoldsIt");
    QTest::newRow("a shell's terminal") << true;
    QTest::newRow("a terminal serving a device") << false;
}

void TestTerminalChoice::typedPath()
{
    QFETCH(bool, shellHoldsIt);
    TerminalPair pty;
    QVERIFY(pty.ok());
    std::optional<ShellOnTerminal> shell;
    QString refusal;
    if (shellHoldsIt) {
        shell.emplace(pty.slavePath, std::initializer_list<int>{pty.master, pty.slave});
        QVERIFY(shell->pid > 0);
        refusal = QStringLiteral("%1 is the terminal of sh (process %2), not a serial port for a module.")
                      .arg(pty.slavePath)
                      .arg(shell->pid);
        // Once the shell runs and holds the terminal; its prompt is read away.
        QTRY_VERIFY_WITH_TIMEOUT(shellHolds(shell->pid, pty.slavePath), 10000);
        pty.readMaster(200);
    }

    WindowFixture f;
    f.ports.watchSystem({}, makeRealPort);
    WdwMain& w = f.open();
    QComboBox* popup = w.connectionTab()->PopupSerialPort;
    const int rows = popup->count();
    QCOMPARE(popup->itemText(rows - 1), QStringLiteral("Other Device…"));
    const qsizetype shownBefore = f.prompter.shown.size();
    f.prompter.preparePath(pty.slavePath);
    popup->setCurrentIndex(rows - 1);
    const QStringList shown = f.prompter.shown.mid(shownBefore);
    QCOMPARE(f.prompter.unprepared, QString());
    QCOMPARE(f.prompter.lastSuggestions.contains(pty.slavePath), !shellHoldsIt);

    if (shellHoldsIt) {
        QCOMPARE(shown, QStringList{refusal});
        QCOMPARE(popup->count(), rows);
        QCOMPARE(popup->currentIndex(), -1);
        QCOMPARE(w.link()->mSerialPortAvailable, false);
        for (const QString& line : f.logEvents()) QVERIFY2(!line.contains("serial port"), qPrintable(line));
        QVERIFY(!f.prefsExist());
        // Nothing of the connection's opening reached the shell.
        const QByteArray written = pty.readMaster(500);
        QVERIFY2(!written.contains("h\r") && !written.contains("b?"), written.constData());
    } else {
        QCOMPARE(shown, QStringList());
        QCOMPARE(popup->currentText(), pty.slavePath);
        QCOMPARE(f.logEvents().last(), "Opened serial port " + pty.slavePath);
        QCOMPARE(w.link()->mSerialPortAvailable, true);
        QCOMPARE(pty.readMaster(300), QByteArray("h\r"));
    }
}

QTEST_MAIN(TestTerminalChoice)
#include "test_terminalchoice.moc"
