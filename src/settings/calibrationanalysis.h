#pragma once
// How good a calibration is, worked out from its X/Y points and kept free of widgets:
// the fitted ellipse, the hard- and soft-iron figures, the fit's residual, how much of
// the circle the points cover, the worst heading error of the uncorrected readings, a
// verdict, and the texts that say all this to the user.
//
// Turned through a full circle, the readings of an undisturbed magnetometer lie on a
// circle round the origin. Hard iron moves the centre; soft iron stretches the circle
// into an ellipse and may tilt it. The fit is the direct least-squares conic fit that
// can only yield an ellipse (Fitzgibbon, Pilu and Fisher, in the numerically stable
// form of Halir and Flusser), solved from running sums, so a new point costs constant
// time whatever the number of points before it.
//
// A few wild readings (a garbled number that is still a number) must not spoil the
// result: the points far outside the bulk of the others are screened out of the fit,
// the coverage and the graph's scale, and counted.
#include <QString>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <limits>

namespace calanalysis {

inline constexpr int kSectors = 36;  // of 10 degrees each, round the fitted centre
inline constexpr int kMinPoints = 5;
// Beyond this a reading is no magnetometer's: a garbled number.
inline constexpr double kLargestReading = 1e18;

// The sums of the monomials x^i y^j (i + j <= 4) that the conic fit needs. They are
// taken about the first point so that large readings far from the origin lose no
// precision in the fourth powers.
class CalibrationSums {
public:
    void add(double x, double y);
    void clear() { *this = CalibrationSums(); }
    qint64 count() const { return mCount; }
    double referenceX() const { return mRefX; }
    double referenceY() const { return mRefY; }
    // Sum of u^i v^j over the points, u and v measured from the reference point.
    double sum(int i, int j) const { return mSums[index(i, j)]; }

    static constexpr int index(int i, int j) { return (i + j) * (i + j + 1) / 2 + j; }

private:
    qint64 mCount = 0;
    double mRefX = 0, mRefY = 0;
    std::array<double, 15> mSums{};
};

struct Ellipse {
    double centreX = 0, centreY = 0;
    double major = 0, minor = 0;  // semi-axes, major >= minor > 0
    double tiltDegrees = 0;       // of the major axis from the X axis, in (-90, 90]
};

struct Fit {
    bool ok = false;  // false: not enough data for an ellipse
    Ellipse ellipse;
    double rmsDistance = 0;  // of the points from the ellipse, first-order estimate
};

// The fitted ellipse, or !ok for fewer than five points, points that are all equal or
// lie on a line, or a conic that is no real ellipse.
Fit fitEllipse(const CalibrationSums& sums);

// Which points belong to the bulk. A point's distance from a centre is measured on an
// ellipse's scale (1 on the ellipse); the point is kept when that lies in [low, high].
// Inactive, it keeps every reading that is a number within kLargestReading.
struct Screen {
    bool active = false;
    double centreX = 0, centreY = 0;
    double cosTilt = 1, sinTilt = 0;
    double major = 1, minor = 1;
    double low = 0, high = std::numeric_limits<double>::infinity();

    bool keeps(double x, double y) const;
};

// Screening limits. The first screen, round the points' median, only drops points
// several times farther out than nine in ten of them lie; the ones after it, along a
// fitted ellipse, drop points whose distance from it is beyond kOutlierDeviations
// (median absolute deviations, scaled to a standard deviation) and beyond a tenth of
// the ellipse's size.
inline constexpr double kFarOutFactor = 3;
inline constexpr double kOutlierDeviations = 5;
inline constexpr double kLeastBand = 0.1;
// Medians are taken over at most this many points, spread over the whole run.
inline constexpr qsizetype kScreenSample = 4096;

Screen screenRoundMedian(const float* x, const float* y, qsizetype n);
Screen screenAlong(const Ellipse& e, const float* x, const float* y, qsizetype n);
// Round the median, then twice along the ellipse fitted to what the last screen kept;
// inactive below kMinPoints.
Screen screenPoints(const float* x, const float* y, qsizetype n);
// The sums of the points the screen keeps.
CalibrationSums keptSums(const Screen& screen, const float* x, const float* y, qsizetype n);

// Bit k set: some point lies at an angle of [10k, 10k + 10) degrees round (cx, cy).
// Stops reading as soon as every sector holds a point. Points the screen drops count
// for no sector.
std::uint64_t coveredSectors(const float* x, const float* y, qsizetype n, double cx, double cy,
                             const Screen& screen = Screen());
int sectorCount(std::uint64_t sectors);

// The largest heading error, in degrees, of readings that lie on the ellipse and are
// taken as they are: the heading measured round the origin against the heading the
// reading has once the ellipse is mapped back onto a circle round the origin.
double worstHeadingError(const Ellipse& e);

enum class Verdict { NotEnoughData, TooLittleCovered, StrongDisturbance, Good };

// Limits of a good calibration.
inline constexpr int kGoodSectors = 33;              // 330 degrees
inline constexpr double kStrongOffsetShare = 0.5;    // hard iron against the radius
inline constexpr double kStrongSoftIronRatio = 0.7;  // minor / major below this
inline constexpr double kStrongResidualShare = 0.05;
// Closer to a circle than this, the ellipse's tilt is not shown.
inline constexpr double kRoundRatio = 0.995;

struct Analysis {
    qint64 points = 0;        // usable: collected and kept by the screen
    qint64 outliers = 0;      // collected, but far outside the bulk
    qint64 unreadable = 0;    // sentences whose X or Y was no finite number: no point
    Fit fit;
    double radius = 0;        // mean of the semi-axes: the field as the module sees it
    double offset = 0;        // distance of the centre from the origin (hard iron)
    double offsetShare = 0;   // offset / radius
    double ratio = 0;         // minor / major (soft iron); 1 without
    double residualShare = 0; // rms distance / radius
    int sectors = 0;          // of kSectors holding a point
    double worstErrorDegrees = 0;
    Verdict verdict = Verdict::NotEnoughData;

    bool enoughData() const { return fit.ok; }
    int coverageDegrees() const { return sectors * (360 / kSectors); }
};

// Everything above for the first n points, of which `screen` keeps those whose sums are
// `sums`. The worst heading error is the dearest part; without `headingError` it is
// left at 0.
Analysis analyse(const CalibrationSums& sums, const Screen& screen, const float* x, const float* y,
                 qsizetype n, bool headingError = true);
// The same from the points alone: screened, summed, analysed.
Analysis analyse(const float* x, const float* y, qsizetype n, bool headingError = true);
Verdict verdictOf(const Analysis& a);

// The analysis of a growing point store at constant cost a point on average: each new
// point is screened as it comes and summed if kept; the screen is worked out afresh
// from all points (and the sums with it) whenever the store has grown by a quarter,
// and before every full analysis.
class RunningAnalysis {
public:
    void clear() { *this = RunningAnalysis(); }
    // The store holds n points now, the first ones as seen before.
    void feed(const float* x, const float* y, qsizetype n);
    Analysis analyse(const float* x, const float* y, qsizetype n, bool full);
    const Screen& screen() const { return mScreen; }

private:
    void rescreen(const float* x, const float* y, qsizetype n);

    CalibrationSums mSums;
    Screen mScreen;
    qsizetype mFed = 0;
    qsizetype mScreenedAt = 0;
};

// Texts. Every number shown is finite: without a fit no figure is written.
QString verdictText(Verdict v);
// Two lines while the points come in: the count, then what to do.
QString guidanceText(const Analysis& a);
// The count, once the calibration is stopped (the coverage is in the result).
QString stoppedText(const Analysis& a);
// "2 outliers left out, 3 unreadable sentences ignored"; empty when nothing was.
QString leftOutText(const Analysis& a);
// The verdict and every figure, one per line.
QString resultText(const Analysis& a);
// One line for the system log.
QString logText(const Analysis& a);
// A reading with as many decimals as the field's size calls for.
QString formatReading(double value, double radius);

}  // namespace calanalysis
