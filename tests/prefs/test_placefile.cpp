// "DravikStudio.place": the remembered place's text read and written, and whatever may
// be found at its path (nothing, a FIFO, a folder, garbage, something far too large)
// read without blocking and without bound, as no place. The window starts the same,
// and its look-up opens with empty coordinates.
#include <QtTest>
#include <sys/stat.h>

#include "prefs/placefile.h"
#include "prefs/preferencesfileaccess.h"
#include "windowfixture.h"

using prefs::Place;
Q_DECLARE_METATYPE(prefs::Place)
Q_DECLARE_METATYPE(std::optional<prefs::Place>)

class TestPlaceFile : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void writeReadsBack();
    void whatIsAtThePath_data();
    void whatIsAtThePath();
    void notWrittenIntoAFolder();
    void windowStartsWithoutAPlace_data();
    void windowStartsWithoutAPlace();
    void windowOpensTheLookUpWithThePlace();
};

void TestPlaceFile::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<std::optional<Place>>("place");
    QTest::newRow("as written") << QByteArray("LATITUDE:52 31.2 N\nLONGITUDE:13 24.6 E\nHEIGHT:35\nDATE:2026-07-02\n"
                                              "DECLINATION:5.1\n")
                                << std::optional<Place>(Place{"52 31.2 N", "13 24.6 E", "35", "2026-07-02", "5.1"});
    QTest::newRow("place only, CR LF") << QByteArray("LATITUDE:-33.87\r\nLONGITUDE:151.21\r\n")
                                       << std::optional<Place>(Place{"-33.87", "151.21", "", "", ""});
    QTest::newRow("no last line end, any order")
        << QByteArray("HEIGHT:0\nLONGITUDE:13.41\nLATITUDE:52.52")
        << std::optional<Place>(Place{"52.52", "13.41", "0", "", ""});
    QTest::newRow("later line wins, others ignored")
        << QByteArray("# mine\nLATITUDE:1\nSERIALPORT:0\nLATITUDE:2\nLONGITUDE:3\n")
        << std::optional<Place>(Place{"2", "3", "", "", ""});
    QTest::newRow("UTF-8 marks") << QByteArray("LATITUDE:52\xc2\xb0" "31.2'N\nLONGITUDE:13\xc2\xb0" "24.6'E\n")
                                 << std::optional<Place>(Place{"52°31.2'N", "13°24.6'E", "", "", ""});
    // A key counts only at the start of its line.
    QTest::newRow("key inside a line") << QByteArray("x LATITUDE:52\nLONGITUDE:13\n") << std::optional<Place>();
    QTest::newRow("no longitude") << QByteArray("LATITUDE:52\n") << std::optional<Place>();
    QTest::newRow("empty") << QByteArray() << std::optional<Place>();
    QTest::newRow("preferences, not a place")
        << QByteArray("SERIALPORT:0\nBAUDRATE:8\nCONTRAST:FALSE\nAUTOSCROLL:FALSE\nDATA:\n") << std::optional<Place>();
}

void TestPlaceFile::parse()
{
    QFETCH(QByteArray, text);
    QTEST(prefs::parsePlace(text), "place");
}

void TestPlaceFile::writeReadsBack()
{
    const Place place{"52 31.2 N", "13 24.6 E", "35", "2026-07-02", "5.1"};
    QCOMPARE(prefs::placeText(place),
             QByteArray("LATITUDE:52 31.2 N\nLONGITUDE:13 24.6 E\nHEIGHT:35\nDATE:2026-07-02\nDECLINATION:5.1\n"));
    // A line break inside a value cannot start a line of its own.
    const Place broken{"52\nLONGITUDE:0", "13\r\n", "", "", ""};
    QCOMPARE(prefs::placeText(broken),
             QByteArray("LATITUDE:52 LONGITUDE:0\nLONGITUDE:13  \nHEIGHT:\nDATE:\nDECLINATION:\n"));

    QTemporaryDir folder;
    QCOMPARE(prefs::writePlace(folder.path() + "/new/config", place), QString());  // the folder is made
    QCOMPARE(prefs::readPlace(folder.path() + "/new/config"), std::optional<Place>(place));
    QCOMPARE(prefs::placePath(folder.path()), folder.path() + "/DravikStudio.place");
    // The owner can always read it back.
    QVERIFY(QFile::setPermissions(prefs::placePath(folder.path() + "/new/config"), QFileDevice::ReadOwner));
    QCOMPARE(prefs::writePlace(folder.path() + "/new/config", place), QString());
    QVERIFY(QFile::permissions(prefs::placePath(folder.path() + "/new/config")) & QFileDevice::WriteOwner);
}

void TestPlaceFile::whatIsAtThePath_data()
{
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"missing", "fifo", "folder", "garbage", "too large", "no place", "good"})
        QTest::newRow(kind) << QString(kind);
}

void TestPlaceFile::whatIsAtThePath()
{
    QFETCH(QString, kind);
    QTemporaryDir folder;
    const QString path = prefs::placePath(folder.path());
    const QByteArray good = "LATITUDE:52.52\nLONGITUDE:13.41\n";
    auto write = [&](const QByteArray& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    };
    if (kind == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    if (kind == "folder") QVERIFY(QDir().mkpath(path));
    if (kind == "garbage") write(QByteArray("LATITUDE:52\nLONGITUDE:13\n\x00\x01\x02\xff", 29));
    // A place at the start does not make a file of 64 KiB and one byte a place file.
    if (kind == "too large") write(good + QByteArray(prefs::kLargestFile + 1 - good.size(), 'x'));
    if (kind == "no place") write("hello\n");
    if (kind == "good") write(good);
    // A FIFO without a writer would block an ordinary read for ever: the test would hang.
    const std::optional<Place> place = prefs::readPlace(folder.path());
    QCOMPARE(place.has_value(), kind == "good");
    if (place) QCOMPARE(place->latitude, QStringLiteral("52.52"));
}

void TestPlaceFile::notWrittenIntoAFolder()
{
    QTemporaryDir folder;
    QVERIFY(QDir().mkpath(prefs::placePath(folder.path())));
    QCOMPARE(prefs::writePlace(folder.path(), Place{"52", "13", "", "", ""}), QStringLiteral("it is a folder, not a file"));
    const QString fifo = prefs::placePath(folder.path() + "/fifo");
    QVERIFY(QDir().mkpath(folder.path() + "/fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QCOMPARE(prefs::writePlace(folder.path() + "/fifo", Place{"52", "13", "", "", ""}),
             QStringLiteral("it is a FIFO, not a file"));
}

void TestPlaceFile::windowStartsWithoutAPlace_data() { whatIsAtThePath_data(); }

// Whatever is at the path, the window starts, the look-up opens with empty coordinates
// (or the good place), and Use writes the place where it can.
void TestPlaceFile::windowStartsWithoutAPlace()
{
    QFETCH(QString, kind);
    if (kind == "good") return;  // the next test
    QTemporaryDir folder;
    const QString path = prefs::placePath(folder.path());
    if (kind == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    if (kind == "folder") QVERIFY(QDir().mkpath(path));
    if (kind == "garbage" || kind == "too large" || kind == "no place") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kind == "too large" ? QByteArray(prefs::kLargestFile * 4, 'L')
                                       : kind == "garbage" ? QByteArray("\x00\xff\x01", 3) : QByteArray("hello\n"));
    }
    WindowFixture f(folder.path());
    QVERIFY(!f.window->configurationTab()->placeToday());
    f.connect();
    f.clock.fixNow(QDateTime(QDate(2026, 7, 2), QTime(10, 0)));
    f.prompter.prepareLookup(QStringList{"52 31.2 N", "13 24.6 E"});
    f.window->configurationTab()->PushDeclinationLookup->click();
    QCOMPARE(f.prompter.lookupsOpened.value(0), (fieldlookup::Entry{"", "", "0", "2026-07-02"}));
    // Sent whatever became of the file.
    QCOMPARE(f.port->takeWritten(), QByteArray("mag_dec=5.1\r"));
    QStringList log{QStringLiteral("Change declination angle to 5.1 degrees.")};
    if (kind == "folder" || kind == "fifo")
        log.prepend(QStringLiteral("Could not write place file %1: %2")
                        .arg(path, kind == "folder" ? QStringLiteral("it is a folder, not a file")
                                                    : QStringLiteral("it is a FIFO, not a file")));
    QCOMPARE(f.newLog(), log);
    // Known for this run, and kept for the next where a file could be written.
    QVERIFY(f.window->configurationTab()->placeToday());
    QCOMPARE(prefs::readPlace(folder.path()).has_value(), kind != "folder" && kind != "fifo");
    // The preferences file is no business of the look-up's.
    QVERIFY(!QFile::exists(folder.path() + "/DravikStudio.pref"));
}

void TestPlaceFile::windowOpensTheLookUpWithThePlace()
{
    QTemporaryDir folder;
    QCOMPARE(prefs::writePlace(folder.path(), Place{"S 33 52.2", "151 12.6 E", "58", "2025-01-01", "12.8"}), QString());
    WindowFixture f(folder.path());
    f.connect();
    f.clock.fixNow(QDateTime(QDate(2026, 12, 24), QTime(18, 0)));
    QCOMPARE(*f.window->configurationTab()->placeToday(),
             (fieldlookup::Entry{"S 33 52.2", "151 12.6 E", "58", "2026-12-24"}));
    f.prompter.prepareLookup(std::nullopt);
    f.window->configurationTab()->PushDeclinationLookup->click();
    QCOMPARE(f.prompter.lookupsOpened.value(0), (fieldlookup::Entry{"S 33 52.2", "151 12.6 E", "58", "2026-12-24"}));
    // Cancelled: nothing sent, the file as it was.
    QCOMPARE(f.port->takeWritten(), QByteArray());
    QCOMPARE(f.newLog(), QStringList());
    QCOMPARE(prefs::readPlace(folder.path())->date, QStringLiteral("2025-01-01"));
}

QTEST_MAIN(TestPlaceFile)
#include "test_placefile.moc"
