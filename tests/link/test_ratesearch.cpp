// The search for the module's line rate, fed with lines and time-outs.
#include <QtTest>

#include "link/ratesearch.h"

using serial::RateSearch;
using Next = RateSearch::Next;

class TestRateSearch : public QObject {
    Q_OBJECT
private slots:
    void search_data();
    void search();
    void cancelled();
    void waitCoversTheLine_data();
    void waitCoversTheLine();
};

// events: "t" a time-out, anything else a line that arrives at the rate being tried.
void TestRateSearch::search_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QList<qint32>>("tried");  // the rates it asks to try, in order
    QTest::addColumn<int>("outcome");           // Found or NotFound
    QTest::addColumn<qint32>("rate");           // the rate found, 0 for none
    const QList<qint32> rates{57600, 38400, 9600};
    QTest::newRow("the first rate answers") << QStringList{"$h*\r\n"} << QList<qint32>{57600} << int(Next::Found)
                                            << 57600;
    QTest::newRow("the third rate answers") << QStringList{"t", "t", "$h*\r\n"} << rates << int(Next::Found) << 9600;
    QTest::newRow("noise without $ is no module")
        << QStringList{"\xf0\x0f*\r", "t", "x\r", "t", "t"} << rates << int(Next::NotFound) << 0;
    QTest::newRow("the answer with its checksum")
        << QStringList{"t", "$h*68\r\n"} << QList<qint32>{57600, 38400} << int(Next::Found) << 38400;
    QTest::newRow("the answer ended by CR alone") << QStringList{"$h*\r"} << QList<qint32>{57600} << int(Next::Found)
                                                  << 57600;
    // At a wrong rate the module's bytes arrive as garbage, which may hold a "$".
    QTest::newRow("garbage starting with $ is no module")
        << QStringList{"$\xe3\x1c*\r", "t", "$\xff\xfe\r\n", "t", "t"} << rates << int(Next::NotFound) << 0;
    QTest::newRow("garbage around an h is no module")
        << QStringList{"$h\xf3*\r", "x$h*\r\n", "t", "$h*\x8c\r", "t", "$h*123\r", "t"} << rates
        << int(Next::NotFound) << 0;
    QTest::newRow("other replies are no answer to the halt")
        << QStringList{"$E*\r\n", "$halt=e*\r\n", "t", "$C123.4*\r\n", "$hx*\r", "t", "t"} << rates
        << int(Next::NotFound) << 0;
    QTest::newRow("data sentences before the answer")
        << QStringList{"t", "$C12.5X-3.1*\r\n", "$C12.6*\r\n", "$h*\r\n"} << QList<qint32>{57600, 38400}
        << int(Next::Found) << 38400;
    QTest::newRow("nobody answers") << QStringList{"t", "t", "t"} << rates << int(Next::NotFound) << 0;
}

void TestRateSearch::search()
{
    QFETCH(QStringList, events);
    QFETCH(QList<qint32>, tried);
    QFETCH(int, outcome);
    RateSearch s;
    QList<qint32> asked;
    Next next = s.start({57600, 38400, 9600});
    QCOMPARE(next, Next::Try);
    asked << s.rate();
    for (const QString& e : events) {
        next = e == QLatin1String("t") ? s.timedOut() : s.lineArrived(e.toLatin1());
        if (next == Next::Try) asked << s.rate();
    }
    QCOMPARE(asked, tried);
    QCOMPARE(int(next), outcome);
    QCOMPARE(s.running(), false);
    if (outcome == int(Next::Found)) QTEST(s.rate(), "rate");
}

void TestRateSearch::cancelled()
{
    RateSearch s;
    s.start({57600, 9600});
    s.cancel();
    QVERIFY(!s.running());
    // A late answer or time-out after cancelling changes nothing.
    QCOMPARE(s.lineArrived("$h*\r"), Next::Wait);
    QCOMPARE(s.timedOut(), Next::Wait);
    QCOMPARE(RateSearch().start({}), Next::NotFound);
}

void TestRateSearch::waitCoversTheLine_data()
{
    QTest::addColumn<qint32>("rate");
    for (qint32 rate : {300, 1200, 9600, 57600}) QTest::addRow("%d", rate) << rate;
}

void TestRateSearch::waitCoversTheLine()
{
    QFETCH(qint32, rate);
    // The halt out and "$h*" CR LF back take 7 characters of 10 bits on the line; the
    // module gets time on top of that.
    const int lineMs = 7 * 10 * 1000 / rate;
    QVERIFY2(RateSearch::waitMs(rate) >= lineMs + 200, qPrintable(QString::number(RateSearch::waitMs(rate))));
    QVERIFY(RateSearch::waitMs(rate) <= 1000);
}

QTEST_APPLESS_MAIN(TestRateSearch)
#include "test_ratesearch.moc"
