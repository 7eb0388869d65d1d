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
    Analysis analysis() const { return analyse(x.data(), y.data(), qsizetype(x.size())); }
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
    void sectorEdges_data();
    void sectorEdges();
    void garbledReadingsLeaveTheSums();
    void residualOfATiltedEllipse_data();
    void residualOfATiltedEllipse();
    void wildPointsLeftOut_data();
    void wildPointsLeftOut();
    void leftOutCounted();
    void offTheEllipseLeftOut_data();
    void offTheEllipseLeftOut();
    void soundPointsKept_data();
    void soundPointsKept();
    void unreadablePointsLeftOut_data();
    void unreadablePointsLeftOut();
    void coverageOfTheKeptPointsOnly();
    void runningScreenWhileCollecting();
    void runningAnalysisScreensAfreshAtStop();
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
    // The figures from the sums of the exact points; the screen leaves none of them out
    // and finds the same within a float's precision.
    const Analysis r = analyse(p.sums, Screen(), p.x.data(), p.y.data(), qsizetype(p.x.size()));
    QVERIFY(r.enoughData());
    const Analysis screened = p.analysis();
    QCOMPARE(screened.outliers, qint64(0));
    QCOMPARE(screened.points, qint64(n));
    QVERIFY(std::hypot(screened.fit.ellipse.centreX - cx, screened.fit.ellipse.centreY - cy) < 1e-4 * a);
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
    // The count is of the usable points: garbled ones are left out.
    qint64 usable = 0;
    for (qsizetype k = 0; k < xs.size(); ++k) usable += std::isfinite(float(xs[k])) && std::isfinite(float(ys[k]));
    QCOMPARE(r.points, usable);
    QVERIFY2(logText(r).startsWith(QStringLiteral("Calibration result: not enough data (%1 points").arg(usable)),
             qPrintable(logText(r)));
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

void TestCalibrationAnalysis::sectorEdges_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("sector");
    // Just past a boundary the table's cell still belongs to the sector before it: only
    // the comparison with the boundary puts the point right.
    QTest::newRow("10.05") << 10.05 << 1;
    QTest::newRow("9.95") << 9.95 << 0;
    QTest::newRow("40.02") << 40.02 << 4;
    QTest::newRow("190.05") << 190.05 << 19;
    QTest::newRow("349.97") << 349.97 << 34;
    QTest::newRow("350.03") << 350.03 << 35;
}

void TestCalibrationAnalysis::sectorEdges()
{
    QFETCH(double, angle);
    QFETCH(int, sector);
    const double cx = 2, cy = -1, t = angle * std::numbers::pi / 180;
    const float x = float(cx + 100 * std::cos(t)), y = float(cy + 100 * std::sin(t));
    QCOMPARE(coveredSectors(&x, &y, 1, cx, cy), std::uint64_t(1) << sector);
}

void TestCalibrationAnalysis::garbledReadingsLeaveTheSums()
{
    // Enough sound points for a fit, and garbled readings among them.
    const double inf = std::numeric_limits<double>::infinity();
    CalibrationSums sums;
    for (int k = 0; k < 40; ++k) {
        const double t = 2 * std::numbers::pi * k / 40;
        sums.add(7 + 3 * std::cos(t), -2 + 2 * std::sin(t));
        if (k == 11) sums.add(inf, 1);
        if (k == 23) sums.add(2, std::nan(""));
        if (k == 31) sums.add(-1e300, 5);
    }
    QCOMPARE(sums.count(), qint64(40));
    const Fit f = fitEllipse(sums);
    QVERIFY(f.ok);
    compareRelative(f.ellipse.centreX, 7, 3, 1e-9, "centre X");
    compareRelative(f.ellipse.centreY, -2, 3, 1e-9, "centre Y");
    compareRelative(f.ellipse.major, 3, 3, 1e-9, "major");
    compareRelative(f.ellipse.minor, 2, 3, 1e-9, "minor");
}

void TestCalibrationAnalysis::residualOfATiltedEllipse_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("tilt");
    QTest::newRow("ratio 0.5, tilted 30") << 0.5 << 30.0;
    QTest::newRow("ratio 0.6, tilted -45") << 0.6 << -45.0;
    QTest::newRow("ratio 0.8, tilted 60") << 0.8 << 60.0;
}

// Points alternately a little outside and inside the ellipse, along its normal: the
// residual is that distance, and the estimate must find it closely. A tilted ellipse
// needs every term of the gradient, the cross term included.
void TestCalibrationAnalysis::residualOfATiltedEllipse()
{
    QFETCH(double, ratio);
    QFETCH(double, tilt);
    const double a = 100, b = a * ratio, d = 0.2, phi = tilt * std::numbers::pi / 180;
    Points p;
    const int n = 720;
    for (int k = 0; k < n; ++k) {
        const double t = 2 * std::numbers::pi * (k + 0.5) / n;
        double u = a * std::cos(t), v = b * std::sin(t);
        // The outward normal in the ellipse's own axes.
        const double nu = std::cos(t) / a, nv = std::sin(t) / b, len = std::hypot(nu, nv);
        const double side = k % 2 ? d : -d;
        u += side * nu / len;
        v += side * nv / len;
        p.add(10 + u * std::cos(phi) - v * std::sin(phi), -20 + u * std::sin(phi) + v * std::cos(phi));
    }
    const Fit f = fitEllipse(p.sums);
    QVERIFY(f.ok);
    QVERIFY2(std::fabs(f.rmsDistance / d - 1) < 0.02, qPrintable(QString::number(f.rmsDistance / d, 'g', 6)));
}

void TestCalibrationAnalysis::wildPointsLeftOut_data()
{
    QTest::addColumn<int>("wildPer100");   // share of wild points
    QTest::addColumn<double>("wildReach"); // how far out they may lie, in gauss
    QTest::addColumn<int>("stillPoints");  // readings of a module held still first
    QTest::addColumn<double>("span");
    QTest::addColumn<bool>("good");
    QTest::newRow("none") << 0 << 0.0 << 0 << 360.0 << true;
    QTest::newRow("5 %, absurd") << 5 << 1e11 << 0 << 360.0 << true;
    QTest::newRow("5 %, within a few fields") << 5 << 1.0 << 0 << 360.0 << true;
    QTest::newRow("5 %, close round the circle") << 5 << 0.4 << 0 << 360.0 << true;
    QTest::newRow("2 %, absurd, on a half turn") << 2 << 1e11 << 0 << 180.0 << false;
    QTest::newRow("held still for half the run") << 0 << 0.0 << 600 << 360.0 << true;
    QTest::newRow("held still, then 5 % wild") << 5 << 1e6 << 600 << 360.0 << true;
}

// The simulated module's circle (hard iron 0.06, -0.04 gauss, Y at 0.85 of X, noise)
// with wild readings among its points: centre and ratio stay within 5 %.
void TestCalibrationAnalysis::wildPointsLeftOut()
{
    QFETCH(int, wildPer100);
    QFETCH(double, wildReach);
    QFETCH(int, stillPoints);
    QFETCH(double, span);
    QFETCH(bool, good);
    const double cx = 0.06, cy = -0.04, a = 0.22, b = 0.22 * 0.85;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_int_distribution<int> percent(0, 99);
    std::vector<float> x, y;
    int wild = 0;
    const int n = 1200;
    for (int k = 0; k < n; ++k) {
        const double t = k < stillPoints ? 0.3 : (span * (k - stillPoints) / (n - stillPoints)) * std::numbers::pi / 180;
        x.push_back(float(cx + a * std::cos(t) + 0.002 * unit(random)));
        y.push_back(float(cy + b * std::sin(t) + 0.002 * unit(random)));
        if (percent(random) < wildPer100) {
            ++wild;
            x.push_back(float(cx + wildReach * unit(random)));
            y.push_back(float(cy + wildReach * unit(random)));
        }
    }
    const Analysis r = analyse(x.data(), y.data(), qsizetype(x.size()));
    QVERIFY(r.enoughData());
    const Ellipse& e = r.fit.ellipse;
    const double offset = std::hypot(cx, cy);
    QVERIFY2(std::hypot(e.centreX - cx, e.centreY - cy) < 0.05 * offset,
             qPrintable(QStringLiteral("centre %1, %2").arg(e.centreX).arg(e.centreY)));
    QVERIFY2(std::fabs(r.ratio / 0.85 - 1) < 0.05, qPrintable(QString::number(r.ratio)));
    // Far wild points are all left out; a near one may fall on the circle and stay.
    if (wildReach > 10) QCOMPARE(r.outliers, qint64(wild));
    QVERIFY2(r.outliers <= wild, qPrintable(QString::number(r.outliers)));
    QCOMPARE(r.points + r.outliers, qint64(x.size()));
    QCOMPARE(r.verdict == Verdict::Good, good);
    if (span >= 360) QCOMPARE(r.sectors, kSectors);
    if (r.outliers > 0)
        QVERIFY2(resultText(r).endsWith(QStringLiteral("\n%1 outlier%2 left out").arg(r.outliers).arg(r.outliers > 1 ? "s" : "")),
                 qPrintable(resultText(r)));
    QVERIFY(noNumberGoneWrong(resultText(r)));
}

void TestCalibrationAnalysis::leftOutCounted()
{
    Analysis a;
    QCOMPARE(leftOutText(a), QString());
    a.outliers = 1;
    QCOMPARE(leftOutText(a), QStringLiteral("1 outlier left out"));
    a.unreadable = 3;
    QCOMPARE(leftOutText(a), QStringLiteral("1 outlier left out, 3 unreadable sentences ignored"));
    a.outliers = 0;
    a.unreadable = 1;
    QCOMPARE(leftOutText(a), QStringLiteral("1 unreadable sentence ignored"));
    a.points = 4;
    QCOMPARE(logText(a), QStringLiteral("Calibration result: not enough data (4 points, 1 unreadable sentence ignored)"));
    QCOMPARE(resultText(a), QStringLiteral("Not enough data: a calibration needs at least five points spread round a "
                                           "circle.\n1 unreadable sentence ignored"));
    // Stopped: the count alone; the coverage is said once, in the result.
    QCOMPARE(stoppedText(a), QStringLiteral("4 points collected"));
}

namespace {
// The simulated module's ellipse: hard iron 0.06, -0.04 gauss, X 0.22, Y 0.85 of it.
constexpr double kCx = 0.06, kCy = -0.04, kA = 0.22, kB = 0.22 * 0.85;

// n points round the module's ellipse, each axis with uniform noise of +-noise.
void moduleCircle(std::vector<float>& x, std::vector<float>& y, int n, double noise, std::mt19937& random)
{
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int k = 0; k < n; ++k) {
        const double t = 2 * std::numbers::pi * (k + 0.5) / n;
        x.push_back(float(kCx + kA * std::cos(t) + noise * unit(random)));
        y.push_back(float(kCy + kB * std::sin(t) + noise * unit(random)));
    }
}

void compareToTheModule(const Analysis& r)
{
    QVERIFY(r.enoughData());
    QVERIFY2(std::hypot(r.fit.ellipse.centreX - kCx, r.fit.ellipse.centreY - kCy) < 5e-4,
             qPrintable(QStringLiteral("centre %1, %2").arg(r.fit.ellipse.centreX).arg(r.fit.ellipse.centreY)));
    QVERIFY2(std::fabs(r.ratio / 0.85 - 1) < 0.005, qPrintable(QString::number(r.ratio)));
}
}  // namespace

void TestCalibrationAnalysis::offTheEllipseLeftOut_data()
{
    QTest::addColumn<double>("reach");  // of the cluster from the centre along X, in semi-axes
    QTest::addColumn<int>("size");
    // Round the median alone, points inside the circle are in the bulk: only the band
    // along the ellipse leaves them out.
    QTest::newRow("readings at the centre") << 0.0 << 50;
    QTest::newRow("readings half way out") << 0.5 << 50;
    // Close outside, a cluster pulls the first fit so far that one screen along it
    // keeps part of it; the second, along a fit without most of it, leaves it all out.
    QTest::newRow("6.5 % held at 1.2 semi-axes") << 1.2 << 65;
    QTest::newRow("6 % held at 1.3 semi-axes") << 1.3 << 60;
    QTest::newRow("4 % held at 1.4 semi-axes") << 1.4 << 40;
    QTest::newRow("2 % held at 2 semi-axes") << 2.0 << 20;
}

// 1000 readings round the module's ellipse and a cluster of readings off it (a module
// held still near iron, say): the cluster is left out whole, the ellipse found.
void TestCalibrationAnalysis::offTheEllipseLeftOut()
{
    QFETCH(double, reach);
    QFETCH(int, size);
    std::mt19937 random(1);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::vector<float> x, y;
    moduleCircle(x, y, 1000, 0.002, random);
    for (int k = 0; k < size; ++k) {
        x.push_back(float(kCx + reach * kA + 0.002 * unit(random)));
        y.push_back(float(kCy + 0.002 * unit(random)));
    }
    const Analysis r = analyse(x.data(), y.data(), qsizetype(x.size()));
    QCOMPARE(r.outliers, qint64(size));
    QCOMPARE(r.points, qint64(1000));
    compareToTheModule(r);
}

void TestCalibrationAnalysis::soundPointsKept_data()
{
    QTest::addColumn<double>("noise");  // gauss, Gaussian, on each axis
    QTest::addColumn<int>("offPoints"); // readings 5 % outside an exact ellipse
    // The band is five deviations wide: noise of 5 % of the field keeps every point...
    QTest::newRow("5 % noise") << 0.011 << 0;
    // ...and never narrower than a tenth of the ellipse, however clean the rest.
    QTest::newRow("a few readings 5 % off a clean ellipse") << 0.0 << 20;
}

// Nothing here lies off the bulk: no point is left out.
void TestCalibrationAnalysis::soundPointsKept()
{
    QFETCH(double, noise);
    QFETCH(int, offPoints);
    std::mt19937 random(4);
    std::normal_distribution<double> normal(0, noise > 0 ? noise : 1);
    std::vector<float> x, y;
    for (int k = 0; k < 1000; ++k) {
        const double t = 2 * std::numbers::pi * (k + 0.5) / 1000;
        const double reach = k % 50 == 0 && k / 50 < offPoints ? 1.05 : 1.0;
        x.push_back(float(kCx + reach * kA * std::cos(t) + (noise > 0 ? normal(random) : 0)));
        y.push_back(float(kCy + reach * kB * std::sin(t) + (noise > 0 ? normal(random) : 0)));
    }
    const Analysis r = analyse(x.data(), y.data(), qsizetype(x.size()));
    QCOMPARE(r.outliers, qint64(0));
    QCOMPARE(r.points, qint64(1000));
}

void TestCalibrationAnalysis::unreadablePointsLeftOut_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::newRow("not a number") << std::nan("") << std::nan("");
    QTest::newRow("X not a number") << std::nan("") << 0.1;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << -std::numeric_limits<double>::infinity();
    QTest::newRow("beyond any magnetometer") << 1e30 << -1e30;
}

// As many unreadable points as sound ones, one after each: the screen works out the
// bulk from the sound ones alone.
void TestCalibrationAnalysis::unreadablePointsLeftOut()
{
    QFETCH(double, x);
    QFETCH(double, y);
    std::mt19937 random(2);
    std::vector<float> sx, sy, px, py;
    moduleCircle(sx, sy, 1000, 0, random);
    for (size_t k = 0; k < sx.size(); ++k) {
        px.push_back(sx[k]);
        py.push_back(sy[k]);
        px.push_back(float(x));
        py.push_back(float(y));
    }
    const Analysis r = analyse(px.data(), py.data(), qsizetype(px.size()));
    QCOMPARE(r.points, qint64(1000));
    QCOMPARE(r.outliers, qint64(1000));
    QCOMPARE(r.sectors, kSectors);
    compareToTheModule(r);
}

// Half a turn of readings and far wild ones in the other half: the coverage is the
// half turn's 18 sectors (0 to 180 degrees round the centre), the wild ones count for none.
void TestCalibrationAnalysis::coverageOfTheKeptPointsOnly()
{
    std::vector<float> x, y;
    for (int k = 0; k < 500; ++k) {
        const double t = std::numbers::pi * (k + 0.5) / 500;
        x.push_back(float(kCx + kA * std::cos(t)));
        y.push_back(float(kCy + kB * std::sin(t)));
    }
    for (int k = 0; k < 12; ++k) {
        const double t = (185 + 15 * k) * std::numbers::pi / 180;
        x.push_back(float(kCx + 5 * std::cos(t)));
        y.push_back(float(kCy + 5 * std::sin(t)));
    }
    const Analysis r = analyse(x.data(), y.data(), qsizetype(x.size()));
    QCOMPARE(r.outliers, qint64(12));
    QCOMPARE(r.sectors, 18);
    QCOMPARE(r.verdict, Verdict::TooLittleCovered);
}

// Collecting, the running analysis leaves wild points out as they come (one in twenty
// here, up to 1e11 gauss out), not only once stopped.
void TestCalibrationAnalysis::runningScreenWhileCollecting()
{
    std::mt19937 random(9);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::vector<float> cx, cy, x, y;
    moduleCircle(cx, cy, 200, 0, random);
    for (size_t k = 0; k < cx.size(); ++k) {
        x.push_back(cx[k]);
        y.push_back(cy[k]);
        if (k % 20 == 10) {
            x.push_back(float(kCx + 1e11 * unit(random)));
            y.push_back(float(kCy + 1e11 * unit(random)));
        }
    }
    RunningAnalysis running;
    Analysis r;
    for (qsizetype n = 1; n <= qsizetype(x.size()); ++n) r = running.analyse(x.data(), y.data(), n, false);
    QCOMPARE(r.outliers, qint64(10));
    QCOMPARE(r.sectors, kSectors);
    compareToTheModule(r);
}

// The module held still for 108 readings, then turned for 26: the screen of the first
// readings knows only the still ones, and would leave the turn out. At Stop the screen
// is worked out afresh: the result is the analysis of all the points.
void TestCalibrationAnalysis::runningAnalysisScreensAfreshAtStop()
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::vector<float> x, y;
    for (int k = 0; k < 108; ++k) {
        x.push_back(float(kCx + kA * std::cos(0.3) + 0.002 * unit(random)));
        y.push_back(float(kCy + kB * std::sin(0.3) + 0.002 * unit(random)));
    }
    moduleCircle(x, y, 26, 0, random);
    RunningAnalysis running;
    for (qsizetype n = 1; n <= qsizetype(x.size()); ++n) running.feed(x.data(), y.data(), n);
    const Analysis r = running.analyse(x.data(), y.data(), qsizetype(x.size()), true);
    QCOMPARE(r.points, qint64(134));
    QCOMPARE(r.outliers, qint64(0));
    compareRelative(r.fit.ellipse.major, kA, kA, 0.002, "major");
    compareRelative(r.fit.ellipse.minor, kB, kA, 0.002, "minor");
    const Analysis fresh = analyse(x.data(), y.data(), qsizetype(x.size()));
    QCOMPARE(r.fit.ellipse.centreX, fresh.fit.ellipse.centreX);
    QCOMPARE(r.sectors, fresh.sectors);
}

QTEST_APPLESS_MAIN(TestCalibrationAnalysis)
#include "test_calibrationanalysis.moc"
