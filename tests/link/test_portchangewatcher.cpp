// The port list is looked at only when the system's ports may have changed: a device
// node that comes or goes in a folder the kernel keeps is learnt from inotify; where
// no such events come, a slow look stands in.
#include <QFile>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

#include "link/portchangewatcher.h"

namespace {
const QByteArray kHost =
    "22 1 0:21 / /sys rw,nosuid,nodev,noexec,relatime shared:7 - sysfs sysfs rw\n"
    "24 1 0:6 / /dev rw,nosuid,relatime shared:2 - devtmpfs udev rw,size=8000k,mode=755\n"
    "25 24 0:23 / /dev/pts rw,nosuid,noexec,relatime shared:3 - devpts devpts rw,mode=620\n"
    "26 24 0:24 / /dev/shm rw,nosuid,nodev shared:4 - tmpfs tmpfs rw\n"
    "28 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
// A container: its own /dev, without the kernel's device nodes coming and going.
const QByteArray kContainer =
    "600 500 0:50 / / rw,relatime master:1 - overlay overlay rw,lowerdir=/a\n"
    "601 600 0:52 / /dev rw,nosuid - tmpfs tmpfs rw,size=65536k,mode=755\n"
    "602 601 0:53 / /dev/pts rw,nosuid,noexec - devpts devpts rw,mode=620\n";
// The host's /dev bound into a container, and a mount point with a blank in it.
const QByteArray kBound =
    "700 1 0:50 / / rw - overlay overlay rw\n"
    "701 700 0:52 / /dev rw - tmpfs tmpfs rw\n"
    "702 701 0:6 / /dev rw,nosuid - devtmpfs udev rw\n"
    "703 700 0:6 / /mnt/my\\040dev rw - devtmpfs udev rw\n";
// Escapes at the very end of a mount point: a blank, a backslash; and a backslash with
// too few digits after it, which stands for itself.
const QByteArray kEscapedEnds =
    "800 1 0:50 / / rw - ext4 /dev/sda1 rw\n"
    "801 800 0:6 / /mnt/dev\\040 rw - devtmpfs udev rw\n"
    "802 800 0:6 / /mnt/back\\134 rw - devtmpfs udev rw\n"
    "803 800 0:6 / /mnt/short\\04 rw - devtmpfs udev rw\n";
}  // namespace

class TestPortChangeWatcher : public QObject {
    Q_OBJECT
private slots:
    void kernelKeepsFolder_data();
    void kernelKeepsFolder();
    void deviceNodesComingAndGoingAreHeard();
    void quietFolderCostsNothing();
    void withoutEventsALookNowAndThen_data();
    void withoutEventsALookNowAndThen();
    void wakeUpWithNothingToReadIsNoChange();
    void nothingToWatch();
};

void TestPortChangeWatcher::kernelKeepsFolder_data()
{
    QTest::addColumn<QByteArray>("mountInfo");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("kept");
    QTest::newRow("host /dev") << kHost << "/dev" << true;
    QTest::newRow("host /dev/serial/by-id") << kHost << "/dev/serial/by-id" << true;
    QTest::newRow("host /dev/pts") << kHost << "/dev/pts" << false;
    QTest::newRow("host /dev/shm") << kHost << "/dev/shm" << false;
    QTest::newRow("host /devices is not /dev") << kHost << "/devices" << false;
    QTest::newRow("host /tmp") << kHost << "/tmp" << false;
    QTest::newRow("container /dev") << kContainer << "/dev" << false;
    QTest::newRow("container /dev/pts") << kContainer << "/dev/pts" << false;
    QTest::newRow("bound over the container's") << kBound << "/dev" << true;
    QTest::newRow("blank in the mount point") << kBound << "/mnt/my dev/" << true;
    QTest::newRow("a blank escaped at the end") << kEscapedEnds << "/mnt/dev /serial" << true;
    QTest::newRow("the same name without the blank") << kEscapedEnds << "/mnt/dev" << false;
    QTest::newRow("a backslash escaped at the end") << kEscapedEnds << "/mnt/back\\" << true;
    QTest::newRow("too few digits to be an escape") << kEscapedEnds << "/mnt/short\\04" << true;
    QTest::newRow("nothing known") << QByteArray() << "/dev" << false;
    QTest::newRow("a broken line") << QByteArray("24 1 0:6 / /dev\n") << "/dev" << false;
}

void TestPortChangeWatcher::kernelKeepsFolder()
{
    QFETCH(QByteArray, mountInfo);
    QFETCH(QString, folder);
    QFETCH(bool, kept);
    QCOMPARE(serial::kernelKeepsFolder(mountInfo, folder), kept);
}

void TestPortChangeWatcher::deviceNodesComingAndGoingAreHeard()
{
    QTemporaryDir dev;
    int changes = 0;
    PortChangeWatcher watcher([&changes] { ++changes; });
    watcher.watch({dev.path()}, [](const QString&) { return true; });
    QCOMPARE(watcher.mechanism(), PortChangeWatcher::Mechanism::Events);

    QFile node(dev.filePath(QStringLiteral("ttyUSB0")));
    QVERIFY(node.open(QIODevice::WriteOnly));
    node.close();
    QTRY_VERIFY_WITH_TIMEOUT(changes >= 1, 1000);
    const int afterPlug = changes;
    QVERIFY(node.remove());
    QTRY_VERIFY_WITH_TIMEOUT(changes > afterPlug, 1000);
}

void TestPortChangeWatcher::quietFolderCostsNothing()
{
    QTemporaryDir dev;
    int changes = 0;
    PortChangeWatcher watcher([&changes] { ++changes; }, nullptr, 50);
    watcher.watch({dev.path()}, [](const QString&) { return true; });
    QTest::qWait(300);
    QCOMPARE(changes, 0);
}

void TestPortChangeWatcher::withoutEventsALookNowAndThen_data()
{
    QTest::addColumn<QList<bool>>("kept");  // whether the kernel keeps each folder, in order
    QTest::addColumn<bool>("events");
    QTest::newRow("both kept") << QList<bool>{true, true} << true;
    QTest::newRow("the last not kept") << QList<bool>{true, false} << false;
    QTest::newRow("the first not kept") << QList<bool>{false, true} << false;
    QTest::newRow("the middle one not kept") << QList<bool>{true, false, true} << false;
}

void TestPortChangeWatcher::withoutEventsALookNowAndThen()
{
    QFETCH(QList<bool>, kept);
    QFETCH(bool, events);
    std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    QStringList folders;
    QStringList keptFolders;
    for (bool k : kept) {
        dirs.push_back(std::make_unique<QTemporaryDir>());
        folders << dirs.back()->path();
        if (k) keptFolders << dirs.back()->path();
    }
    int changes = 0;
    PortChangeWatcher watcher([&changes] { ++changes; }, nullptr, 50);
    // One folder without the kernel's events is enough to need the look, wherever it is.
    watcher.watch(folders, [&keptFolders](const QString& folder) { return keptFolders.contains(folder); });
    QCOMPARE(watcher.mechanism(),
             events ? PortChangeWatcher::Mechanism::Events : PortChangeWatcher::Mechanism::SlowLook);
    if (events) {
        QTest::qWait(150);
        QCOMPARE(changes, 0);
    } else {
        QTRY_VERIFY(changes >= 2);
    }
    QCOMPARE(PortChangeWatcher::kSlowLookMs, 10000);
}

void TestPortChangeWatcher::wakeUpWithNothingToReadIsNoChange()
{
    // The notifier may wake the watcher when there is nothing to read (the system's
    // poll may say so falsely, or another reader took the events): no change is told.
    QTemporaryDir dev;
    int changes = 0;
    PortChangeWatcher watcher([&changes] { ++changes; });
    watcher.watch({dev.path()}, [](const QString&) { return true; });
    QCOMPARE(watcher.mechanism(), PortChangeWatcher::Mechanism::Events);
    auto* notifier = watcher.findChild<QSocketNotifier*>();
    QVERIFY(notifier);
    QEvent wake(QEvent::SockAct);
    QCoreApplication::sendEvent(notifier, &wake);
    QCOMPARE(changes, 0);
    // A real event after it is still told.
    QFile node(dev.filePath(QStringLiteral("ttyACM0")));
    QVERIFY(node.open(QIODevice::WriteOnly));
    QTRY_VERIFY_WITH_TIMEOUT(changes >= 1, 1000);
}

void TestPortChangeWatcher::nothingToWatch()
{
    int changes = 0;
    PortChangeWatcher watcher([&changes] { ++changes; }, nullptr, 50);
    watcher.watch({});
    QCOMPARE(watcher.mechanism(), PortChangeWatcher::Mechanism::Nothing);
    // A folder that is not there cannot be watched: the look stands in.
    watcher.watch({QStringLiteral("/nonexistent-folder-of-devices")}, [](const QString&) { return true; });
    QCOMPARE(watcher.mechanism(), PortChangeWatcher::Mechanism::SlowLook);
    QTRY_VERIFY(changes >= 1);
}

QTEST_GUILESS_MAIN(TestPortChangeWatcher)
#include "test_portchangewatcher.moc"
