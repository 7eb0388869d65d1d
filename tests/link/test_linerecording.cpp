// The session recording's format: escaping both ways, event lines, and reading back
// what was written, a file cut off in the middle, and lines that are no events.
#include <QBuffer>
#include <QtTest>

#include "link/linerecording.h"

using linerecording::Event;

class TestLineRecording : public QObject {
    Q_OBJECT
private slots:
    void escaping_data();
    void escaping();
    void badEscapes_data();
    void badEscapes();
    void escapesEndWhereTheTextEnds_data();
    void escapesEndWhereTheTextEnds();
    void eventLines();
    void readsWhatWasWritten();
    void cutOffLastLineIsLeftOut();
    void badLinesAreReportedAndSkipped_data();
    void badLinesAreReportedAndSkipped();
    void readerReadsAsReadDoes();
    void readerGoesBackToAnEvent();
};

void TestLineRecording::escaping_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("plain") << QByteArray("b?") << QByteArray("b?");
    // Carriage return, line feed and tab become a backslash and a letter, not hex escapes.
    QTest::newRow("line ends and tab") << QByteArray("$h*68\r\n\t") << QByteArray("$h*68\\r\\n\\t");
    QTest::newRow("backslash") << QByteArray("a\\b") << QByteArray("a\\\\b");
    QTest::newRow("flow control") << QByteArray("\x13\x11") << QByteArray("\\x13\\x11");
    QTest::newRow("blank inside") << QByteArray("info,Dravik CB-2") << QByteArray("info,Dravik CB-2");
    // A blank inside the text stays as it is, but a closing blank is written as \x20, so the text
    // never ends in a blank.
    QTest::newRow("closing blank") << QByteArray("ab ") << QByteArray("ab\\x20");
    QTest::newRow("only a blank") << QByteArray(" ") << QByteArray("\\x20");
    // Zero, DEL and every byte from 0x80 up become \x and two uppercase hex digits.
    QTest::newRow("zero, DEL and high bytes") << QByteArray("\x00\x7f\x80\xff", 4) << QByteArray("\\x00\\x7F\\x80\\xFF");
    // The backslash is doubled, so text that looks like an escape reads back as the same four
    // bytes, not as "A".
    QTest::newRow("escape-like text") << QByteArray("\\x41") << QByteArray("\\\\x41");
}

void TestLineRecording::escaping()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, text);
    QCOMPARE(linerecording::escaped(bytes), text);
    // unescaped returns an optional, and the test checks the round trip in both directions for
    // every row.
    QCOMPARE(linerecording::unescaped(text), std::optional<QByteArray>(bytes));
}

void TestLineRecording::badEscapes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("lone backslash at the end") << QByteArray("ab\\");
    QTest::newRow("unknown escape") << QByteArray("\\q");
    QTest::newRow("short hex") << QByteArray("\\x4");
    QTest::newRow("not hex") << QByteArray("\\xG1");
    // unescaped accepts only the escaped form: a raw carriage return or a raw byte above 0x7F in
    // the text makes it return nothing.
    QTest::newRow("raw carriage return") << QByteArray("a\rb");
    QTest::newRow("raw high byte") << QByteArray("a\xe9");
}

void TestLineRecording::badEscapes()
{
    QFETCH(QByteArray, text);
    QVERIFY(!linerecording::unescaped(text));
}

void TestLineRecording::escapesEndWhereTheTextEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("length");  // of the text; the bytes after it are not its own
    // Cut to 4 bytes, the text is a\x4: only one hex digit is inside it, even though F follows in
    // the buffer.
    QTest::newRow("hex digit beyond the end") << QByteArray("a\\x4F") << 4;
    // Cut to 2 bytes, the text is \x with no hex digits at all.
    QTest::newRow("both hex digits beyond the end") << QByteArray("\\x41") << 2;
    // Cut to 3 bytes, the text is ab and a lone backslash, whatever letter comes next.
    QTest::newRow("escaped letter beyond the end") << QByteArray("ab\\r") << 3;
}

// A text that is part of a larger buffer (a line of a file) ends where it ends: an
// escape cut short there is no escape, whatever follows in the buffer.
void TestLineRecording::escapesEndWhereTheTextEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, length);
    QVERIFY(!linerecording::unescaped(QByteArrayView(bytes).first(length)));
}

void TestLineRecording::eventLines()
{
    // A line holds the time, a blank, ">" toward the module or "<" from it, a blank, the escaped
    // bytes and a line feed.
    QCOMPARE(linerecording::eventLine(0, LineDirection::ToModule, "h\r"), QByteArray("0 > h\\r\n"));
    QCOMPARE(linerecording::eventLine(1234, LineDirection::FromModule, "$h*68\r\n"), QByteArray("1234 < $h*68\\r\\n\n"));
    // Only the header's first two lines and its closing line feed are checked; the milliseconds
    // are written as three digits (250).
    const QByteArray head = linerecording::header(QDateTime(QDate(2026, 12, 13), QTime(14, 2, 11, 250)));
    QVERIFY(head.startsWith("# Dravik Studio line recording\n# started 2026-12-13 14:02:11.250\n"));
    QVERIFY(head.endsWith('\n'));
}

void TestLineRecording::readsWhatWasWritten()
{
    QList<Event> events;
    // The header holds the current time, so read must accept any header text without a problem.
    QByteArray file = linerecording::header(QDateTime::currentDateTime());
    // Every byte value, in both directions, and equal times.
    QByteArray all;
    // All 256 byte values are used, zero, CR, LF and backslash among them, so every escape is
    // written and read back.
    for (int b = 0; b < 256; ++b) all += char(b);
    // Equal times (12 and 12) are no problem; only a time smaller than the one before it is. The
    // lone blank at 40 checks that the escaped closing blank survives reading.
    events << Event{0, LineDirection::ToModule, "h\r"} << Event{12, LineDirection::FromModule, "$h*68\r\n"}
           << Event{12, LineDirection::FromModule, all} << Event{40, LineDirection::ToModule, " "}
           << Event{99999999, LineDirection::ToModule, "h"}
           << Event{999999999999999, LineDirection::FromModule, "$h*68\r\n"};  // the longest time there is
    for (const Event& e : events) file += linerecording::eventLine(e.ms, e.direction, e.bytes);
    const linerecording::Reading reading = linerecording::read(file);
    QVERIFY(reading.problems.isEmpty());
    QCOMPARE(reading.events, events);
    // The same through an editor that wrote CR LF.
    QByteArray crlf = file;
    // The escaped bytes never hold a raw CR, so the only CRs here are the line ends, and read must
    // drop each one before its line feed.
    crlf.replace("\n", "\r\n");
    QCOMPARE(linerecording::read(crlf).events, events);
}

void TestLineRecording::cutOffLastLineIsLeftOut()
{
    const QByteArray whole = "# head\n0 > h\\r\n12 < $h*68\\r\\n\n";
    const QByteArray next = "15 > b?\\r\n";
    // Cut anywhere before its line feed, the last line is left out, however valid it looks.
    for (int cut = 1; cut < next.size(); ++cut) {
        const linerecording::Reading reading = linerecording::read(whole + next.left(cut));
        QCOMPARE(reading.events.size(), 2);
        QCOMPARE(reading.events.last().bytes, QByteArray("$h*68\r\n"));
        QCOMPARE(reading.problems.size(), 1);
    }
    QCOMPARE(linerecording::read(whole + "15 > b?\\r\n").events.size(), 3);
    const linerecording::Reading cut = linerecording::read(whole + "15 > b?");
    QCOMPARE(cut.problems.value(0).line, 4);
    QVERIFY(cut.problems.value(0).text.contains("cut off"));
}

void TestLineRecording::badLinesAreReportedAndSkipped_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("why");
    QTest::newRow("no time") << QByteArray("> h\\r") << "no time";
    QTest::newRow("negative time") << QByteArray("-5 > h\\r") << "no time";
    QTest::newRow("time with letters") << QByteArray("12a > h\\r") << "no time";
    QTest::newRow("time of 16 digits") << QByteArray("1000000000000000 > h\\r") << "no time";
    QTest::newRow("time past a 64-bit number") << QByteArray("99999999999999999999 > h\\r") << "no time";
    QTest::newRow("unknown direction") << QByteArray("12 = h\\r") << "no direction";
    QTest::newRow("no blank after the direction") << QByteArray("12 >h\\r") << "no direction";
    // A direction with a blank after it but no bytes is reported under "no direction" as well.
    QTest::newRow("no bytes") << QByteArray("12 > ") << "no direction";
    QTest::newRow("bad escape") << QByteArray("12 > h\\q") << "not written";
    // 3 comes after 10 in the surrounding text, so the line goes back in time.
    QTest::newRow("time goes backwards") << QByteArray("3 > h\\r") << "backwards";
}

void TestLineRecording::badLinesAreReportedAndSkipped()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, why);
    const linerecording::Reading reading = linerecording::read("# head\n\n10 > b?\\r\n" + line + "\n20 < $b=8*00\\r\\n\n");
    QCOMPARE(reading.events.size(), 2);  // the good lines around it are kept
    // The event kept second is the line after the bad one, so reading goes on past it.
    QCOMPARE(reading.events[1].ms, 20);
    QCOMPARE(reading.problems.size(), 1);
    QCOMPARE(reading.problems[0].line, 4);
    QVERIFY2(reading.problems[0].text.contains(why), qPrintable(reading.problems[0].text));
}

// The reader of a device finds what read() finds in the same text, line numbers and
// problems included, a line too long for any recording and a cut-off last line too.
void TestLineRecording::readerReadsAsReadDoes()
{
    const QByteArray tooLong = "5 < " + QByteArray(linerecording::kLongestLine, 'x');
    // Traced: the events are 0, 12 (ending in CR LF), 15 and 20. The problems are nonsense, both
    // long lines, 9 going back after 15, and the cut-off 21, which makes 4 events and 5 problems.
    const QByteArray text = "# head\n0 > h\\r\n12 < $h*68\\r\\n\r\nnonsense\n" + tooLong + "\n\n15 > b?\\r\n" + tooLong +
                            "yyy\n9 < $b=8*00\\r\\n\n20 < $b=8*00\\r\\n\n21 > go";
    const linerecording::Reading whole = linerecording::read(text);
    QCOMPARE(whole.events.size(), 4);
    QCOMPARE(whole.problems.size(), 5);
    QBuffer device;
    device.setData(text);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QList<linerecording::Problem> problems;
    // Reader takes problems through a callback, which may be left out as it is below, and returns
    // them in the order read() lists them.
    linerecording::Reader reader(device, [&](const linerecording::Problem& p) { problems << p; });
    QList<Event> events;
    while (std::optional<Event> e = reader.next()) events << *e;
    QCOMPARE(events, whole.events);
    QCOMPARE(problems.size(), whole.problems.size());
    for (int i = 0; i < problems.size(); ++i) {
        QCOMPARE(problems[i].line, whole.problems[i].line);
        QCOMPARE(problems[i].text, whole.problems[i].text);
    }
    QVERIFY(whole.problems[1].text.contains("longer than"));
}

void TestLineRecording::readerGoesBackToAnEvent()
{
    const QByteArray text = "0 > h\\r\n10 < $h*68\\r\\n\n20 > b?\\r\n26 < $b=8*00\\r\\n\n40 > go\\r\n";
    QBuffer device;
    device.setData(text);
    QVERIFY(device.open(QIODevice::ReadOnly));
    linerecording::Reader reader(device);
    QCOMPARE(reader.next()->ms, 0);
    // position is taken right after an event, so it is where the line after that event starts.
    const qint64 afterHalt = reader.position();
    QCOMPARE(reader.next()->ms, 10);
    QCOMPARE(reader.next()->bytes, QByteArray("b?\r"));
    const qint64 afterRate = reader.position();
    // The reader is read to the end first, so seek is shown to work after the device is used up.
    while (reader.next()) {
    }
    // The second argument passed to seek is, in both calls here, the time of the event read just
    // before the saved position: 20 and 0.
    QVERIFY(reader.seek(afterRate, 20));
    QCOMPARE(reader.next()->bytes, QByteArray("$b=8*00\r\n"));
    QVERIFY(reader.seek(afterHalt, 0));
    QCOMPARE(reader.next()->bytes, QByteArray("$h*68\r\n"));
}

QTEST_APPLESS_MAIN(TestLineRecording)
#include "test_linerecording.moc"
