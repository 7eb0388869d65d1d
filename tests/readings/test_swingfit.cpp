// The swing's curve against compasses whose deviation is known from first principles:
// a needle in the earth's field plus a ship's hard iron (P, Q) and soft iron (a, b, d,
// e, Poisson's coefficients). The compass heading is worked out here from the field
// components, and the exact coefficients the fit must find from the textbook formulas
//
//     lambda = 1 + (a + e) / 2
//     A = (d - b) / 2 lambda     B = P / lambda H     C = Q / lambda H
//     D = (a - e) / 2 lambda     E = (b + d) / 2 lambda
//
// (x forward, y to starboard, deviation = magnetic - compass). The simulated module is
// such a compass: its hard iron and its shortened Y axis give B, C and D with the signs
// the handbook's rules tie to their causes.
#include <QTest>

#include <cmath>
#include <numbers>

#include "readings/swingverdict.h"
#include "sim/zunomodule.h"

using namespace swing;

namespace {

constexpr double kRad = std::numbers::pi / 180;

double wrap360(double d) { return std::fmod(std::fmod(d, 360) + 360, 360); }
double wrap180(double d)
{
    double w = wrap360(d);
    return w > 180 ? w - 360 : w;
}

struct Iron {
    double a = 0, b = 0, d = 0, e = 0;  // soft iron
    double p = 0, q = 0;                // hard iron, in units of the field
    double h = 1;                       // the earth's horizontal field

    double compassAt(double magnetic) const
    {
        const double x = h * std::cos(magnetic * kRad), y = -h * std::sin(magnetic * kRad);
        const double fx = x + a * x + b * y + p;
        const double fy = y + d * x + e * y + q;
        return wrap360(std::atan2(-fy, fx) / kRad);
    }
    // The magnetic heading at which the compass reads `compass`: the compass turns one
    // way with the ship, so halving the interval finds it.
    double magneticAt(double compass) const
    {
        double lo = compass - 90, hi = compass + 90;
        for (int i = 0; i < 100; ++i) {
            const double mid = (lo + hi) / 2;
            (wrap180(compassAt(mid) - compass) < 0 ? lo : hi) = mid;
        }
        return wrap360((lo + hi) / 2);
    }
    Coefficients exact() const
    {
        const double lambda = 1 + (a + e) / 2;
        return {(d - b) / (2 * lambda), p / (lambda * h), q / (lambda * h), (a - e) / (2 * lambda),
                (b + d) / (2 * lambda)};
    }
};

// Points at the magnetic headings, the compass read with noise of up to `noise`
// degrees either way (a fixed pseudo-random sequence).
std::vector<Point> swingOf(const Iron& iron, const std::vector<double>& magnetic, double noise = 0)
{
    std::vector<Point> points;
    quint32 random = 12345;
    for (double m : magnetic) {
        random = random * 1664525u + 1013904223u;
        const double jitter = (double(random >> 8) / double(1u << 24) * 2 - 1) * noise;
        Point p;
        p.magnetic = wrap360(m);
        p.compass = wrap360(iron.compassAt(m) + jitter);
        p.deviation = wrap180(p.magnetic - p.compass);
        p.count = 20;
        points.push_back(p);
    }
    return points;
}

std::vector<double> spaced(int n, double from = 0)
{
    std::vector<double> out;
    for (int i = 0; i < n; ++i) out.push_back(from + 360.0 * i / n);
    return out;
}

// The simulated module's own iron, as its motion describes it: X forward, Y to the
// right, Y's gain below one.
Iron simulatedIron(const ZunoMotion& m)
{
    Iron iron;
    iron.h = m.horizontalField;
    iron.p = m.hardIronX;
    iron.q = m.hardIronY;
    iron.e = m.softIronY - 1;
    return iron;
}

// The module's headings, held on its turntable at each magnetic heading, averaged.
std::vector<Point> simulatedSwing(const ZunoMotion& motion, const std::vector<double>& magnetic)
{
    ZunoModule module({}, motion);
    module.receive("go\r");
    std::vector<Point> points;
    for (double m : magnetic) {
        module.holdAt(m);
        module.advance(500);
        const QByteArray sentences = module.advance(2000);
        std::vector<double> readings;
        for (const QByteArray& line : sentences.split('\n')) {
            const qsizetype c = line.indexOf('C');
            const qsizetype x = line.indexOf('X');
            if (c < 0 || x < c) continue;
            readings.push_back(line.mid(c + 1, x - c - 1).toDouble());
        }
        points.push_back(makePoint(m, takeFigures(readings, 360), 360));
    }
    return points;
}

QString figures(const Fit& f)
{
    QString text;
    for (int k = 0; k < kCoefficients; ++k)
        text += QStringLiteral("%1 %2 (%3 deg, gain %4)%5 ")
                    .arg(QChar('A' + k))
                    .arg(f.exact[size_t(k)], 0, 'f', 5)
                    .arg(f.approximate[size_t(k)], 0, 'f', 2)
                    .arg(f.noiseGain[size_t(k)], 0, 'f', 2)
                    .arg(f.determined[size_t(k)] ? "" : "?");
    return text;
}

using Determined = std::array<bool, kCoefficients>;

}  // namespace

Q_DECLARE_METATYPE(Iron)
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(Determined)

class TestSwingFit : public QObject {
    Q_OBJECT
private slots:
    // The exact coefficients from the points, noise or not, against the formulas.
    void exactCoefficients_data()
    {
        QTest::addColumn<Iron>("iron");
        QTest::addColumn<std::vector<double>>("magnetic");
        QTest::addColumn<double>("noise");
        QTest::addColumn<Determined>("determined");
        const Determined all{true, true, true, true, true};
        Iron strong;  // large: deviations beyond 25 degrees
        strong.h = 0.22, strong.p = 0.06, strong.q = -0.04, strong.e = -0.15;
        Iron mixed;
        mixed.h = 0.25, mixed.a = 0.05, mixed.b = 0.03, mixed.d = -0.02, mixed.e = -0.08, mixed.p = -0.03,
        mixed.q = 0.05;
        QTest::newRow("8, strong, no noise") << strong << spaced(8) << 0.0 << all;
        QTest::newRow("12, all five") << mixed << spaced(12) << 0.0 << all;
        QTest::newRow("12, all five, noise") << mixed << spaced(12) << 0.3 << all;
        QTest::newRow("36, strong, noise") << strong << spaced(36, 5) << 0.5 << all;
        QTest::newRow("uneven free set") << mixed << std::vector<double>{3, 50, 100, 170, 200, 260, 300, 355} << 0.1
                                         << all;
        // Small iron for the sets that see only some coefficients: the compass stays
        // within a degree or two of the cardinal (or intercardinal) headings.
        Iron noD;  // D = 0: what the cardinals cannot see is not there
        noD.p = 0.01, noD.q = -0.02, noD.b = 0.005, noD.d = 0.015;
        QTest::newRow("near-degenerate") << noD << std::vector<double>{0, 0.5, 90, 180, 270} << 0.0
                                         << Determined{true, true, true, false, true};
        QTest::newRow("cardinals: E, not D") << noD << spaced(4) << 0.0 << Determined{true, true, true, false, true};
        Iron noE;
        noE.p = 0.01, noE.q = -0.02, noE.a = 0.01, noE.e = -0.02;
        QTest::newRow("intercardinals: D, not E")
            << noE << std::vector<double>{45, 135, 225, 315, 50} << 0.0 << Determined{true, true, true, true, false};
    }
    void exactCoefficients()
    {
        QFETCH(Iron, iron);
        QFETCH(std::vector<double>, magnetic);
        QFETCH(double, noise);
        QFETCH(Determined, determined);
        const Fit f = fitDeviation(swingOf(iron, magnetic, noise));
        const Coefficients truth = iron.exact();
        QVERIFY2(f.exactCurve, qPrintable(figures(f)));
        for (int k = 0; k < kCoefficients; ++k) {
            const size_t i = size_t(k);
            QVERIFY2(f.determined[i] == determined[i], qPrintable(figures(f)));
            if (!determined[i]) continue;
            // Uniform noise of n either way has a standard deviation of n / sqrt 3, and
            // a coefficient carries it times its gain; four of those is generous.
            const double allowed = noise > 0 ? 4 * noise / std::sqrt(3.0) * f.noiseGain[i] * kRad : 1e-9;
            QVERIFY2(std::fabs(f.exact[i] - truth[i]) <= allowed,
                     qPrintable(QStringLiteral("%1: truth %2; %3").arg(QChar('A' + k)).arg(truth[i]).arg(figures(f))));
            // With spare points the standard error is told, and it is of the noise's size.
            if (noise > 0 && f.spare() > 2) {
                QVERIFY2(f.exactError[i] > 0 && f.exactError[i] < 2 * noise * f.noiseGain[i], qPrintable(figures(f)));
                QVERIFY2(std::fabs(f.exact[i] - truth[i]) / kRad < 4 * f.exactError[i] + 1e-6, qPrintable(figures(f)));
            }
        }
        // The curve goes through the compass's true deviation all round.
        for (int c = 0; c < 360; c += 5) {
            const double truthAt = wrap180(iron.magneticAt(c) - c);
            QVERIFY2(std::fabs(f.atCompass(c) - truthAt) < 0.05 + 2 * noise,
                     qPrintable(QStringLiteral("at %1: %2 against %3").arg(c).arg(f.atCompass(c)).arg(truthAt)));
        }
    }

    // The approximate curve errs by about the square of the deviation where the exact
    // one does not: at 25 degrees, by more than a degree somewhere.
    void approximateCurveErrsAtLargeDeviations()
    {
        Iron strong;
        strong.h = 0.22, strong.p = 0.06, strong.q = -0.04, strong.e = -0.15;
        const Fit f = fitDeviation(swingOf(strong, spaced(8)));
        double worstApproximate = 0, worstExact = 0;
        for (int c = 0; c < 360; ++c) {
            const double truthAt = wrap180(strong.magneticAt(c) - c);
            worstApproximate = std::max(worstApproximate, std::fabs(approximateAt(f.approximate, c) - truthAt));
            worstExact = std::max(worstExact, std::fabs(f.atCompass(c) - truthAt));
        }
        QVERIFY2(worstApproximate > 1, qPrintable(QString::number(worstApproximate)));
        QVERIFY2(worstExact < 0.01, qPrintable(QString::number(worstExact)));
    }

    // Points that hardly see a coefficient do not make one up: 0 and 0.5 are nearly the
    // same heading, and D then carries dozens of times the noise.
    void nearlyTheSameHeadingIsNoNewInformation()
    {
        Iron iron;
        iron.h = 0.2, iron.p = 0.01, iron.e = -0.02;
        const Fit f = fitDeviation(swingOf(iron, {0, 0.5, 90, 180, 270}, 0.1));
        QVERIFY(!f.determined[D]);
        QCOMPARE(undeterminedText(f), QStringLiteral("D"));
        QCOMPARE(f.exact[D], 0.0);
        QCOMPARE(f.spare(), 1);
    }

    // The simulated module: the signs its iron gives are the handbook's.
    void signsOfTheSimulatedModulesIron_data()
    {
        QTest::addColumn<double>("hardX");
        QTest::addColumn<double>("hardY");
        QTest::addColumn<double>("gainY");
        QTest::addColumn<int>("coefficient");
        QTest::addColumn<int>("sign");
        QTest::newRow("hard iron forward: +B") << 0.03 << 0.0 << 1.0 << int(B) << 1;
        QTest::newRow("hard iron aft: -B") << -0.03 << 0.0 << 1.0 << int(B) << -1;
        QTest::newRow("hard iron to starboard: +C") << 0.0 << 0.03 << 1.0 << int(C) << 1;
        QTest::newRow("hard iron to port: -C") << 0.0 << -0.03 << 1.0 << int(C) << -1;
        QTest::newRow("athwartships field shortened: +D") << 0.0 << 0.0 << 0.85 << int(D) << 1;
        QTest::newRow("athwartships field lengthened: -D") << 0.0 << 0.0 << 1.15 << int(D) << -1;
    }
    void signsOfTheSimulatedModulesIron()
    {
        QFETCH(double, hardX);
        QFETCH(double, hardY);
        QFETCH(double, gainY);
        QFETCH(int, coefficient);
        QFETCH(int, sign);
        ZunoMotion motion;
        motion.hardIronX = hardX, motion.hardIronY = hardY, motion.softIronY = gainY;
        motion.noise = 0;
        const Fit f = fitDeviation(simulatedSwing(motion, spaced(8)));
        QVERIFY(f.complete());
        const Coefficients truth = simulatedIron(motion).exact();
        for (int k = 0; k < kCoefficients; ++k) {
            // Only the cause's own coefficient is there (the module sends tenths).
            const double value = f.approximate[size_t(k)];
            if (k == coefficient) {
                QVERIFY2(value * sign > 3, qPrintable(figures(f)));
                QVERIFY2(std::fabs(f.exact[size_t(k)] - truth[size_t(k)]) < 0.002, qPrintable(figures(f)));
            } else {
                QVERIFY2(std::fabs(value) < 0.15, qPrintable(figures(f)));
            }
        }
    }

    // The default module, uncalibrated and with its noise, swung at 8 headings: its
    // card by compass heading is the module's true deviation within 0.3 degrees at every
    // card heading, and the card for the course to steer gives back the magnetic.
    void cardOfTheSimulatedModule()
    {
        const ZunoMotion motion;
        const std::vector<Point> points = simulatedSwing(motion, spaced(8));
        const Fit f = fitDeviation(points);
        QVERIFY(f.complete());
        QVERIFY(f.exactCurve);
        const Iron iron = simulatedIron(motion);
        // Hard iron forward and to port, the athwartships field shortened: +B, -C, +D,
        // no E.
        QVERIFY2(f.approximate[B] > 10 && f.approximate[C] < -5 && f.approximate[D] > 2, qPrintable(figures(f)));
        QVERIFY2(std::fabs(f.approximate[E]) < 0.3, qPrintable(figures(f)));
        for (double step : kCardSteps) {
            const std::vector<CardRow> card = cardByCompass(f, step);
            QCOMPARE(card.size(), size_t(std::lround(360 / step)));
            for (const CardRow& row : card) {
                const double truth = wrap180(iron.magneticAt(row.compass) - row.compass);
                QVERIFY2(std::fabs(row.deviation - truth) <= 0.3,
                         qPrintable(QStringLiteral("compass %1: card %2, module %3").arg(row.compass).arg(row.deviation).arg(truth)));
                QVERIFY(std::fabs(wrap180(row.magnetic - row.compass - row.deviation)) < 1e-9);
            }
            const std::vector<SteerRow> steer = cardByMagnetic(f, step);
            QCOMPARE(steer.size(), card.size());
            for (const SteerRow& row : steer) {
                const double truth = iron.compassAt(row.magnetic);
                QVERIFY2(std::fabs(wrap180(row.compass - truth)) <= 0.3,
                         qPrintable(QStringLiteral("magnetic %1: steer %2, module %3").arg(row.magnetic).arg(row.compass).arg(truth)));
                QVERIFY(row.compass >= 0 && row.compass < 360);
            }
        }
    }

    // The same curve's approximate model, where the exact fit cannot be had, is solved
    // for the course to steer as well.
    void approximateCardForTheCourseToSteer()
    {
        Fit f;
        f.points = 8;
        f.determined.fill(true);
        f.approximate = {0, 3, 0, 0, 0};  // 3 sin C
        for (double m : {0.0, 45.0, 90.0, 200.0, 315.0}) {
            const double compass = f.compassFor(m);
            QVERIFY2(std::fabs(compass + 3 * std::sin(compass * kRad) - m) < 1e-6, qPrintable(QString::number(compass)));
        }
    }

    void verdicts_data()
    {
        QTest::addColumn<std::vector<double>>("magnetic");
        QTest::addColumn<std::vector<double>>("deviations");
        QTest::addColumn<double>("limit");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<bool>("residuals");
        const std::vector<double> eight = spaced(8);
        QTest::newRow("within") << eight << std::vector<double>{0.5, -1, 0.2, 1.2, -0.3, -1.8, 0.4, 0} << 3.0
                                << QStringLiteral("Within \u00B13\u00B0 on any heading: largest 1.8\u00B0 W (point at 225.0)")
                                << true;
        // One point beyond the limit, the rest at nothing: the curve spreads it, the
        // point itself is the worst.
        QTest::newRow("one point outside") << eight << std::vector<double>{0, 0, 0, 3.5, 0, 0, 0, 0} << 3.0
                                           << QStringLiteral("Outside \u00B13\u00B0 on any heading: largest 3.5\u00B0 E (point at 135.0)")
                                           << true;
        QTest::newRow("four cardinals: no spare point") << spaced(4) << std::vector<double>{1, 2, 1, 0} << 3.0
                                                        << QString() << false;
        QTest::newRow("no west quadrant") << std::vector<double>{0, 45, 100, 150, 200, 220}
                                          << std::vector<double>{0, 0, 0, 0, 0, 0} << 3.0 << QString() << true;
        QTest::newRow("floored quadrants") << std::vector<double>{80, 170, 260, 300, 350, 20}
                                           << std::vector<double>{0.5, 0.5, 0.5, 0.5, 0.5, 0.5} << 1.0
                                           << QStringLiteral("Within \u00B11\u00B0 on any heading: largest 0.5\u00B0 E (point at 080.0)")
                                           << true;
        QTest::newRow("one point") << std::vector<double>{45} << std::vector<double>{2} << 3.0 << QString() << false;
    }
    void verdicts()
    {
        QFETCH(std::vector<double>, magnetic);
        QFETCH(std::vector<double>, deviations);
        QFETCH(double, limit);
        QFETCH(QString, verdict);
        QFETCH(bool, residuals);
        std::vector<Point> points;
        for (size_t i = 0; i < magnetic.size(); ++i) {
            Point p;
            p.magnetic = magnetic[i];
            p.deviation = deviations[i];
            p.compass = wrap360(magnetic[i] - deviations[i]);
            points.push_back(p);
        }
        const Fit f = fitDeviation(points);
        const Summary s = summarise(points, f, limit);
        QCOMPARE(s.hasResiduals, residuals);
        QCOMPARE(verdictText(s, limit), verdict);
        QCOMPARE(s.earned, !verdict.isEmpty());
        if (!s.earned) {
            QVERIFY(!s.notEarned.isEmpty());
            QVERIFY(!cardRefusal(s, limit).isEmpty());
        }
        if (!residuals && s.earned == false && f.spare() == 0 && spansQuadrants(points))
            QVERIFY2(s.notEarned.contains(QStringLiteral("no spare point: the fit cannot be checked")), qPrintable(s.notEarned));
    }

    // 3.3 cos 2(C - 22.5) by compass heading, taken every 45 degrees from north: the
    // points reach 2.33, the curve 3.3 between them, at 22.5, 112.5, 202.5 and 292.5.
    void curvePeaksBetweenPoints()
    {
        std::vector<Point> points;
        for (double c : spaced(8)) {
            Point p;
            p.compass = c;
            p.deviation = 3.3 * std::cos(2 * (c - 22.5) * kRad);
            p.magnetic = wrap360(c + p.deviation);
            points.push_back(p);
        }
        const Summary s = summarise(points, fitDeviation(points), 3);
        QVERIFY(s.earned);
        QVERIFY(std::fabs(s.largest) < 2.4);
        QVERIFY(!s.within);
        QVERIFY2(std::fabs(s.onAnyHeading - 3.3) < 0.1, qPrintable(QString::number(s.onAnyHeading)));
        // On a flat top: within two degrees of one of the four.
        QVERIFY2(std::fabs(std::fmod(s.peak.compass - 22.5 + 720, 90.0) - 45) > 43, qPrintable(QString::number(s.peak.compass)));
        QVERIFY2(verdictText(s, 3).startsWith(QStringLiteral("Outside \u00B13\u00B0 on any heading: largest 3.")),
                 qPrintable(verdictText(s, 3)));
        QVERIFY2(verdictText(s, 3).contains(QStringLiteral("(curve at ")), qPrintable(verdictText(s, 3)));
        // With room for it, within.
        QVERIFY(summarise(points, fitDeviation(points), 3.5).within);
    }

    // Residuals beyond the limit: no card, and why.
    void noCardWhenThePointsStrayFromTheCurve()
    {
        std::vector<Point> points;
        for (double m : spaced(8)) {
            Point p;
            p.magnetic = m;
            p.deviation = m == 90 ? 6 : 0;
            p.compass = wrap360(m - p.deviation);
            points.push_back(p);
        }
        const Fit f = fitDeviation(points);
        const Summary s = summarise(points, f, 1);
        QVERIFY(s.largestResidual > 1);
        QVERIFY2(cardRefusal(s, 1).startsWith(QStringLiteral("No card: a point is ")), qPrintable(cardRefusal(s, 1)));
        QCOMPARE(cardRefusal(summarise(points, f, 10), 10), QString());
    }

    void presetsNameTheirSource()
    {
        const auto presets = limitPresets();
        QCOMPARE(presets.front().degrees, 3.0);
        QCOMPARE(presets.front().name, QStringLiteral("\u00B13\u00B0 new installation (ISO 25862)"));
        QCOMPARE(presets.back().name, QStringLiteral("\u00B110\u00B0 aircraft (14 CFR 23/25.1327)"));
    }
};

QTEST_APPLESS_MAIN(TestSwingFit)
#include "test_swingfit.moc"
