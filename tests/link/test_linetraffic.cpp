// The traffic's rows: commands one row each, received bytes cut at line ends whatever
// the reads, incomplete lines shown once they waited, and only the newest rows kept.
#include <QtTest>

#include "link/linetraffic.h"

namespace {
// "> text" for a command, "< text" for a received row, with time and gap: "100+0 > h\r".
QStringList rowsOf(const LineTraffic& t)
{
    QStringList rows;
    for (qint64 n = t.first(); n < t.end(); ++n) {
        const LineTraffic::Row r = t.row(n);
        rows << QStringLiteral("%1+%2 %3 %4")
                    .arg(r.timeMs)
                    .arg(r.gapMs)
                    .arg(r.direction == LineDirection::ToModule ? ">" : "<")
                    .arg(QString::fromLatin1(r.bytes.toByteArray()));
    }
    return rows;
}
}  // namespace

class TestLineTraffic : public QObject {
    Q_OBJECT
private slots:
    void cutsReadsIntoRows_data();
    void cutsReadsIntoRows();
    void incompleteLineWaitsThenShows();
    void longLinesAreOneRow_data();
    void longLinesAreOneRow();
    void keepsOnlyTheNewestRows();
    void clearKeepsNumbering();
};

// Each entry: "> bytes@time" is a command written, "< bytes@time" bytes read.
void TestLineTraffic::cutsReadsIntoRows_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("command and reply")
        << QStringList{"> h\r@100", "< $h*68\r\n@112"} << QStringList{"100+0 > h\r", "112+12 < $h*68\r\n"};
    QTest::newRow("two lines in one read")
        << QStringList{"< $ec=e*00\r\n$em=d*00\r\n@50"} << QStringList{"50+0 < $ec=e*00\r\n", "50+0 < $em=d*00\r\n"};
    QTest::newRow("a line over three reads is timed by its first byte")
        << QStringList{"< $C12@10", "< 3.4*7D@15", "< \r\n$C1@20"} << QStringList{"10+0 < $C123.4*7D\r\n"};
    QTest::newRow("line feed in the next read stays with its line")
        << QStringList{"< $h*68\r@10", "< \n$b=8*00\r\n@12"}
        << QStringList{"10+0 < $h*68\r\n", "12+2 < $b=8*00\r\n"};
    QTest::newRow("carriage return alone ends a line")
        << QStringList{"< a\rb\r@5"} << QStringList{"5+0 < a\r", "5+0 < b\r"};
    QTest::newRow("a command closes the line in the middle")
        << QStringList{"< $C1@10", "> h@30", "< 2*00\r\n@31"} << QStringList{"10+0 < $C1", "30+20 > h", "31+1 < 2*00\r\n"};
    QTest::newRow("single-character halt, then its carriage return")
        << QStringList{"> h@0", "> \r@0", "> ec=e\r@1"} << QStringList{"0+0 > h", "0+0 > \r", "1+1 > ec=e\r"};
    // Only a line that ended its read with a carriage return waits for a line feed.
    QTest::newRow("a line feed after a whole line is a line of its own")
        << QStringList{"< $h*68\r\n@10", "< \n@20", "> x@30"} << QStringList{"10+0 < $h*68\r\n", "20+10 < \n", "30+10 > x"};
    QTest::newRow("a line feed after a command is the module's")
        << QStringList{"> h\r@0", "< \n$h*68\r\n@5"} << QStringList{"0+0 > h\r", "5+5 < \n$h*68\r\n"};
    QTest::newRow("the clock set back: no negative gap")
        << QStringList{"< a\r\n@100", "> b\r@40", "< c\r\n@45"} << QStringList{"100+0 < a\r\n", "40+0 > b\r", "45+5 < c\r\n"};
}

void TestLineTraffic::cutsReadsIntoRows()
{
    QFETCH(QStringList, events);
    QFETCH(QStringList, rows);
    LineTraffic traffic;
    for (const QString& e : events) {
        const qsizetype at = e.lastIndexOf('@');
        const QByteArray bytes = e.mid(2, at - 2).toLatin1();
        const qint64 time = e.mid(at + 1).toLongLong();
        if (e.startsWith('>')) traffic.addSent(bytes, time);
        else traffic.addReceived(bytes, time);
    }
    QCOMPARE(rowsOf(traffic), rows);
}

void TestLineTraffic::incompleteLineWaitsThenShows()
{
    LineTraffic traffic;
    traffic.addReceived("noise", 1000);
    traffic.closeIncompleteLine(1000 + LineTraffic::kIncompleteLineMs - 1);
    QCOMPARE(traffic.end(), 0);
    QVERIFY(traffic.hasIncompleteLine());
    traffic.closeIncompleteLine(1000 + LineTraffic::kIncompleteLineMs);
    QCOMPARE(rowsOf(traffic), QStringList{"1000+0 < noise"});
    // A read long after the last one does not join a line that waited that long.
    traffic.addReceived("abc", 5000);
    traffic.addReceived("def\r", 5000 + LineTraffic::kIncompleteLineMs);
    QCOMPARE(rowsOf(traffic).mid(1), (QStringList{"5000+4000 < abc", "5500+500 < def\r"}));
    // Endless noise without line ends becomes rows of the longest length.
    traffic.addReceived(QByteArray(LineTraffic::kLongestRow + 10, 'x'), 6000);
    QCOMPARE(traffic.row(traffic.end() - 1).bytes.size(), LineTraffic::kLongestRow);
}

void TestLineTraffic::longLinesAreOneRow_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("readSize");  // the bytes come in reads of this size
    QTest::addColumn<QList<qsizetype>>("rows");  // their lengths
    QTest::addColumn<qsizetype>("waiting");      // bytes of an incomplete line left
    const qsizetype longest = 64 * 1024 + 2;    // the receive buffer's 64 KiB, CR and LF
    QCOMPARE(LineTraffic::kLongestRow, longest);
    const QByteArray fiveKiB = "$" + QByteArray(5 * 1024, 'x') + "*00\r\n";
    QTest::newRow("5 KiB in one read") << fiveKiB << fiveKiB.size() << QList<qsizetype>{fiveKiB.size()} << qsizetype(0);
    QTest::newRow("5 KiB in 4 KiB reads") << fiveKiB << qsizetype(4096) << QList<qsizetype>{fiveKiB.size()} << qsizetype(0);
    QTest::newRow("5 KiB a byte at a time") << fiveKiB << qsizetype(1) << QList<qsizetype>{fiveKiB.size()} << qsizetype(0);
    const QByteArray longest64 = QByteArray(64 * 1024, 'y') + "\r\n";
    QTest::newRow("the longest line the program takes")
        << longest64 << qsizetype(4096) << QList<qsizetype>{longest} << qsizetype(0);
    QTest::newRow("noise of exactly the longest row is shown at once")
        << QByteArray(longest, 'z') << qsizetype(4096) << QList<qsizetype>{longest} << qsizetype(0);
    QTest::newRow("longer noise is cut at the longest row")
        << QByteArray(2 * longest + 10, 'z') << qsizetype(4096) << QList<qsizetype>{longest, longest} << qsizetype(10);
}

// A received line is one row whatever its length, up to what the program takes as a line.
void TestLineTraffic::longLinesAreOneRow()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, readSize);
    QFETCH(QList<qsizetype>, rows);
    QFETCH(qsizetype, waiting);
    LineTraffic traffic;
    for (qsizetype at = 0; at < bytes.size(); at += readSize) traffic.addReceived(QByteArrayView(bytes).sliced(at, qMin(readSize, bytes.size() - at)), 10);
    QList<qsizetype> lengths;
    QByteArray joined;
    for (qint64 n = traffic.first(); n < traffic.end(); ++n) {
        lengths << traffic.row(n).bytes.size();
        joined += traffic.row(n).bytes.toByteArray();
    }
    QCOMPARE(lengths, rows);
    QCOMPARE(traffic.hasIncompleteLine(), waiting > 0);
    traffic.closeIncompleteLine(10, true);
    QCOMPARE(traffic.row(traffic.end() - 1).bytes.size(), waiting > 0 ? waiting : rows.last());
    QCOMPARE(joined + (waiting > 0 ? traffic.row(traffic.end() - 1).bytes.toByteArray() : QByteArray()), bytes);
}

void TestLineTraffic::keepsOnlyTheNewestRows()
{
    LineTraffic traffic(1000);
    const auto line = [](qint64 n) { return QByteArray("$C") + QByteArray::number(n) + "*00\r\n"; };
    for (int i = 0; i < 250000; ++i) {
        traffic.addReceived(line(i), i);
        // The oldest kept row and the newest read right, whenever the dropped rows'
        // bytes were given back.
        if (traffic.row(traffic.first()).bytes != line(traffic.first()) || traffic.row(i).bytes != line(i))
            QFAIL(qPrintable(QStringLiteral("rows wrong after row %1").arg(i)));
    }
    QCOMPARE(traffic.end(), 250000);
    QCOMPARE(traffic.first(), 249000);
    QCOMPARE(traffic.row(249000).bytes, QByteArrayView("$C249000*00\r\n"));
    QCOMPARE(traffic.row(249999).bytes, QByteArrayView("$C249999*00\r\n"));
    QCOMPARE(traffic.row(249999).gapMs, 1);
    // Every kept row, after the dropped rows' bytes were given back many times.
    for (qint64 n = traffic.first(); n < traffic.end(); ++n)
        QCOMPARE(traffic.row(n).bytes, QByteArrayView(line(n)));
    QCOMPARE(traffic.row(248999).bytes.size(), 0);  // dropped
    QCOMPARE(LineTraffic().capacity(), 100000);
}

void TestLineTraffic::clearKeepsNumbering()
{
    LineTraffic traffic;
    traffic.addSent("h\r", 0);
    traffic.addSent("b?\r", 1);
    traffic.clear();
    QCOMPARE(traffic.first(), 2);
    QCOMPARE(traffic.end(), 2);
    traffic.addSent("id?\r", 5);
    QCOMPARE(rowsOf(traffic), QStringList{"5+4 > id?\r"});
    // A line that ended its read with a carriage return waits for its line feed; once
    // it is cleared away, a line feed starts the next line.
    traffic.addReceived("$h*68\r", 6);
    traffic.clear();
    traffic.addReceived("\n$b=8*00\r\n", 7);
    QCOMPARE(rowsOf(traffic), QStringList{"7+1 < \n$b=8*00\r\n"});
}

QTEST_APPLESS_MAIN(TestLineTraffic)
#include "test_linetraffic.moc"
