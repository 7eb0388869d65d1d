// What is at the preferences path need not be a preferences file: a FIFO, a link to a
// device, a folder, garbage, a file nobody may read, something far too large. Start-up
// neither blocks nor reads without bound; it says so in one log line and starts as if
// there were no file, and writing never goes into a FIFO or a device.
#include <QComboBox>
#include <QtTest>
#include <cstring>
#include <linux/capability.h>
#include <optional>
#include <pty.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "prefs/preferencesfileaccess.h"
#include "../link/windowfixture.h"

namespace {
enum class Kind { Fifo, DeviceLink, TerminalLink, Folder, Garbage, Prose, NotANumber, Unreadable, TooLarge, Good };

// Root reads and writes everything; for as long as this lives the process checks file
// permissions as their owner would (the file's owner is root then), so a file without
// read permission is unreadable to root too.
class OwnerPermissionsOnly {
public:
    OwnerPermissionsOnly()
    {
        if (geteuid() != 0 || syscall(SYS_capget, &mHeader, mOld) != 0) return;
        __user_cap_data_struct reduced[2];
        std::memcpy(reduced, mOld, sizeof reduced);
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        mDropped = syscall(SYS_capset, &mHeader, reduced) == 0;
    }
    ~OwnerPermissionsOnly()
    {
        if (mDropped) syscall(SYS_capset, &mHeader, mOld);
    }

private:
    __user_cap_header_struct mHeader{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct mOld[2]{};
    bool mDropped = false;
};

// A pseudo-terminal the test holds, and a watch that sees whether anyone opens its
// slave.
struct WatchedTerminal {
    int master = -1;
    int slave = -1;
    int watch = -1;
    QString slavePath;
    WatchedTerminal()
    {
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
        slavePath = QString::fromLocal8Bit(name);
        watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (watch >= 0) inotify_add_watch(watch, name, IN_OPEN);
    }
    ~WatchedTerminal()
    {
        for (int fd : {watch, slave, master})
            if (fd >= 0) ::close(fd);
    }
    bool ok() const { return master >= 0 && watch >= 0; }
    bool opened() const
    {
        char events[4096];
        return ::read(watch, events, sizeof events) > 0;
    }
};

#if defined(__SANITIZE_ADDRESS__)
#define PREFS_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PREFS_TEST_ASAN 1
#endif
#endif

// Reading a device without bound would take the machine's memory; a bounded address
// space makes such a fault fail the test instead. (Not under AddressSanitizer, whose
// shadow memory needs an unbounded address space.)
class BoundedMemory {
public:
    BoundedMemory()
    {
#ifdef PREFS_TEST_ASAN
        return;
#endif
        getrlimit(RLIMIT_AS, &mOld);
        rlimit bound = mOld;
        bound.rlim_cur = rlim_t(6) << 30;
        setrlimit(RLIMIT_AS, &bound);
    }
    ~BoundedMemory()
    {
#ifndef PREFS_TEST_ASAN
        setrlimit(RLIMIT_AS, &mOld);
#endif
    }

private:
    rlimit mOld{};
};

void place(Kind kind, const QString& path, const QString& terminal = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray name = QFile::encodeName(path);
    auto write = [&](const QByteArray& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    switch (kind) {
    case Kind::Fifo: QCOMPARE(::mkfifo(name.constData(), 0600), 0); break;
    case Kind::DeviceLink: QVERIFY(QFile::link("/dev/zero", path)); break;
    case Kind::TerminalLink: QVERIFY(QFile::link(terminal, path)); break;
    case Kind::Folder: QVERIFY(QDir().mkpath(path)); break;
    case Kind::Garbage: write(QByteArray("\x00\x01SERIALPORT:0\x7f\xff\x1b[2J", 20)); break;
    case Kind::Prose: write("Dear diary,\ntoday the compass pointed north.\n"); break;
    case Kind::NotANumber: write("SERIALPORT:0\nBAUDRATE:banana\nCONTRAST:FALSE\n"); break;
    case Kind::Unreadable:
        write("SERIALPORT:0\nBAUDRATE:5\n");
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        break;
    case Kind::TooLarge: write(QByteArray("SERIALPORT:0\nBAUDRATE:5\n").repeated(3000)); break;
    case Kind::Good: write("SERIALPORT:0\nBAUDRATE:5\n"); break;
    }
}
}  // namespace

class TestPreferencesFile : public QObject {
    Q_OBJECT
private slots:
    void notAPreferencesFile_data();
    void notAPreferencesFile();
    void oneCopyKept();
    void rewrittenFileReadableByItsOwner();
    void textCheck_data();
    void textCheck();
};

void TestPreferencesFile::notAPreferencesFile_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("why");        // empty: the file is used
    QTest::addColumn<bool>("kept");          // a file of the user's, put aside unread
    QTest::newRow("FIFO") << Kind::Fifo << "it is a FIFO, not a file" << false;
    QTest::newRow("link to a device") << Kind::DeviceLink << "it is a device, not a file" << false;
    QTest::newRow("link to a terminal") << Kind::TerminalLink << "it is a device, not a file" << false;
    QTest::newRow("folder") << Kind::Folder << "it is a folder, not a file" << false;
    QTest::newRow("garbage bytes") << Kind::Garbage << "it is not a preferences file" << true;
    // Text, but not this program's: someone's file, kept like the unreadable ones.
    QTest::newRow("lines of prose") << Kind::Prose << "it is not a preferences file" << true;
    QTest::newRow("a rate that is no number") << Kind::NotANumber << "the value of BAUDRATE: is not a number" << true;
    QTest::newRow("no read permission") << Kind::Unreadable << "Permission denied" << true;
    QTest::newRow("far too large") << Kind::TooLarge << "it is larger than 64 KiB" << true;
    QTest::newRow("a preferences file") << Kind::Good << "" << false;
}

void TestPreferencesFile::notAPreferencesFile()
{
    QFETCH(Kind, kind);
    QFETCH(QString, why);
    QFETCH(bool, kept);
    alarm(30);  // a start-up blocked on the path fails rather than hangs
    WatchedTerminal terminal;
    QVERIFY(terminal.ok());
    WindowFixture f;
    f.addPort("ttyA");
    place(kind, f.prefsPath(), terminal.slavePath);
    const QString aside = f.prefsPath() + ".unreadable";
    struct stat placed {};
    QCOMPARE(::lstat(QFile::encodeName(f.prefsPath()).constData(), &placed), 0);
    {
        BoundedMemory bounded;
        OwnerPermissionsOnly owner;
        // As root too, the file is unreadable for this test.
        if (kind == Kind::Unreadable) QVERIFY(!QFile(f.prefsPath()).open(QIODevice::ReadOnly));
        f.open();
    }
    alarm(0);
    WdwMain& w = *f.window;
    const QString path = QDir::toNativeSeparators(f.prefsPath());
    // Its type is known without opening it: a terminal's lines stay as they are.
    QVERIFY(!terminal.opened());

    if (why.isEmpty()) {
        QCOMPARE(w.link()->mBaudRate, 9600);
        QCOMPARE(f.logEvents().mid(0, 2), (QStringList{"Checking preference file", "Opened serial port ttyA"}));
    } else {
        // One line, and then as if there were no file.
        QString line = QString("Preferences file %1 could not be read (%2), using default baud rate.").arg(path, why);
        if (kept) line += " The file is kept as DravikStudio.pref.unreadable.";
        QCOMPARE(f.logEvents(), (QStringList{"Checking preference file", line}));
        QCOMPARE(w.link()->mBaudRate, 57600);
        QCOMPARE(w.connectionTab()->PopupComputerBaudRate->currentText(), QString("57600"));
        QCOMPARE(w.connectionTab()->mSerialPort, 999);
    }
    // The very file the user had, moved beside the new one (the same inode: unread and
    // whole, whatever its permissions).
    struct stat asideStatus {};
    QCOMPARE(::lstat(QFile::encodeName(aside).constData(), &asideStatus) == 0, kept);
    if (kept) {
        QCOMPARE(asideStatus.st_ino, placed.st_ino);
        QCOMPARE(asideStatus.st_size, placed.st_size);
    }

    const QFileInfo before(f.prefsPath());
    const int events = f.logEvents().size();
    w.UpdatePreferenceFile();
    const bool writable = kept || why.isEmpty();
    if (writable) {
        QVERIFY(QFileInfo(f.prefsPath()).isFile());
        QVERIFY(f.readPrefs().startsWith(why.isEmpty() ? "SERIALPORT:0\n" : "SERIALPORT:999\n"));
        QCOMPARE(f.logEvents().size(), events);
        const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        QCOMPARE(QFileInfo(f.prefsPath()).permissions() & owner, owner);
        if (kept) QCOMPARE(QFileInfo(aside).size(), qint64(placed.st_size));
    } else {
        // Left as it was: nothing written into it, nothing put in its place.
        const QFileInfo after(f.prefsPath());
        QCOMPARE(after.isSymLink(), before.isSymLink());
        QCOMPARE(after.isDir(), before.isDir());
        QCOMPARE(after.isFile(), false);
        QCOMPARE(f.logEvents().size(), events + 1);
        QCOMPARE(f.logEvents().last(), QString("Could not write preferences file %1: %2").arg(f.prefsPath(), why));
    }
    QVERIFY(!terminal.opened());
}

// Only one copy: a later unreadable file replaces the copy of an earlier one.
void TestPreferencesFile::oneCopyKept()
{
    WindowFixture f;
    f.addPort("ttyA");
    place(Kind::Garbage, f.prefsPath());
    f.open();
    place(Kind::TooLarge, f.prefsPath());
    struct stat second {};
    QCOMPARE(::stat(QFile::encodeName(f.prefsPath()).constData(), &second), 0);
    f.open();
    QCOMPARE(f.logEvents().last(),
             QString("Preferences file %1 could not be read (it is larger than 64 KiB), using default baud rate. "
                     "The file is kept as DravikStudio.pref.unreadable.")
                 .arg(QDir::toNativeSeparators(f.prefsPath())));
    QCOMPARE(QFileInfo(f.prefsPath() + ".unreadable").size(), qint64(second.st_size));
    f.window->UpdatePreferenceFile();
    QCOMPARE(QDir(f.folder()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             (QStringList{"DravikStudio.pref", "DravikStudio.pref.unreadable"}));
}

// A file the owner may no longer read (its mode made 000 while the program ran) is
// written anew readable and writable: the next start can use it. (The atomic writer
// takes the earlier file's mode as access() reports it, and access() lets root do
// anything: the mode 000 is kept only for an ordinary user, whom this guards.)
void TestPreferencesFile::rewrittenFileReadableByItsOwner()
{
    WindowFixture f;
    f.addPort("ttyA");
    place(Kind::Good, f.prefsPath());
    WdwMain& w = f.open();
    QVERIFY(QFile::setPermissions(f.prefsPath(), QFileDevice::Permissions()));
    w.UpdatePreferenceFile();
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QCOMPARE(QFileInfo(f.prefsPath()).permissions() & owner, owner);
    OwnerPermissionsOnly ownerOnly;
    QVERIFY(f.readPrefs().startsWith("SERIALPORT:0\nBAUDRATE:5\n"));
}

void TestPreferencesFile::textCheck_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("isText");
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("five lines") << QByteArray("SERIALPORT:0\nBAUDRATE:8\nCONTRAST:FALSE\nAUTOSCROLL:TRUE\nDATA:0,\n") << true;
    QTest::newRow("CR LF and tabs") << QByteArray("SERIALPORT:\t1\r\n") << true;
    QTest::newRow("a comment in UTF-8") << QByteArray("# caf\xc3\xa9\nBAUDRATE:2\n") << true;
    QTest::newRow("a NUL byte") << QByteArray("BAUDRATE:2\n\0", 12) << false;
    QTest::newRow("an escape") << QByteArray("\x1b[2J") << false;
    QTest::newRow("a delete") << QByteArray("BAUD\x7fRATE") << false;
}

void TestPreferencesFile::textCheck()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, isText);
    QCOMPARE(prefs::isText(text), isText);
}

QTEST_MAIN(TestPreferencesFile)
#include "test_preferencesfile.moc"
