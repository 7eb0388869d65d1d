// The replay of a recording: commands matched in order whatever the program's writes
// look like, the module's lines played at their recorded offsets (faster with a
// speed), commands that do not match reported and got over, nothing of the recording
// lost when the program does not wait, the lines before the first command, a long step
// handed out in pieces, and whether a recording can answer a program that connects.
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
    void playsTheLinesBeforeTheFirstCommand();
    void longStepSentAtOnceInPieces();
    void connectionMissing_data();
    void connectionMissing();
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
    QTest::newRow("a command in pieces is waited for")
        << 1.0
        << QStringList{"W 0 h\r", "T 10 $h*68\r\n", "W 20 b", "T 300 ", "W 300 ?\r", "T 306 $b=8*00\r\n"}
        << QStringList{};
    // A tenth of the speed: the stream's lines lie a second apart.
    QTest::newRow("stopped a second and more sooner: said so")
        << 0.1
        << QStringList{"W 0 h\r", "T 100 $h*68\r\n", "W 100 b?\r", "T 160 $b=8*00\r\n", "W 200 go\r",
                       "T 200 $C1*00\r\n", "W 300 h\r", "T 300 $C2*00\r\n$C3*00\r\n", "T 379 ", "T 380 $h*68\r\n"}
        << QStringList{"sent \"h\\r\" 1.9 s sooner than in the recording: 2 lines before it were sent at once"};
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
    QVERIFY(linerecording::read(kRecording).problems.isEmpty());
    LineReplay replay(kRecording, speed);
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

// A recording started while the module was streaming: what it sent before the first
// command is played from the start, at its times.
void TestLineReplay::playsTheLinesBeforeTheFirstCommand()
{
    const QByteArray recording = "0 < $C1*00\\r\\n\n50 < $C2*00\\r\\n\n100 > h\\r\n108 < $h*68\\r\\n\n";
    LineReplay replay(recording);
    QCOMPARE(replay.take(0), QByteArray("$C1*00\r\n"));
    QCOMPARE(replay.take(49), QByteArray());
    QCOMPARE(replay.take(50), QByteArray("$C2*00\r\n"));
    replay.hostWrite("h\r", 60);
    QCOMPARE(replay.take(67), QByteArray());
    QCOMPARE(replay.take(68), QByteArray("$h*68\r\n"));
    QVERIFY(replay.finished());
    QCOMPARE(replay.matchedCount(), 1);
    QCOMPARE(replay.commandCount(), 1);
    // Halted before the lead was played: the rest of it goes at once, before the answer.
    LineReplay early(recording);
    QCOMPARE(early.take(0), QByteArray("$C1*00\r\n"));
    early.hostWrite("h\r", 10);
    QCOMPARE(early.take(10), QByteArray("$C2*00\r\n"));
    QCOMPARE(early.take(18), QByteArray("$h*68\r\n"));
    QVERIFY(early.takeReports().isEmpty());
}

// A stream far longer than one take sent at once: handed out in pieces, whole and in
// order, and the next command's answer after it.
void TestLineReplay::longStepSentAtOnceInPieces()
{
    QByteArray recording = "0 > go\\r\n";
    QByteArray stream;
    for (int k = 0; k < 20000; ++k) {
        const QByteArray line = "$C" + QByteArray::number(k) + "*00\r\n";
        recording += linerecording::eventLine(10 + k, LineDirection::FromModule, line);
        stream += line;
    }
    recording += "30000 > h\\r\n30008 < $h*68\\r\\n\n";
    QVERIFY(stream.size() > 2 * LineReplay::kLargestTake);
    LineReplay replay(recording);
    replay.hostWrite("go\r", 0);
    replay.hostWrite("h\r", 5);
    QByteArray out;
    for (int i = 0; i < 100 && !replay.finished(); ++i) {
        const QByteArray piece = replay.take(100);
        QVERIFY(piece.size() <= LineReplay::kLargestTake);
        out += piece;
    }
    QCOMPARE(out, stream + "$h*68\r\n");
    const QStringList reports = replay.takeReports();
    QCOMPARE(reports.size(), 1);
    QVERIFY2(reports[0].contains("20000 lines before it were sent at once"), qPrintable(reports[0]));
}

void TestLineReplay::connectionMissing_data()
{
    QTest::addColumn<QList<QByteArray>>("commands");
    QTest::addColumn<QString>("why");  // what the reason holds; empty: none
    QTest::newRow("from the connection") << QList<QByteArray>{"h\r", "b?\r", "info?\r"} << QString();
    QTest::newRow("single-character halt") << QList<QByteArray>{"h", "b?\r"} << QString();
    QTest::newRow("halts at several rates first")
        << QList<QByteArray>{"h\r", "h\r", "h\r", "b?\r", "info?\r"} << QString();
    QTest::newRow("a few commands before Connect")
        << QList<QByteArray>{"id?\r", "sn?\r", "h\r", "b?\r"} << QString();
    QTest::newRow("started after the connection")
        << QList<QByteArray>{"h\r", "ec=e\r", "em=d\r", "et=d\r"}
        << QStringLiteral("starts after the connection (its first commands are \"h\\r\", \"ec=e\\r\", \"em=d\\r\")");
    QTest::newRow("no command") << QList<QByteArray>{} << QStringLiteral("it holds no command");
    QList<QByteArray> late(LineReplay::kLookAhead + 1, "id?\r");
    late << "h\r" << "b?\r";
    QTest::newRow("the connection beyond the look-ahead") << late << QStringLiteral("starts after the connection");
}

void TestLineReplay::connectionMissing()
{
    QFETCH(QList<QByteArray>, commands);
    QFETCH(QString, why);
    const QString said = LineReplay::connectionMissing(commands);
    if (why.isEmpty()) {
        QCOMPARE(said, QString());
    } else {
        QVERIFY2(said.contains(why), qPrintable(said));
        QVERIFY2(said.contains("Start the recording before Connect"), qPrintable(said));
    }
    // The replay itself: "b?" is answered only where the check finds the connection.
    QByteArray recording;
    qint64 ms = 0;
    for (const QByteArray& c : commands) {
        recording += linerecording::eventLine(ms++, LineDirection::ToModule, c);
        recording += linerecording::eventLine(ms++, LineDirection::FromModule, "$" + c.trimmed() + "*00\r\n");
    }
    LineReplay replay(recording);
    replay.hostWrite("h\r", 1000);
    replay.hostWrite("b?\r", 1000);
    QCOMPARE(replay.take(2000).contains("$b?*00\r\n"), why.isEmpty());
}

QTEST_APPLESS_MAIN(TestLineReplay)
#include "test_linereplay.moc"
