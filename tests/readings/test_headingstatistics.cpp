// Running figures of a stream of headings: circular mean and spread, the arc swept,
// readings a second and the turn rate, over the last seconds and since the start.
#include <QTest>

#include <cmath>

#include "readings/headingstatistics.h"

Q_DECLARE_METATYPE(HeadingFigures)

namespace {

struct Reading {
    double time;
    double heading;
};
using Readings = QList<Reading>;

Readings steadyTurn(double from, double perSecond, double rate, int count)
{
    Readings out;
    for (int i = 0; i < count; ++i) {
        const double t = i / rate;
        out.append({t, std::fmod(from + perSecond * t + 3600, 360)});
    }
    return out;
}

HeadingFigures expect(qsizetype count, double perSecond, bool hasMean, double mean, double sd, double min,
                       double max, double peakToPeak, double turnRate)
{
    HeadingFigures f;
    f.count = count;
    f.readingsPerSecond = perSecond;
    f.hasMean = hasMean;
    f.mean = mean;
    f.standardDeviation = sd;
    f.minimum = min;
    f.maximum = max;
    f.peakToPeak = peakToPeak;
    f.turnRate = turnRate;
    return f;
}

// Headings compared as angles: 359.9999 is near 0.
double angleApart(double a, double b, double turn)
{
    const double d = std::fmod(std::fabs(a - b), turn);
    return std::min(d, turn - d);
}

bool allFinite(const HeadingFigures& f)
{
    return std::isfinite(f.readingsPerSecond) && std::isfinite(f.mean) && std::isfinite(f.standardDeviation) &&
           std::isfinite(f.minimum) && std::isfinite(f.maximum) && std::isfinite(f.peakToPeak) &&
           std::isfinite(f.turnRate);
}

void compareFigures(const HeadingFigures& seen, const HeadingFigures& expected, double turn, double tolerance)
{
    QVERIFY(allFinite(seen));
    QCOMPARE(seen.count, expected.count);
    QCOMPARE(seen.hasMean, expected.hasMean);
    const QString what = QStringLiteral("rate %1/s mean %2 sd %3 min %4 max %5 p-p %6 turn %7/s")
                             .arg(seen.readingsPerSecond)
                             .arg(seen.mean)
                             .arg(seen.standardDeviation)
                             .arg(seen.minimum)
                             .arg(seen.maximum)
                             .arg(seen.peakToPeak)
                             .arg(seen.turnRate);
    QVERIFY2(std::fabs(seen.readingsPerSecond - expected.readingsPerSecond) <= tolerance, qPrintable(what));
    if (expected.hasMean) {
        QVERIFY2(angleApart(seen.mean, expected.mean, turn) <= tolerance, qPrintable(what));
        QVERIFY2(std::fabs(seen.standardDeviation - expected.standardDeviation) <= tolerance, qPrintable(what));
    }
    QVERIFY2(seen.mean >= 0 && seen.mean < turn, qPrintable(what));
    QVERIFY2(std::fabs(seen.minimum - expected.minimum) <= tolerance, qPrintable(what));
    QVERIFY2(std::fabs(seen.maximum - expected.maximum) <= tolerance, qPrintable(what));
    QVERIFY2(std::fabs(seen.peakToPeak - expected.peakToPeak) <= tolerance, qPrintable(what));
    QVERIFY2(std::fabs(seen.turnRate - expected.turnRate) <= tolerance, qPrintable(what));
}

}  // namespace

class TestHeadingStatistics : public QObject {
    Q_OBJECT
private slots:
    void figures_data();
    void figures();
    void windowKeepsTheLastSeconds();
    void windowHoldsStillOnceReadingsStop();
    void longRunWindowMatchesAFreshCount();
    void clearStartsAfresh();
};

void TestHeadingStatistics::figures_data()
{
    QTest::addColumn<double>("turn");
    QTest::addColumn<Readings>("readings");
    QTest::addColumn<HeadingFigures>("expected");
    QTest::addColumn<double>("tolerance");

    // Circular spread of 359, 0, 1: sqrt(-2 ln((1 + 2 cos 1°) / 3)), in degrees.
    const double spread = std::sqrt(-2 * std::log((1 + 2 * std::cos(M_PI / 180)) / 3)) * 180 / M_PI;
    QTest::newRow("no reading") << 360.0 << Readings{} << expect(0, 0, false, 0, 0, 0, 0, 0, 0) << 0.0;
    QTest::newRow("one reading") << 360.0 << Readings{{5, 123.4}}
                                 << expect(1, 0, true, 123.4, 0, 123.4, 123.4, 0, 0) << 1e-9;
    QTest::newRow("around north") << 360.0 << Readings{{0, 359}, {0.5, 0}, {1, 1}}
                                   << expect(3, 2, true, 0, spread, 359, 1, 2, 2) << 1e-9;
    const double milSpread = std::sqrt(-2 * std::log((1 + 2 * std::cos(M_PI / 3200)) / 3)) * 3200 / M_PI;
    QTest::newRow("around north, mils") << 6400.0 << Readings{{0, 6399}, {0.5, 0}, {1, 1}}
                                        << expect(3, 2, true, 0, milSpread, 6399, 1, 2, 2) << 1e-7;
    QTest::newRow("north given as a full turn") << 360.0 << Readings{{0, 360}, {1, 0}}
                                                << expect(2, 1, true, 0, 0, 0, 0, 0, 0) << 1e-9;
    QTest::newRow("same instant: no rate") << 360.0 << Readings{{3, 10}, {3, 20}}
                                           << expect(2, 0, true, 15, 5.00318, 10, 20, 10, 0) << 1e-4;
    QTest::newRow("opposite: no direction") << 360.0 << Readings{{0, 0}, {1, 180}}
                                            << expect(2, 1, false, 0, 0, 0, 180, 180, 180) << 1e-9;
    // Circular spreads of evenly spread arcs worked out beforehand.
    QTest::newRow("steady turn through north")
        << 360.0 << steadyTurn(350, 6, 12.5, 63) << expect(63, 12.5, true, 4.88, 8.73861, 350, 19.76, 29.76, 6)
        << 1e-4;
    QTest::newRow("steady turn anticlockwise") << 360.0 << steadyTurn(10, -4, 20, 101)
                                               << expect(101, 20, true, 0, 5.83398, 350, 10, 20, -4) << 1e-4;
    QTest::newRow("more than a turn: the whole circle")
        << 360.0 << steadyTurn(0, 90, 10, 51) << expect(51, 10, true, 45, 104.41519, 0, 360, 360, 90) << 1e-4;
    QTest::newRow("time running backwards counts as no time")
        << 360.0 << Readings{{2, 10}, {1, 12}, {3, 14}} << expect(3, 2, true, 12, 1.63308, 10, 14, 4, 3) << 1e-4;
    QTest::newRow("no number is no reading") << 360.0 << Readings{{0, 10}, {1, qQNaN()}, {2, qInf()}}
                                             << expect(1, 0, true, 10, 0, 10, 10, 0, 0) << 1e-9;
}

void TestHeadingStatistics::figures()
{
    QFETCH(double, turn);
    QFETCH(Readings, readings);
    QFETCH(HeadingFigures, expected);
    QFETCH(double, tolerance);
    HeadingStatistics stats(turn, 10);
    for (const Reading& r : readings) stats.add(r.time, r.heading);
    compareFigures(stats.sinceStart(), expected, turn, tolerance);
    if (QTest::currentTestFailed()) return;
    // All of these lie within the window.
    compareFigures(stats.window(), expected, turn, tolerance);
}

void TestHeadingStatistics::windowKeepsTheLastSeconds()
{
    // Ten seconds at 0 degrees, then ten seconds turning from 90 at 2 degrees a second.
    HeadingStatistics stats(360, 10);
    for (int i = 0; i < 100; ++i) stats.add(i * 0.1, 0);
    for (int i = 0; i <= 100; ++i) stats.add(10 + i * 0.1, 90 + 0.2 * i);
    const HeadingFigures recent = stats.window();
    compareFigures(recent, expect(100, 10, true, 100.1, 5.77, 90.2, 110, 19.8, 2), 360, 0.02);
    const HeadingFigures all = stats.sinceStart();
    QCOMPARE(all.count, 201);
    QCOMPARE(all.minimum, 0.0);
    QCOMPARE(all.maximum, 110.0);
    QVERIFY(all.turnRate > 2);  // the step from 0 to 90 counts since the start
}

void TestHeadingStatistics::windowHoldsStillOnceReadingsStop()
{
    // The class has no clock: time is what the readings' stamps say. The window reaches
    // back windowSeconds from the newest reading, so while nothing arrives its figures
    // stay those of the last ten seconds of readings, however long that lasts.
    HeadingStatistics stats(360, 10);
    for (int i = 0; i < 50; ++i) stats.add(i * 0.2, 100 + i * 0.2);
    const HeadingFigures last = stats.window();
    QCOMPARE(last.count, 50);
    QCOMPARE(last.readingsPerSecond, 5.0);
    QVERIFY(std::fabs(last.minimum - 100) < 1e-9 && std::fabs(last.maximum - 109.8) < 1e-9);
    // A minute later one reading arrives: the window holds only it, since the start all.
    stats.add(9.8 + 60, 200);
    const HeadingFigures after = stats.window();
    QCOMPARE(after.count, 1);
    QCOMPARE(after.mean, 200.0);
    QCOMPARE(after.readingsPerSecond, 0.0);
    QCOMPARE(stats.sinceStart().count, 51);
    // A reading exactly a window after the oldest pushes it out; one a hair less does not.
    HeadingStatistics edge(360, 10);
    edge.add(0, 1);
    edge.add(9.999, 2);
    QCOMPARE(edge.window().count, 2);
    edge.add(10, 3);
    QCOMPARE(edge.window().count, 2);
}

void TestHeadingStatistics::longRunWindowMatchesAFreshCount()
{
    // Four hours at 200 readings a second on a table turning at 30 degrees a second,
    // jittering a tenth of a degree: the track climbs to 432 000 degrees, and the
    // window's sums, worn by nearly three million removals, must agree with sums taken
    // afresh over the same readings, relative to the figures' own size.
    HeadingStatistics worn(360, 10);
    HeadingStatistics fresh(360, 10);
    const int n = 4 * 3600 * 200;
    auto heading = [](int i) { return std::fmod(i * 0.15 + 0.1 * double((qint64(i) * 7919) % 3 - 1), 360.0); };
    for (int i = 0; i < n; ++i) worn.add(i / 200.0, heading(i));
    for (int i = n - 2000; i < n; ++i) fresh.add(i / 200.0, heading(i));
    const HeadingFigures a = worn.window();
    const HeadingFigures b = fresh.window();
    QCOMPARE(a.count, b.count);
    auto relative = [](double x, double y) { return std::fabs(x - y) / std::max(std::fabs(y), 1e-300); };
    QVERIFY2(std::fabs(b.turnRate - 30) < 1e-3, qPrintable(QString::number(b.turnRate, 'g', 12)));
    QVERIFY2(relative(a.turnRate, b.turnRate) < 1e-10,
             qPrintable(QStringLiteral("%1 against %2").arg(a.turnRate, 0, 'g', 15).arg(b.turnRate, 0, 'g', 15)));
    QVERIFY2(relative(a.readingsPerSecond, 200) < 1e-9, qPrintable(QString::number(a.readingsPerSecond, 'g', 15)));
    QVERIFY(relative(a.peakToPeak, b.peakToPeak) < 1e-10);
    QVERIFY(relative(a.standardDeviation, b.standardDeviation) < 1e-9);
    QCOMPARE(a.hasMean, b.hasMean);
    if (a.hasMean) QVERIFY(angleApart(a.mean, b.mean, 360) < 1e-6);
}

void TestHeadingStatistics::clearStartsAfresh()
{
    HeadingStatistics stats(6400, 5);
    stats.add(0, 100);
    stats.add(1, 200);
    stats.clear();
    QCOMPARE(stats.sinceStart().count, 0);
    QCOMPARE(stats.window().count, 0);
    QCOMPARE(stats.fullTurn(), 6400.0);
    QCOMPARE(stats.windowSeconds(), 5.0);
    stats.add(10, 6000);
    QCOMPARE(stats.sinceStart().minimum, 6000.0);
    QCOMPARE(stats.sinceStart().peakToPeak, 0.0);
}

QTEST_APPLESS_MAIN(TestHeadingStatistics)
#include "test_headingstatistics.moc"
