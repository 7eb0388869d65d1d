// The heading strip chart's arithmetic: the track of the headings, an axis with round
// ticks that follows the data in degrees and in mils, and the trace in pixels.
#include <QTest>

#include <cmath>

#include "readings/headingchartmath.h"

using namespace headingchart;

Q_DECLARE_METATYPE(headingchart::Axis)

namespace {

Axis axis(double low, double high, double step, bool whole)
{
    Axis a;
    a.low = low;
    a.high = high;
    a.step = step;
    a.wholeCircle = whole;
    return a;
}

std::deque<Sample> trace(const QList<QPair<double, double>>& readings, double turn = 360)
{
    Trace t(turn, 1e9);
    for (const auto& [time, heading] : readings) t.add(time, heading);
    return t.samples();
}

// The longest vertical jump between two points of one polyline.
double longestDrop(const QList<QPolygonF>& lines)
{
    double longest = 0;
    for (const QPolygonF& line : lines)
        for (qsizetype i = 1; i < line.size(); ++i) longest = std::max(longest, std::fabs(line[i].y() - line[i - 1].y()));
    return longest;
}

}  // namespace

class TestHeadingChartMath : public QObject {
    Q_OBJECT
private slots:
    void traceFollowsTheShortWay();
    void traceKeepsTheLastSeconds();
    void verticalAxis_data();
    void verticalAxis();
    void tickLabel_data();
    void tickLabel();
    void tickValuesRunFromLowToHigh();
    void wrapOnTheWholeCircleBreaksTheLine();
    void columnKeepsItsWholeRange();
    void wrapOnAFollowingAxisIsNoJump();
    void manyReadingsCostTheirColumns();
    void onlyTheTimeShownIsDrawn();
    void loneReadingAndNothing();
};

void TestHeadingChartMath::traceFollowsTheShortWay()
{
    const std::deque<Sample> s = trace({{0, 359.9}, {1, 0.1}, {2, 359.5}, {3, 180}, {4, 10}});
    QCOMPARE(s.size(), size_t(5));
    QCOMPARE(s[0].track, 359.9);
    QVERIFY(std::fabs(s[1].track - 360.1) < 1e-9);
    QVERIFY(std::fabs(s[2].track - 359.5) < 1e-9);
    QVERIFY(std::fabs(s[3].track - 180) < 1e-9);  // 179.5 back, the short way
    QVERIFY(std::fabs(s[4].track - 10) < 1e-9);
    const std::deque<Sample> mils = trace({{0, 6390}, {1, 20}}, 6400);
    QVERIFY(std::fabs(mils[1].track - 6420) < 1e-9);
    // Exactly half a turn either way is taken clockwise.
    QVERIFY(std::fabs(trace({{0, 10}, {1, 190}})[1].track - 190) < 1e-9);
    QVERIFY(std::fabs(trace({{0, 190}, {1, 10}})[1].track - 370) < 1e-9);
    QVERIFY(std::fabs(trace({{0, 100}, {1, 3300}}, 6400)[1].track - 3300) < 1e-9);
}

void TestHeadingChartMath::traceKeepsTheLastSeconds()
{
    Trace t(360, 60);
    for (int i = 0; i <= 1200; ++i) t.add(i * 0.1, 5);  // two minutes
    QVERIFY(t.samples().front().time >= 60 - 1e-9);
    QCOMPARE(t.samples().back().time, 120.0);
    t.add(119, qQNaN());
    t.add(100, 6);  // earlier than the newest: taken as the newest time
    QCOMPARE(t.samples().back().time, 120.0);
    QCOMPARE(t.samples().size(), size_t(602));
}

void TestHeadingChartMath::verticalAxis_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("turn");
    QTest::addColumn<Axis>("expected");

    QTest::newRow("still: a degree of room") << 123.3 << 123.5 << 360.0 << axis(122.5, 124, 0.5, false);
    QTest::newRow("one reading") << 200.0 << 200.0 << 360.0 << axis(199.5, 200.5, 0.5, false);
    QTest::newRow("jitter across north") << -0.5 << 0.5 << 360.0 << axis(-1, 1, 0.5, false);
    QTest::newRow("a few degrees") << 40.0 << 47.0 << 360.0 << axis(35, 50, 5, false);
    QTest::newRow("a turn of sixty degrees") << 30.0 << 90.0 << 360.0 << axis(0, 120, 30, false);
    QTest::newRow("swapped ends") << 90.0 << 30.0 << 360.0 << axis(0, 120, 30, false);
    QTest::newRow("half a turn") << 100.0 << 280.0 << 360.0 << axis(90, 360, 90, false);
    QTest::newRow("most of a turn: whole circle") << 10.0 << 310.0 << 360.0 << axis(0, 360, 90, true);
    QTest::newRow("several turns: whole circle") << 0.0 << 1000.0 << 360.0 << axis(0, 360, 90, true);
    QTest::newRow("no number: whole circle") << qQNaN() << 3.0 << 360.0 << axis(0, 360, 90, true);
    QTest::newRow("mils, still") << 3200.0 << 3203.0 << 6400.0 << axis(3190, 3220, 10, false);
    QTest::newRow("mils, across north") << -30.0 << 40.0 << 6400.0 << axis(-50, 50, 50, false);
    QTest::newRow("mils, a quarter turn") << 1000.0 << 2600.0 << 6400.0 << axis(800, 3200, 800, false);
    QTest::newRow("mils, whole circle") << 0.0 << 8000.0 << 6400.0 << axis(0, 6400, 1600, true);
}

void TestHeadingChartMath::verticalAxis()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, turn);
    QFETCH(Axis, expected);
    const Axis a = headingchart::verticalAxis(low, high, turn, 4);
    const QString seen = QStringLiteral("%1 .. %2 step %3 %4").arg(a.low).arg(a.high).arg(a.step).arg(a.wholeCircle);
    QVERIFY2(std::fabs(a.low - expected.low) < 1e-9 && std::fabs(a.high - expected.high) < 1e-9 &&
                 a.step == expected.step && a.wholeCircle == expected.wholeCircle,
             qPrintable(seen));
    // The readings lie inside, in whole steps, and no more of them than asked for.
    if (!a.wholeCircle && std::isfinite(low)) {
        QVERIFY(a.low <= std::min(low, high) && a.high >= std::max(low, high));
        QVERIFY(std::llround((a.high - a.low) / a.step) <= 4);
    }
}

void TestHeadingChartMath::tickLabel_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<Axis>("on");
    QTest::addColumn<double>("turn");
    QTest::addColumn<QString>("text");

    const Axis fine = axis(-1, 1, 0.5, false);
    QTest::newRow("west of north") << -0.5 << fine << 360.0 << "359.5";
    QTest::newRow("north") << 0.0 << fine << 360.0 << "0.0";
    QTest::newRow("a hair below north") << 359.99999999 << fine << 360.0 << "0.0";
    QTest::newRow("a turn on") << 360.5 << fine << 360.0 << "0.5";
    QTest::newRow("whole degrees") << 45.0 << axis(0, 120, 15, false) << 360.0 << "45";
    QTest::newRow("whole circle, top") << 360.0 << axis(0, 360, 90, true) << 360.0 << "360";
    QTest::newRow("whole circle, bottom") << 0.0 << axis(0, 360, 90, true) << 360.0 << "0";
    QTest::newRow("mils west of north") << -100.0 << axis(-200, 200, 100, false) << 6400.0 << "6300";
    QTest::newRow("mils whole circle top") << 6400.0 << axis(0, 6400, 1600, true) << 6400.0 << "6400";
}

void TestHeadingChartMath::tickLabel()
{
    QFETCH(double, value);
    QFETCH(Axis, on);
    QFETCH(double, turn);
    QFETCH(QString, text);
    QCOMPARE(headingchart::tickLabel(value, on, turn), text);
}

void TestHeadingChartMath::tickValuesRunFromLowToHigh()
{
    const QList<double> ticks = tickValues(axis(-1, 1, 0.5, false));
    QCOMPARE(ticks.size(), 5);
    QCOMPARE(ticks.first(), -1.0);
    QCOMPARE(ticks.last(), 1.0);
    QVERIFY(tickValues(axis(0, 0, 0, false)).isEmpty());
}

void TestHeadingChartMath::wrapOnTheWholeCircleBreaksTheLine()
{
    // Turning clockwise through north, then back anticlockwise through it.
    const std::deque<Sample> s = trace({{0, 350}, {1, 355}, {2, 359}, {3, 0.5}, {4, 5}, {5, 359}, {6, 350}});
    const QRectF plot(10, 20, 100, 90);
    const QList<QPolygonF> lines = tracePolylines(s, 0, 10, axis(0, 360, 90, true), 360, plot);
    QCOMPARE(lines.size(), 3);
    // No line runs across the chart; each piece ends and starts on the edge it crossed.
    QVERIFY2(longestDrop(lines) < plot.height() / 4, qPrintable(QString::number(longestDrop(lines))));
    QCOMPARE(lines[0].last().y(), plot.top());
    QCOMPARE(lines[1].first().y(), plot.bottom());
    QCOMPARE(lines[1].last().y(), plot.bottom());
    QCOMPARE(lines[2].first().y(), plot.top());
    // Each crossing lies where the straight step between the readings either side of
    // it meets north: 359 to 0.5 two thirds of the way (2.667 s), 5 back to 359 five
    // sixths of the way (4.833 s), at 10 pixels a second from 10.
    QVERIFY2(std::fabs(lines[0].last().x() - (10 + 80.0 / 3)) < 1e-6, qPrintable(QString::number(lines[0].last().x())));
    QVERIFY(std::fabs(lines[1].first().x() - (10 + 80.0 / 3)) < 1e-6);
    QVERIFY2(std::fabs(lines[1].last().x() - (10 + 145.0 / 3)) < 1e-6, qPrintable(QString::number(lines[1].last().x())));
    QVERIFY(std::fabs(lines[2].first().x() - (10 + 145.0 / 3)) < 1e-6);
}

void TestHeadingChartMath::columnKeepsItsWholeRange()
{
    // Four readings within one column (10 s over 100 pixels): first, highest, lowest,
    // last, in that order, all on the column's middle.
    const std::deque<Sample> s = trace({{2.01, 100}, {2.03, 104}, {2.05, 96}, {2.07, 101}});
    const QRectF plot(0, 0, 100, 100);
    const QList<QPolygonF> lines = tracePolylines(s, 0, 10, axis(90, 110, 5, false), 360, plot);
    QCOMPARE(lines.size(), 1);
    // y = 100 - (v - 90) * 5
    QCOMPARE(lines.first(), QPolygonF({{20.5, 50}, {20.5, 70}, {20.5, 30}, {20.5, 45}}));
}

void TestHeadingChartMath::wrapOnAFollowingAxisIsNoJump()
{
    const std::deque<Sample> s = trace({{0, 359.6}, {1, 359.9}, {2, 0.2}, {3, 0.4}, {4, 359.8}});
    const QRectF plot(0, 0, 40, 100);
    const Axis a = headingchart::verticalAxis(s[0].track, 360.4, 360, 4);  // 359.5 .. 0.5 around north
    QCOMPARE(a.high - a.low, 1.0);
    const QList<QPolygonF> lines = tracePolylines(s, 0, 4, a, 360, plot);
    QCOMPARE(lines.size(), 1);
    // The largest step is the 0.6 degrees back from 0.4 to 359.8: 60 pixels, not 99.4.
    QVERIFY2(longestDrop(lines) < 61, qPrintable(QString::number(longestDrop(lines))));
    for (const QPointF& p : lines.first()) QVERIFY(plot.adjusted(0, -1e-9, 0, 1e-9).contains(p));
}

void TestHeadingChartMath::manyReadingsCostTheirColumns()
{
    // A minute at 200 readings a second on a chart 300 pixels wide.
    QList<QPair<double, double>> readings;
    for (int i = 0; i < 12000; ++i) readings.append({i / 200.0, 100 + std::sin(i * 0.7) * 2});
    const std::deque<Sample> s = trace(readings);
    const QRectF plot(0, 0, 300, 100);
    const Axis a = axis(95, 105, 5, false);
    const QList<QPolygonF> lines = tracePolylines(s, 0, 60, a, 360, plot);
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().size() <= 4 * 300);
    // Each column still spans its readings' whole range: the jitter of ±2 shows.
    double top = plot.bottom(), bottom = plot.top();
    for (const QPointF& p : lines.first())
        if (p.x() < 2) {
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
    QVERIFY2(bottom - top > 30, qPrintable(QStringLiteral("%1 .. %2").arg(top).arg(bottom)));
}

void TestHeadingChartMath::onlyTheTimeShownIsDrawn()
{
    const std::deque<Sample> s = trace({{0, 10}, {5, 11}, {10, 12}, {15, 13}, {20, 14}});
    const QRectF plot(50, 0, 100, 100);
    const QList<QPolygonF> lines = tracePolylines(s, 8, 18, axis(10, 15, 1, false), 360, plot);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().size(), 2);  // 10 s and 15 s
    for (const QPointF& p : lines.first()) QVERIFY(p.x() >= plot.left() && p.x() <= plot.right());
}

void TestHeadingChartMath::loneReadingAndNothing()
{
    const QRectF plot(0, 0, 100, 100);
    const QList<QPolygonF> one = tracePolylines(trace({{3, 7}}), 0, 10, axis(0, 10, 5, false), 360, plot);
    QCOMPARE(one.size(), 1);
    QCOMPARE(one.first().size(), 2);  // drawn as a dot
    QCOMPARE(one.first().first().y(), 30.0);
    QVERIFY(tracePolylines({}, 0, 10, axis(0, 10, 5, false), 360, plot).isEmpty());
    QVERIFY(tracePolylines(trace({{3, 7}}), 10, 10, axis(0, 10, 5, false), 360, plot).isEmpty());
    QVERIFY(tracePolylines(trace({{3, 7}}), 0, 10, axis(0, 10, 5, false), 360, QRectF(0, 0, 0, 50)).isEmpty());
}

QTEST_APPLESS_MAIN(TestHeadingChartMath)
#include "test_headingchartmath.moc"
