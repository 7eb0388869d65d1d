// The calibration analysis against synthetic ellipses whose centre, axes and tilt are
// known: exact points give the figures back, noisy points within the noise, partial
// arcs the coverage they have, and input without an ellipse in it no figure at all.
#include <QTest>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "settings/calibrationanalysis.h"

using namespace calanalysis;

namespace {
struct Points {
    std::vector<float> x, y;
    CalibrationSums sums;
    void add(double px, double py)
    {
        x.push_back(float(px));
        y.push_back(float(py));
        sums.add(px, py);
    }
    Analysis analysis() const { return analyse(sums, x.data(), y.data(), qsizetype(x.size())); }
};

// n points on the ellipse, from startDegrees over spanDegrees of its parameter, with
// Gaussian noise of deviation sigma on each axis.
Points ellipse(double cx, double cy, double a, double b, double tiltDegrees, int n, double startDegrees = 0,
               double spanDegrees = 360, double sigma = 0, unsigned seed = 7)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, sigma > 0 ? sigma : 1);
    const double phi = tiltDegrees * std::numbers::pi / 180;
    Points p;
    const bool closed = spanDegrees >= 360;
    for (int k = 0; k < n; ++k) {
        const double t = (startDegrees + spanDegrees * k / (closed ? n : n - 1)) * std::numbers::pi / 180;
        const double u = a * std::cos(t), v = b * std::sin(t);
        double x = cx + u * std::cos(phi) - v * std::sin(phi);
        double y = cy + u * std::sin(phi) + v * std::cos(phi);
        if (sigma > 0) {
            x += noise(random);
            y += noise(random);
        }
        p.add(x, y);
    }
    return p;
}

bool noNumberGoneWrong(const QString& text)
{
    return !text.contains(QLatin1String("nan"), Qt::CaseInsensitive) &&
           !text.contains(QLatin1String("inf"), Qt::CaseInsensitive);
}

// Relative to the expected value, or to `scale` where that is zero.
void compareRelative(double actual, double expected, double scale, double tolerance, const char* what)
{
    const double reference = expected != 0 ? std::fabs(expected) : scale;
    QVERIFY2(std::fabs(actual - expected) <= tolerance * reference,
             qPrintable(QStringLiteral("%1: %2, expected %3").arg(what).arg(actual, 0, 'g', 12).arg(expected, 0, 'g', 12)));
}

double tiltDifference(double a, double b)
{
    double d = std::fmod(a - b, 180.0);
    if (d > 90) d -= 180;
    if (d < -90) d += 180;
    return d;
}
}  // namespace

class TestCalibrationAnalysis : public QObject {
    Q_OBJECT
private slots:
    void exactEllipse_data();
    void exactEllipse();
    void noisyEllipse_data();
    void noisyEllipse();
    void partialArc_data();
    void partialArc();
    void degenerate_data();
    void degenerate();
    void worstHeadingError_data();
    void worstHeadingError();
    void verdict_data();
    void verdict();
    void guidance_data();
    void guidance();
    void millionPointsFarFromTheOrigin();
    void sectorsRoundTheCentre();
};

void TestCalibrationAnalysis::exactEllipse_data()
{
    QTest::addColumn<double>("cx");
    QTest::addColumn<double>("cy");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("tilt");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("span");
    QTest::newRow("gauss, hard iron only") << 0.06 << -0.04 << 0.22 << 0.22 << 0.0 << 100 << 360.0;
    QTest::newRow("gauss, soft iron along Y") << 0.06 << -0.04 << 0.22 << 0.187 << 90.0 << 100 << 360.0;
    QTest::newRow("counts, tilted 30") << 1200.0 << -800.0 << 3000.0 << 2100.0 << 30.0 << 200 << 360.0;
    QTest::newRow("narrow, tilted -60") << -5.0 << 7.0 << 50.0 << 20.0 << -60.0 << 50 << 360.0;
    QTest::newRow("far from the origin") << 1e5 << 2e5 << 300.0 << 250.0 << 10.0 << 400 << 360.0;
    QTest::newRow("tiny readings") << 3e-5 << 1e-5 << 2e-4 << 1.5e-4 << 45.0 << 72 << 360.0;
    QTest::newRow("half an arc") << 10.0 << 20.0 << 100.0 << 80.0 << 15.0 << 60 << 180.0;
    QTest::newRow("five points") << 2.0 << -3.0 << 10.0 << 6.0 << 70.0 << 5 << 360.0;
}

void TestCalibrationAnalysis::exactEllipse()
{
    QFETCH(double, cx);
    QFETCH(double, cy);
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, tilt);
    QFETCH(int, n);
    QFETCH(double, span);
    const Points p = ellipse(cx, cy, a, b, tilt, n, 5, span);
    const Analysis r = p.analysis();
    QVERIFY(r.enoughData());
    const Ellipse& e = r.fit.ellipse;
    constexpr double tol = 1e-6;
    compareRelative(e.centreX, cx, a, tol, "centre X");
    compareRelative(e.centreY, cy, a, tol, "centre Y");
    compareRelative(e.major, a, a, tol, "major");
    compareRelative(e.minor, b, a, tol, "minor");
    compareRelative(r.ratio, b / a, 1, tol, "ratio");
    compareRelative(r.offset, std::hypot(cx, cy), a, tol, "offset");
    compareRelative(r.offsetShare, std::hypot(cx, cy) / ((a + b) / 2), 1, tol, "offset share");
    if (a != b) QVERIFY2(std::fabs(tiltDifference(e.tiltDegrees, tilt)) <= tol * std::max(1.0, std::fabs(tilt)),
                         qPrintable(QString::number(e.tiltDegrees, 'g', 12)));
    QVERIFY2(r.residualShare < 1e-6, qPrintable(QString::number(r.residualShare)));
    if (span >= 360 && n >= 72) QCOMPARE(r.sectors, kSectors);
    QVERIFY(noNumberGoneWrong(resultText(r)));
    // The tilt of a circle would be noise, so none is shown.
    QCOMPARE(resultText(r).contains(QStringLiteral(", tilt ")), a != b);
}

void TestCalibrationAnalysis::noisyEllipse_data()
{
    QTest::addColumn<double>("sigma");  // share of the major semi-axis
    QTest::addColumn<int>("n");
    QTest::newRow("0.5 % noise") << 0.005 << 2000;
    QTest::newRow("2 % noise") << 0.02 << 5000;
    QTest::newRow("2 % noise, few points") << 0.02 << 200;
}

void TestCalibrationAnalysis::noisyEllipse()
{
    QFETCH(double, sigma);
    QFETCH(int, n);
    const double a = 400, b = 300, s = sigma * a;
    const Points p = ellipse(150, -90, a, b, 25, n, 0, 360, s);
    const Analysis r = p.analysis();
    QVERIFY(r.enoughData());
    const Ellipse& e = r.fit.ellipse;
    // The centre and the axes within the noise of one point; the residual is the noise.
    QVERIFY2(std::hypot(e.centreX - 150, e.centreY + 90) < s, qPrintable(QString::number(e.centreX)));
    QVERIFY2(std::fabs(e.major - a) < s && std::fabs(e.minor - b) < s,
             qPrintable(QStringLiteral("%1 %2").arg(e.major).arg(e.minor)));
    QVERIFY(std::fabs(tiltDifference(e.tiltDegrees, 25)) < 2);
    QVERIFY2(std::fabs(r.fit.rmsDistance / s - 1) < 0.2, qPrintable(QString::number(r.fit.rmsDistance / s)));
    QCOMPARE(r.sectors, kSectors);
}

void TestCalibrationAnalysis::partialArc_data()
{
    QTest::addColumn<double>("span");
    QTest::addColumn<double>("sigma");
    QTest::addColumn<int>("verdict");
    QTest::newRow("90 degrees") << 90.0 << 0.0 << int(Verdict::TooLittleCovered);
    QTest::newRow("180 degrees") << 180.0 << 0.0 << int(Verdict::TooLittleCovered);
    QTest::newRow("270 degrees") << 270.0 << 0.0 << int(Verdict::TooLittleCovered);
    QTest::newRow("full turn") << 360.0 << 0.0 << int(Verdict::Good);
    // Noise moves the centre of a short arc's fit, and so the sectors seen from it, but
    // the verdict stays honest.
    QTest::newRow("90 degrees, noisy") << 90.0 << 1.0 << int(Verdict::TooLittleCovered);
    QTest::newRow("180 degrees, noisy") << 180.0 << 1.0 << int(Verdict::TooLittleCovered);
    QTest::newRow("300 degrees, noisy") << 300.0 << 1.0 << int(Verdict::TooLittleCovered);
    QTest::newRow("full turn, noisy") << 360.0 << 1.0 << int(Verdict::Good);
}

void TestCalibrationAnalysis::partialArc()
{
    QFETCH(double, span);
    QFETCH(double, sigma);
    QFETCH(int, verdict);
    // A circle with some hard iron, turned through `span` degrees.
    const Points p = ellipse(30, -20, 200, 200, 0, int(span * 2), 5, span, sigma);
    const Analysis r = p.analysis();
    QVERIFY(r.enoughData());
    // The sectors the arc passes through: its span, and at most one it only enters.
    if (sigma == 0 || span >= 360)
        QVERIFY2(r.coverageDegrees() >= std::min(360.0, span) && r.coverageDegrees() <= span + 10,
                 qPrintable(QString::number(r.coverageDegrees())));
    QCOMPARE(int(r.verdict), verdict);
    const QString text = guidanceText(r);
    if (span < 360)
        QVERIFY2(text.endsWith(QStringLiteral("Keep turning slowly: %1° of 360° covered").arg(r.coverageDegrees())),
                 qPrintable(text));
    else
        QVERIFY(text.endsWith(QStringLiteral("Full turn collected: press Stop")));
    QVERIFY(resultText(r).startsWith(span < 360 ? QStringLiteral("Too little of the circle covered")
                                                : QStringLiteral("Good calibration.")));
}

void TestCalibrationAnalysis::degenerate_data()
{
    QTest::addColumn<QVector<double>>("xs");
    QTest::addColumn<QVector<double>>("ys");
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QVector<double> lineX, lineY, bigLineX, bigLineY, equalX, equalY, twoX, twoY;
    for (int k = 0; k < 50; ++k) {
        lineX << k;
        lineY << 2 * k + 1;
        bigLineX << 15000 + 0.5 * k;
        bigLineY << -9000 - 0.25 * k;
        equalX << 3;
        equalY << 4;
        twoX << (k % 2 ? 1 : -1);
        twoY << (k % 2 ? 5 : 7);
    }
    QTest::newRow("no points") << QVector<double>{} << QVector<double>{};
    QTest::newRow("one point") << QVector<double>{1} << QVector<double>{2};
    QTest::newRow("four points of a circle") << QVector<double>{1, 0, -1, 0} << QVector<double>{0, 1, 0, -1};
    QTest::newRow("all points equal") << equalX << equalY;
    QTest::newRow("points on a line") << lineX << lineY;
    QTest::newRow("points on a line, large readings") << bigLineX << bigLineY;
    QTest::newRow("two places, back and forth") << twoX << twoY;
    QTest::newRow("four points and garbled ones") << QVector<double>{1, 0, -1, 0, inf, nan, 1e300}
                                                  << QVector<double>{0, 1, 0, -1, 2, nan, 3};
}

void TestCalibrationAnalysis::degenerate()
{
    QFETCH(QVector<double>, xs);
    QFETCH(QVector<double>, ys);
    Points p;
    for (qsizetype k = 0; k < xs.size(); ++k) p.add(xs[k], ys[k]);
    const Analysis r = p.analysis();
    QVERIFY(!r.enoughData());
    QCOMPARE(r.verdict, Verdict::NotEnoughData);
    QCOMPARE(r.sectors, 0);
    for (const QString& text : {guidanceText(r), stoppedText(r), resultText(r), logText(r)})
        QVERIFY2(noNumberGoneWrong(text), qPrintable(text));
    QVERIFY(resultText(r).startsWith(QStringLiteral("Not enough data")));
    QCOMPARE(logText(r), QStringLiteral("Calibration result: not enough data (%1 points)").arg(xs.size()));
}

void TestCalibrationAnalysis::worstHeadingError_data()
{
    QTest::addColumn<double>("cx");
    QTest::addColumn<double>("cy");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("tilt");
    QTest::addColumn<double>("expected");
    const double deg = 180 / std::numbers::pi;
    QTest::newRow("undisturbed") << 0.0 << 0.0 << 1.0 << 1.0 << 0.0 << 0.0;
    // Hard iron: the error peaks where the offset is square to the reading.
    QTest::newRow("hard iron 0.3 of the radius") << 0.3 << 0.0 << 1.0 << 1.0 << 0.0 << std::asin(0.3) * deg;
    QTest::newRow("hard iron, diagonal") << -0.2 << 0.2 << 1.0 << 1.0 << 0.0 << std::asin(std::hypot(0.2, 0.2)) * deg;
    // Soft iron: tan(error) peaks at (a - b) / (2 sqrt(ab)), whatever the tilt.
    QTest::newRow("soft iron 0.5") << 0.0 << 0.0 << 1.0 << 0.5 << 0.0 << std::atan(0.5 / (2 * std::sqrt(0.5))) * deg;
    QTest::newRow("soft iron 0.8 tilted") << 0.0 << 0.0 << 1.0 << 0.8 << 37.0
                                          << std::atan(0.2 / (2 * std::sqrt(0.8))) * deg;
    // The origin outside the circle: one reading points the opposite way.
    QTest::newRow("offset beyond the radius") << 2.0 << 0.0 << 1.0 << 1.0 << 0.0 << 180.0;
}

void TestCalibrationAnalysis::worstHeadingError()
{
    QFETCH(double, cx);
    QFETCH(double, cy);
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, tilt);
    QFETCH(double, expected);
    const Ellipse e{cx, cy, a, b, tilt};
    compareRelative(calanalysis::worstHeadingError(e), expected, 1e-3, 1e-6, "worst error");
}

void TestCalibrationAnalysis::verdict_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("sectors");
    QTest::addColumn<double>("offsetShare");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("residual");
    QTest::addColumn<int>("verdict");
    QTest::newRow("good") << true << 36 << 0.3 << 0.85 << 0.01 << int(Verdict::Good);
    QTest::newRow("good at the coverage limit") << true << kGoodSectors << 0.3 << 0.85 << 0.01 << int(Verdict::Good);
    QTest::newRow("a gap too many") << true << kGoodSectors - 1 << 0.3 << 0.85 << 0.01 << int(Verdict::TooLittleCovered);
    QTest::newRow("strong hard iron") << true << 36 << 0.6 << 0.85 << 0.01 << int(Verdict::StrongDisturbance);
    QTest::newRow("strong soft iron") << true << 36 << 0.1 << 0.6 << 0.01 << int(Verdict::StrongDisturbance);
    QTest::newRow("points off the ellipse") << true << 36 << 0.1 << 0.9 << 0.08 << int(Verdict::StrongDisturbance);
    QTest::newRow("coverage first") << true << 20 << 0.9 << 0.5 << 0.2 << int(Verdict::TooLittleCovered);
    QTest::newRow("no fit") << false << 36 << 0.1 << 0.9 << 0.01 << int(Verdict::NotEnoughData);
}

void TestCalibrationAnalysis::verdict()
{
    QFETCH(bool, ok);
    QFETCH(int, sectors);
    QFETCH(double, offsetShare);
    QFETCH(double, ratio);
    QFETCH(double, residual);
    QFETCH(int, verdict);
    Analysis a;
    a.fit.ok = ok;
    a.sectors = sectors;
    a.offsetShare = offsetShare;
    a.ratio = ratio;
    a.residualShare = residual;
    QCOMPARE(int(verdictOf(a)), verdict);
}

void TestCalibrationAnalysis::guidance_data()
{
    QTest::addColumn<qint64>("points");
    QTest::addColumn<int>("sectors");
    QTest::addColumn<QString>("text");
    QTest::newRow("none yet") << qint64(0) << 0
                              << "No points yet\nTurn the module slowly through a full circle, held level";
    QTest::newRow("one point") << qint64(1) << 0 << "1 point collected\nKeep turning slowly: 0° of 360° covered";
    QTest::newRow("part way") << qint64(120) << 23 << "120 points collected\nKeep turning slowly: 230° of 360° covered";
    QTest::newRow("one sector missing") << qint64(400) << 35
                                        << "400 points collected\nKeep turning slowly: 350° of 360° covered";
    QTest::newRow("full turn") << qint64(500) << 36 << "500 points collected\nFull turn collected: press Stop";
}

void TestCalibrationAnalysis::guidance()
{
    QFETCH(qint64, points);
    QFETCH(int, sectors);
    QFETCH(QString, text);
    Analysis a;
    a.points = points;
    a.sectors = sectors;
    QCOMPARE(guidanceText(a), text);
}

void TestCalibrationAnalysis::millionPointsFarFromTheOrigin()
{
    // Raw counts far from the origin: the fourth powers reach 1e16 a point, 1e22 summed.
    const double cx = 15000, cy = -9000, a = 2000, b = 1500, tilt = -20;
    CalibrationSums sums;
    const double phi = tilt * std::numbers::pi / 180;
    const int n = 1000000;
    for (int k = 0; k < n; ++k) {
        const double t = 2 * std::numbers::pi * k / n;
        const double u = a * std::cos(t), v = b * std::sin(t);
        sums.add(cx + u * std::cos(phi) - v * std::sin(phi), cy + u * std::sin(phi) + v * std::cos(phi));
    }
    QCOMPARE(sums.count(), qint64(n));
    const Fit f = fitEllipse(sums);
    QVERIFY(f.ok);
    compareRelative(f.ellipse.centreX, cx, a, 1e-6, "centre X");
    compareRelative(f.ellipse.centreY, cy, a, 1e-6, "centre Y");
    compareRelative(f.ellipse.major, a, a, 1e-6, "major");
    compareRelative(f.ellipse.minor, b, a, 1e-6, "minor");
    QVERIFY(std::fabs(tiltDifference(f.ellipse.tiltDegrees, tilt)) < 1e-6 * 20);
}

void TestCalibrationAnalysis::sectorsRoundTheCentre()
{
    // One point in the middle of each listed sector, round a centre off the origin.
    const double cx = -3, cy = 8;
    std::vector<float> x, y;
    for (int sector : {0, 8, 9, 17, 18, 26, 27, 35}) {
        const double t = (sector * 10 + 5) * std::numbers::pi / 180;
        x.push_back(float(cx + 5 * std::cos(t)));
        y.push_back(float(cy + 5 * std::sin(t)));
    }
    // The centre itself and garbled readings belong to no sector.
    x.push_back(float(cx));
    y.push_back(float(cy));
    x.push_back(std::numeric_limits<float>::infinity());
    y.push_back(0);
    const std::uint64_t mask = coveredSectors(x.data(), y.data(), qsizetype(x.size()), cx, cy);
    QCOMPARE(mask, (1ull << 0) | (1ull << 8) | (1ull << 9) | (1ull << 17) | (1ull << 18) | (1ull << 26) |
                       (1ull << 27) | (1ull << 35));
    // Exactly on the axes: 0 and 180 degrees open their sectors, 90 and 270 too.
    const float ax[] = {float(cx + 1), float(cx), float(cx - 1), float(cx)};
    const float ay[] = {float(cy), float(cy + 1), float(cy), float(cy - 1)};
    QCOMPARE(coveredSectors(ax, ay, 4, cx, cy), (1ull << 0) | (1ull << 9) | (1ull << 18) | (1ull << 27));
}

QTEST_APPLESS_MAIN(TestCalibrationAnalysis)
#include "test_calibrationanalysis.moc"
