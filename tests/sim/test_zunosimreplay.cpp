// zuno-sim --replay before it serves: a recording that cannot answer a program's
// connection, or holds no events, is refused at once with the reason; the lines of a
// recording that are no events are told, the first twenty of them one by one. The
// test never opens the terminal zuno-sim makes.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
constexpr char kConnection[] = "0 > h\\r\n10 < $h*68\\r\\n\n20 > b?\\r\n26 < $b=8*00\\r\\n\n";
}  // namespace

class TestZunoSimReplay : public QObject {
    Q_OBJECT
private slots:
    void checksTheRecordingFirst_data();
    void checksTheRecordingFirst();
};

void TestZunoSimReplay::checksTheRecordingFirst_data()
{
    QTest::addColumn<QByteArray>("recording");
    QTest::addColumn<bool>("serves");
    QTest::addColumn<QStringList>("said");  // texts the standard error holds
    QTest::newRow("from the connection") << QByteArray(kConnection) + "40 > go\\r\n" << true << QStringList{};
    QTest::newRow("started after the connection")
        << QByteArray("0 < $C1*00\\r\\n\n5 > h\\r\n13 < $h*68\\r\\n\n20 > ec=e\\r\n") << false
        << QStringList{"cannot be replayed: the recording starts after the connection", "\"h\\r\", \"ec=e\\r\"",
                       "Start the recording before Connect"};
    QTest::newRow("no events") << QByteArray("# Dravik Studio line recording\nnonsense\n") << false
                               << QStringList{"session.txt:2: no time", "no events to replay"};
    QByteArray bad = kConnection;
    for (int k = 0; k < 25; ++k) bad += "bad line\n";
    QTest::newRow("many lines that are no events")
        << bad << true << QStringList{"session.txt:24: no time", "5 more lines that are no events"};
}

void TestZunoSimReplay::checksTheRecordingFirst()
{
    QFETCH(QByteArray, recording);
    QFETCH(bool, serves);
    QFETCH(QStringList, said);
    QTemporaryDir dir;
    QFile file(dir.filePath("session.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(recording);
    file.close();
    QProcess sim;
    sim.start(QStringLiteral(ZUNO_SIM_PATH), {"--replay", file.fileName(), "--seconds", "30"});
    QVERIFY(sim.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    if (serves) {
        // Its terminal's path, the sign that it serves.
        QVERIFY(sim.waitForReadyRead(10000));
        QVERIFY(sim.readLine().startsWith("/dev/"));
        sim.kill();
    }
    // Refused at once, not after a program came and went unanswered.
    QVERIFY(sim.waitForFinished(10000));
    QVERIFY2(clock.elapsed() < 5000, "zuno-sim took its time");
    if (!serves) {
        QCOMPARE(sim.exitCode(), 1);
        QCOMPARE(sim.readAllStandardOutput(), QByteArray());
    }
    const QByteArray errors = sim.readAllStandardError();
    for (const QString& text : said) QVERIFY2(errors.contains(text.toUtf8()), errors.constData());
    if (said.size() == 2 && said[1].contains("more lines"))
        QCOMPARE(errors.count("no time in milliseconds"), 20);
}

QTEST_APPLESS_MAIN(TestZunoSimReplay)
#include "test_zunosimreplay.moc"
