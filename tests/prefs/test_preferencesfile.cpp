// What is at the preferences path need not be a preferences file: a FIFO, a link to a
// device, a folder, garbage, a file nobody may read, something far too large. Start-up
// neither blocks nor reads without bound; it says so in one log line and starts as if
// there were no file, and writing never goes into a FIFO or a device.
#include <QComboBox>
#include <QtTest>
#include <optional>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "prefs/preferencesfileaccess.h"
#include "../link/windowfixture.h"

namespace {
enum class Kind { Fifo, DeviceLink, Folder, Garbage, Unreadable, TooLarge, Good };

// Root reads everything; for as long as this lives the process checks file
// permissions as an ordinary user would.
class OrdinaryUser {
public:
    OrdinaryUser() { if (geteuid() == 0) mOld = setfsuid(65534); }
    ~OrdinaryUser() { if (mOld >= 0) setfsuid(uid_t(mOld)); }

private:
    int mOld = -1;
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

void place(Kind kind, const QString& path)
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
    case Kind::Folder: QVERIFY(QDir().mkpath(path)); break;
    case Kind::Garbage: write(QByteArray("\x00\x01SERIALPORT:0\x7f\xff\x1b[2J", 20)); break;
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
    void textCheck_data();
    void textCheck();
};

void TestPreferencesFile::notAPreferencesFile_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("why");        // empty: the file is used
    QTest::addColumn<bool>("writable");      // quitting may replace what is there
    QTest::newRow("FIFO") << Kind::Fifo << "it is a FIFO, not a regular file" << false;
    QTest::newRow("link to a device") << Kind::DeviceLink << "it is a device, not a regular file" << false;
    QTest::newRow("folder") << Kind::Folder << "it is a folder" << false;
    QTest::newRow("garbage bytes") << Kind::Garbage << "it is not a preferences file" << true;
    QTest::newRow("no read permission") << Kind::Unreadable << "Permission denied" << true;
    QTest::newRow("far too large") << Kind::TooLarge << "it is larger than 64 KiB" << true;
    QTest::newRow("a preferences file") << Kind::Good << "" << true;
}

void TestPreferencesFile::notAPreferencesFile()
{
    QFETCH(Kind, kind);
    QFETCH(QString, why);
    QFETCH(bool, writable);
    alarm(30);  // a start-up blocked on the path fails rather than hangs
    WindowFixture f;
    f.addPort("ttyA");
    place(kind, f.prefsPath());
    {
        BoundedMemory bounded;
        std::optional<OrdinaryUser> user;
        if (kind == Kind::Unreadable) user.emplace();
        f.open();
    }
    alarm(0);
    WdwMain& w = *f.window;
    const QString path = QDir::toNativeSeparators(f.prefsPath());

    if (why.isEmpty()) {
        QCOMPARE(w.mBaudRate, 9600);
        QCOMPARE(f.logEvents().mid(0, 2), (QStringList{"Checking preference file", "Opened serial port ttyA"}));
    } else {
        // One line, and then as if there were no file.
        QCOMPARE(f.logEvents(),
                 (QStringList{"Checking preference file",
                              QString("Preferences file %1 could not be read (%2), using default baud rate.")
                                  .arg(path, why)}));
        QCOMPARE(w.mBaudRate, 57600);
        QCOMPARE(w.PopupComputerBaudRate->currentText(), QString("57600"));
        QCOMPARE(w.mSerialPort, 999);
    }

    const QFileInfo before(f.prefsPath());
    const int events = f.logEvents().size();
    w.UpdatePreferenceFile();
    if (writable) {
        QVERIFY(QFileInfo(f.prefsPath()).isFile());
        QVERIFY(f.readPrefs().startsWith(why.isEmpty() ? "SERIALPORT:0\n" : "SERIALPORT:999\n"));
        QCOMPARE(f.logEvents().size(), events);
    } else {
        // Left as it was: nothing written into it, nothing put in its place.
        const QFileInfo after(f.prefsPath());
        QCOMPARE(after.isSymLink(), before.isSymLink());
        QCOMPARE(after.isDir(), before.isDir());
        QCOMPARE(after.isFile(), false);
        QCOMPARE(f.logEvents().size(), events + 1);
        QCOMPARE(f.logEvents().last(), QString("Could not write preferences file %1: %2").arg(f.prefsPath(), why));
    }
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
