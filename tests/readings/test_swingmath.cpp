// The swing's arithmetic against cases worked out by hand: takes averaged as angles,
// deviations wrapped, the five-coefficient fit with the coefficients the points cannot
// determine, residuals, the verdict and the deviation card.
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
        p.reference = r;
        p.deviation = deviation(r);
        p.reading = std::fmod(r + p.deviation + 360, 360);
        p.count = 10;
        points.push_back(p);
    }
    return points;
}

using Coefficients = std::array<double, kCoefficients>;
using Determined = std::array<bool, kCoefficients>;

}  // namespace

Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(Coefficients)
Q_DECLARE_METATYPE(Determined)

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
        QTest::addColumn<double>("reading");
        QTest::addColumn<double>("deviation");
        QTest::newRow("east, reads high") << 90.0 << 92.5 << 360.0 << 92.5 << 2.5;
        QTest::newRow("north, reads 359.5") << 0.0 << 359.5 << 360.0 << 359.5 << -0.5;
        QTest::newRow("reference 360 is north") << 360.0 << 1.0 << 360.0 << 1.0 << 1.0;
        QTest::newRow("350, reads 5") << 350.0 << 5.0 << 360.0 << 5.0 << 15.0;
        // 1620 mils = 91.125 degrees.
        QTest::newRow("mils") << 90.0 << 1620.0 << 6400.0 << 91.125 << 1.125;
        QTest::newRow("mils across north") << 0.0 << 6390.0 << 6400.0 << 359.4375 << -0.5625;
    }
    void point()
    {
        QFETCH(double, reference);
        QFETCH(double, mean);
        QFETCH(double, turn);
        QFETCH(double, reading);
        QFETCH(double, deviation);
        TakeFigures take;
        take.count = 7;
        take.mean = mean;
        take.standardDeviation = turn / 360;  // a degree
        const Point p = makePoint(reference, take, turn);
        QVERIFY(std::fabs(p.reading - reading) < 1e-9);
        QVERIFY(std::fabs(p.deviation - deviation) < 1e-9);
        QVERIFY(std::fabs(p.standardDeviation - 1) < 1e-9);
        QCOMPARE(p.count, 7);
        QVERIFY(p.reference >= 0 && p.reference < 360);
    }

    void fit_data()
    {
        QTest::addColumn<std::vector<double>>("references");
        QTest::addColumn<Coefficients>("truth");
        QTest::addColumn<Coefficients>("expected");
        QTest::addColumn<Determined>("determined");
        QTest::addColumn<QString>("undetermined");
        const std::vector<double> eight = evenReferences(8);
        const Determined all{true, true, true, true, true};
        QTest::newRow("pure A") << eight << Coefficients{2, 0, 0, 0, 0} << Coefficients{2, 0, 0, 0, 0} << all
                                << QString();
        QTest::newRow("pure B") << eight << Coefficients{0, 3, 0, 0, 0} << Coefficients{0, 3, 0, 0, 0} << all
                                << QString();
        QTest::newRow("pure D") << eight << Coefficients{0, 0, 0, 1.5, 0} << Coefficients{0, 0, 0, 1.5, 0} << all
                                << QString();
        QTest::newRow("all five, uneven") << std::vector<double>{3, 50, 100, 170, 200, 260, 300, 355}
                                          << Coefficients{-1, 4, -2.5, 0.7, -1.2}
                                          << Coefficients{-1, 4, -2.5, 0.7, -1.2} << all << QString();
        // Five distinct headings are always enough for all five.
        QTest::newRow("five points") << std::vector<double>{0, 80, 170, 250, 300} << Coefficients{1, 2, 3, 4, 5}
                                     << Coefficients{1, 2, 3, 4, 5} << all << QString();
        // sin 2H is 0 at every cardinal heading: no quadrantal pair from them; A, B, C
        // come out as the classical (N+E+S+W)/4, (E-W)/2, (N-S)/2 (E's share is left
        // over in the residuals).
        QTest::newRow("four cardinal points") << std::vector<double>{0, 90, 180, 270}
                                              << Coefficients{1, 2, -1, 0.8, 0.5} << Coefficients{1, 2, -1, 0, 0}
                                              << Determined{true, true, true, false, false} << QStringLiteral("D and E");
        QTest::newRow("one point") << std::vector<double>{45} << Coefficients{2, 0, 0, 0, 0}
                                   << Coefficients{2, 0, 0, 0, 0} << Determined{true, false, false, false, false}
                                   << QStringLiteral("B, C, D and E");
    }
    void fit()
    {
        QFETCH(std::vector<double>, references);
        QFETCH(Coefficients, truth);
        QFETCH(Coefficients, expected);
        QFETCH(Determined, determined);
        QFETCH(QString, undetermined);
        const auto curve = [&](double h) {
            return truth[0] + truth[1] * std::sin(h * kRad) + truth[2] * std::cos(h * kRad) +
                   truth[3] * std::sin(2 * h * kRad) + truth[4] * std::cos(2 * h * kRad);
        };
        const Fit f = fitDeviation(pointsOf(references, curve));
        QVERIFY(f.ok);
        for (int k = 0; k < kCoefficients; ++k) {
            QVERIFY2(std::fabs(f.value[size_t(k)] - expected[size_t(k)]) < 1e-9,
                     qPrintable(QStringLiteral("%1 = %2").arg(QChar('A' + k)).arg(f.value[size_t(k)])));
            QCOMPARE(f.determined[size_t(k)], determined[size_t(k)]);
        }
        QCOMPARE(undeterminedText(f), undetermined);
        QCOMPARE(f.complete(), undetermined.isEmpty());
    }

    void fitOfNothing()
    {
        const Fit f = fitDeviation({});
        QVERIFY(!f.ok);
        QVERIFY(!f.complete());
    }

    // Cardinal deviations N 2, E 5, S 0, W -1: A 1.5, B 3, C 1, and the quadrantal
    // E = (N + S - E - W) / 4 = -0.5 is what is left: residuals -0.5, 0.5, -0.5, 0.5.
    void cardinalResiduals()
    {
        const std::vector<double> devs{2, 5, 0, -1};
        std::vector<Point> points = pointsOf({0, 90, 180, 270}, [&](double h) { return devs[size_t(h / 90)]; });
        const Fit f = fitDeviation(points);
        QVERIFY(std::fabs(f.value[A] - 1.5) < 1e-9);
        QVERIFY(std::fabs(f.value[B] - 3) < 1e-9);
        QVERIFY(std::fabs(f.value[C] - 1) < 1e-9);
        const std::vector<double> r = residuals(points, f);
        const std::vector<double> expected{-0.5, 0.5, -0.5, 0.5};
        for (size_t i = 0; i < r.size(); ++i) QVERIFY2(std::fabs(r[i] - expected[i]) < 1e-9, qPrintable(QString::number(r[i])));
    }

    void quadrants_data()
    {
        QTest::addColumn<std::vector<double>>("references");
        QTest::addColumn<bool>("spans");
        QTest::addColumn<bool>("enough");
        QTest::newRow("eight") << evenReferences(8) << true << true;
        QTest::newRow("four cardinal") << evenReferences(4) << true << false;
        QTest::newRow("five, no west quadrant") << std::vector<double>{0, 45, 100, 150, 200} << false << false;
        QTest::newRow("five round") << std::vector<double>{10, 100, 190, 280, 359.9} << true << true;
    }
    void quadrants()
    {
        QFETCH(std::vector<double>, references);
        QFETCH(bool, spans);
        QFETCH(bool, enough);
        const auto points = pointsOf(references, [](double) { return 0.0; });
        QCOMPARE(spansQuadrants(points), spans);
        QCOMPARE(enoughForFit(points), enough);
    }

    void verdict_data()
    {
        QTest::addColumn<std::vector<double>>("deviations");
        QTest::addColumn<double>("limit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("rms");
        QTest::newRow("within") << std::vector<double>{0.5, -1, 0.2, 1.2, -0.3, -1.8, 0.4, 0} << 3.0
                                << QStringLiteral("Within \u00B13\u00B0: largest deviation 1.8\u00B0 at 225\u00B0")
                                << std::sqrt((0.25 + 1 + 0.04 + 1.44 + 0.09 + 3.24 + 0.16) / 8);
        QTest::newRow("outside") << std::vector<double>{4, 3.5, 0, -3.1, 1, 2, 3, 0} << 3.0
                                 << QStringLiteral("Outside \u00B13\u00B0 at 3 of 8 headings")
                                 << std::sqrt((16 + 12.25 + 9.61 + 1 + 4 + 9) / 8);
        QTest::newRow("on the limit is within") << std::vector<double>{1, 0, -1, 0, 1, 0, -1, 0} << 1.0
                                                << QStringLiteral("Within \u00B11\u00B0: largest deviation 1.0\u00B0 at 0\u00B0")
                                                << std::sqrt(0.5);
    }
    void verdict()
    {
        QFETCH(std::vector<double>, deviations);
        QFETCH(double, limit);
        QFETCH(QString, text);
        QFETCH(double, rms);
        const auto points = pointsOf(evenReferences(8), [&](double h) { return deviations[size_t(h / 45)]; });
        const Fit f = fitDeviation(points);
        const Summary s = summarise(points, f, limit);
        QCOMPARE(verdictText(s, limit), text);
        QVERIFY(std::fabs(s.rms - rms) < 1e-9);
        QVERIFY(s.hasResiduals);
        double worst = 0;
        for (double r : residuals(points, f)) worst = std::max(worst, std::fabs(r));
        QVERIFY(worst > 0);
        QCOMPARE(s.largestResidual, worst);
    }

    // 2 sin H + 1 cos H peaks at atan2(2, 1) = 63.4 degrees with sqrt(5).
    void peakOfTheCurve()
    {
        Fit f;
        f.ok = true;
        f.determined.fill(true);
        f.value = {0, 2, 1, 0, 0};
        const CurvePeak peak = curvePeak(f);
        QVERIFY(std::fabs(peak.deviation - std::sqrt(5.0)) < 1e-4);
        QVERIFY(std::fabs(peak.heading - 63.4) < 0.051);
        f.value = {-1, 0, 0, 0, 0.5};  // -1.5 at 90 and 270: the first is found
        QCOMPARE(curvePeak(f).heading, 90.0);
        QVERIFY(std::fabs(curvePeak(f).deviation + 1.5) < 1e-12);
    }

    void card()
    {
        Fit f;
        f.ok = true;
        f.determined.fill(true);
        f.value = {-3, 0, 2, 0, 0};  // -1 at north, -3 at east and west, -5 at south
        const std::vector<CardRow> card = deviationCard(f);
        QCOMPARE(card.size(), size_t(24));
        QCOMPARE(card[0].reference, 0.0);
        QVERIFY(std::fabs(card[0].deviation + 1) < 1e-9);
        QVERIFY(std::fabs(card[0].steer - 359) < 1e-9);
        QVERIFY(std::fabs(card[6].deviation + 3) < 1e-9);
        QVERIFY(std::fabs(card[6].steer - 87) < 1e-9);
        QVERIFY(std::fabs(card[12].steer - 175) < 1e-9);
        QCOMPARE(card[23].reference, 345.0);
    }
};

QTEST_APPLESS_MAIN(TestSwingMath)
#include "test_swingmath.moc"
