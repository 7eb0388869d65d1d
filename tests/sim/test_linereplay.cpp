// The replay of a recording: commands matched in order whatever the program's writes
// look like, the module's lines played at their recorded offsets (faster with a
// speed), commands that do not match reported and got over, nothing of the recording
// lost when the program does not wait.
#include <QtTest>

#include "link/linerecording.h"
#include "sim/linereplay.h"

namespace {
// A short conversation: the halt, the rate query and a stream of three sentences.
const QByteArray kRecording =
    "# test\n"
    "0 > h\\r\n"
    "10 < $h*68\\r\\n\n"
    "20 > b?\\r\n"
    "26 < $b=8*00\\r\\n\n"
    "40 > go\\r\n"
    "40 < $C1*00\\r\\n\n"
    "140 < $C2*00\\r\\n\n"
    "240 < $C3*00\\r\\n\n"
    "300 > h\\r\n"
    "308 < $h*68\\r\\n\n";
}  // namespace

class TestLineReplay : public QObject {
    Q_OBJECT
private slots:
    void plays_data();
    void plays();
};

// script: "W time bytes" the program writes, "T time bytes" what the module has sent
// by then (since the last T). reports: a text each report must contain, in order.
void TestLineReplay::plays_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("reports");

    QTest::newRow("in step with the recording")
        << 1.0
        << QStringList{"W 1000 h\r", "T 1009 ", "T 1010 $h*68\r\n", "W 1100 b?\r", "T 1106 $b=8*00\r\n",
                       "W 1200 go\r", "T 1200 $C1*00\r\n", "T 1299 ", "T 1300 $C2*00\r\n", "T 1400 $C3*00\r\n",
                       "W 1500 h\r", "T 1600 $h*68\r\n"}
        << QStringList{};
    QTest::newRow("ten times faster")
        << 10.0
        << QStringList{"W 0 h\r", "T 1 $h*68\r\n", "W 5 go\r"}
        << QStringList{"did not send \"b?\\r\""};
    QTest::newRow("writes cut and joined anyhow")
        << 1.0
        << QStringList{"W 0 h", "T 50 ", "W 50 \rb", "T 60 $h*68\r\n", "W 61 ?", "W 62 \r", "T 68 $b=8*00\r\n"}
        << QStringList{};
    QTest::newRow("a command of the program's own is ignored")
        << 1.0
        << QStringList{"W 0 h\r", "T 10 $h*68\r\n", "W 11 id?\r", "T 40 ", "W 50 b?\r", "T 56 $b=8*00\r\n"}
        << QStringList{"sent \"id?\\r\" where the recording has \"b?\\r\": ignored"};
    QTest::newRow("a command without its carriage return counts after waiting")
        << 1.0
        << QStringList{"W 0 h\r", "T 10 $h*68\r\n", "W 20 x", "T 219 ", "T 220 ", "W 230 b?\r", "T 236 $b=8*00\r\n"}
        << QStringList{"sent \"x\""};
    QTest::newRow("stopped sooner: the stream so far is sent at once, in order")
        << 1.0
        << QStringList{"W 0 h\r", "T 10 $h*68\r\n", "W 10 b?\r", "T 16 $b=8*00\r\n", "W 16 go\r", "T 17 $C1*00\r\n",
                       "W 20 h\r", "T 20 $C2*00\r\n$C3*00\r\n", "T 28 $h*68\r\n"}
        << QStringList{};
    QTest::newRow("after the end of the recording")
        << 100.0
        << QStringList{"W 0 h\r", "W 1 b?\r", "W 2 go\r", "W 5 h\r", "T 10 $h*68\r\n$b=8*00\r\n$C1*00\r\n$C2*00\r\n$C3*00\r\n$h*68\r\n",
                       "W 11 sn?\r", "T 20 "}
        << QStringList{"after the end of the recording"};
}

void TestLineReplay::plays()
{
    QFETCH(double, speed);
    QFETCH(QStringList, script);
    QFETCH(QStringList, reports);
    const linerecording::Reading reading = linerecording::read(kRecording);
    QVERIFY(reading.problems.isEmpty());
    LineReplay replay(reading.events, speed);
    QStringList seen;
    for (const QString& step : script) {
        const QStringList parts = step.split(' ');
        const double time = parts[1].toDouble();
        const QByteArray bytes = step.section(' ', 2).toLatin1();
        if (parts[0] == "W") {
            replay.hostWrite(bytes, time);
        } else {
            QCOMPARE(QString::fromLatin1(replay.take(time)), QString::fromLatin1(bytes));
        }
        seen << replay.takeReports();
    }
    QCOMPARE(seen.size(), reports.size());
    for (int i = 0; i < reports.size(); ++i) QVERIFY2(seen[i].contains(reports[i]), qPrintable(seen[i]));
}

QTEST_APPLESS_MAIN(TestLineReplay)
#include "test_linereplay.moc"
