// The swing's takes and points against cases worked out by hand: takes averaged as
// angles, deviations wrapped as magnetic - compass, quadrants, and the texts headings
// and deviations are shown with.
#include <QTest>

#include <cmath>
#include <numbers>

#include "readings/swingmath.h"

using namespace swing;

namespace {

constexpr double kRad = std::numbers::pi / 180;

std::vector<Point> pointsOf(const std::vector<double>& references, const std::function<double(double)>& deviation)
{
    std::vector<Point> points;
    for (double r : references) {
        Point p;
        p.magnetic = r;
        p.deviation = deviation(r);
        p.compass = std::fmod(r - p.deviation + 360, 360);
        p.count = 10;
        points.push_back(p);
    }
    return points;
}


}  // namespace

Q_DECLARE_METATYPE(std::vector<double>)

class TestSwingMath : public QObject {
    Q_OBJECT
private slots:
    void wrap_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("turn");
        QTest::addColumn<double>("expected");
        QTest::newRow("small") << 2.5 << 360.0 << 2.5;
        QTest::newRow("reading 359.5 at reference 0") << 359.5 << 360.0 << -0.5;
        QTest::newRow("reading 5 at reference 350") << -345.0 << 360.0 << 15.0;
        QTest::newRow("half turn is positive") << -180.0 << 360.0 << 180.0;
        QTest::newRow("half turn stays") << 180.0 << 360.0 << 180.0;
        QTest::newRow("mils across north") << 6390.0 << 6400.0 << -10.0;
        QTest::newRow("mils half turn") << -3200.0 << 6400.0 << 3200.0;
    }
    void wrap()
    {
        QFETCH(double, value);
        QFETCH(double, turn);
        QFETCH(double, expected);
        QCOMPARE(wrappedDeviation(value, turn), expected);
    }

    void take_data()
    {
        QTest::addColumn<std::vector<double>>("readings");
        QTest::addColumn<double>("turn");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("sd");
        // Two readings 2 apart: R = cos 1, sd = sqrt(-2 ln cos 1) = 1.0000254 (degrees).
        QTest::newRow("two readings") << std::vector<double>{10, 12} << 360.0 << 2 << 11.0 << 1.0000254;
        QTest::newRow("still") << std::vector<double>{45, 45, 45, 45, 45} << 360.0 << 5 << 45.0 << 0.0;
        // Around north the plain mean would be 180.
        QTest::newRow("around north") << std::vector<double>{359.8, 0.2, 359.9, 0.1, 0.0} << 360.0 << 5 << 0.0
                                      << 0.1414214;
        QTest::newRow("mils around north") << std::vector<double>{6399, 1, 0, 6398, 2} << 6400.0 << 5 << 0.0
                                           << 1.4142136;
        QTest::newRow("mils") << std::vector<double>{1600, 1602} << 6400.0 << 2 << 1601.0 << 1.0000;
        QTest::newRow("none") << std::vector<double>{} << 360.0 << 0 << 0.0 << 0.0;
    }
    void take()
    {
        QFETCH(std::vector<double>, readings);
        QFETCH(double, turn);
        QFETCH(int, count);
        QFETCH(double, mean);
        QFETCH(double, sd);
        const TakeFigures f = takeFigures(readings, turn);
        QCOMPARE(f.count, count);
        const double apart = std::fabs(wrappedDeviation(f.mean - mean, turn));
        QVERIFY2(apart < 1e-6, qPrintable(QString::number(f.mean, 'f', 8)));
        QVERIFY2(std::fabs(f.standardDeviation - sd) < 2e-4, qPrintable(QString::number(f.standardDeviation, 'f', 8)));
        QVERIFY(f.mean >= 0 && f.mean < turn);
    }

    void takeThatCancelsOut()
    {
        const TakeFigures f = takeFigures({0, 180}, 360);
        QVERIFY(std::isinf(f.standardDeviation));
    }

    void point_data()
    {
        QTest::addColumn<double>("reference");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("turn");
        QTest::addColumn<double>("compass");
        QTest::addColumn<double>("deviation");
        // Magnetic - compass: a compass that reads high has a westerly deviation.
        QTest::newRow("east, reads high") << 90.0 << 92.5 << 360.0 << 92.5 << -2.5;
        QTest::newRow("north, reads 359.5") << 0.0 << 359.5 << 360.0 << 359.5 << 0.5;
        QTest::newRow("reference 360 is north") << 360.0 << 1.0 << 360.0 << 1.0 << -1.0;
        QTest::newRow("350, reads 5") << 350.0 << 5.0 << 360.0 << 5.0 << -15.0;
        // 1620 mils = 91.125 degrees.
        QTest::newRow("mils") << 90.0 << 1620.0 << 6400.0 << 91.125 << -1.125;
        QTest::newRow("mils across north") << 0.0 << 6390.0 << 6400.0 << 359.4375 << 0.5625;
    }
    void point()
    {
        QFETCH(double, reference);
        QFETCH(double, mean);
        QFETCH(double, turn);
        QFETCH(double, compass);
        QFETCH(double, deviation);
        TakeFigures take;
        take.count = 7;
        take.mean = mean;
        take.standardDeviation = turn / 360;  // a degree
        const Point p = makePoint(reference, take, turn);
        QVERIFY(std::fabs(p.compass - compass) < 1e-9);
        QVERIFY(std::fabs(p.deviation - deviation) < 1e-9);
        QVERIFY(std::fabs(p.standardDeviation - 1) < 1e-9);
        QCOMPARE(p.count, 7);
        QVERIFY(p.magnetic >= 0 && p.magnetic < 360);
    }

    // Which quadrant a heading is in is floored: 89.9 is still the first.
    void quadrants_data()
    {
        QTest::addColumn<std::vector<double>>("magnetic");
        QTest::addColumn<bool>("spans");
        QTest::newRow("eight") << evenReferences(8) << true;
        QTest::newRow("four cardinal") << evenReferences(4) << true;
        QTest::newRow("five, no west quadrant") << std::vector<double>{0, 45, 100, 150, 200} << false;
        QTest::newRow("five round") << std::vector<double>{10, 100, 190, 280, 359.9} << true;
        QTest::newRow("just below each cardinal") << std::vector<double>{80, 170, 260, 300, 350} << true;
        QTest::newRow("just below north only") << std::vector<double>{89.6, 95, 179.6, 269.6} << false;
    }
    void quadrants()
    {
        QFETCH(std::vector<double>, magnetic);
        QFETCH(bool, spans);
        QCOMPARE(spansQuadrants(pointsOf(magnetic, [](double) { return 0.0; })), spans);
    }

    void texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("north") << headingText(0) << "000.0";
        QTest::newRow("just short of a turn") << headingText(359.96) << "000.0";
        QTest::newRow("359.9") << headingText(359.94) << "359.9";
        QTest::newRow("negative wraps") << headingText(-0.5) << "359.5";
        QTest::newRow("mils") << headingText(90, true) << "1600";
        QTest::newRow("mils just short of a turn") << headingText(359.99, true) << "0000";
        QTest::newRow("west") << deviationText(-8.1) << "8.1\u00B0 W";
        QTest::newRow("east") << deviationText(2.54) << "2.5\u00B0 E";
        QTest::newRow("nothing") << deviationText(-0.04) << "0.0\u00B0";
        QTest::newRow("signed number") << signedNumber(-8.1) << "-8.10";
        QTest::newRow("no minus zero") << signedNumber(-0.001) << "0.00";
        QTest::newRow("one point") << pointsText(1) << "1 point";
        QTest::newRow("points") << pointsText(8) << "8 points";
    }
    void texts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }
};

QTEST_APPLESS_MAIN(TestSwingMath)
#include "test_swingmath.moc"
