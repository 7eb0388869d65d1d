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
#include <QString>
#include <QtGlobal>

#include <array>
#include <cstdint>

namespace calanalysis {

inline constexpr int kSectors = 36;  // of 10 degrees each, round the fitted centre
inline constexpr int kMinPoints = 5;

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

// Bit k set: some point lies at an angle of [10k, 10k + 10) degrees round (cx, cy).
// Stops reading as soon as every sector holds a point.
std::uint64_t coveredSectors(const float* x, const float* y, qsizetype n, double cx, double cy);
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
    qint64 points = 0;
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

// Everything above for the first n points, whose sums are `sums`. The worst heading
// error is the dearest part; without `headingError` it is left at 0.
Analysis analyse(const CalibrationSums& sums, const float* x, const float* y, qsizetype n,
                 bool headingError = true);
Verdict verdictOf(const Analysis& a);

// Texts. Every number shown is finite: without a fit no figure is written.
QString verdictText(Verdict v);
// Two lines while the points come in: the count, then what to do.
QString guidanceText(const Analysis& a);
// The count and the coverage, once the calibration is stopped.
QString stoppedText(const Analysis& a);
// The verdict and every figure, one per line.
QString resultText(const Analysis& a);
// One line for the system log.
QString logText(const Analysis& a);
// A reading with as many decimals as the field's size calls for.
QString formatReading(double value, double radius);

}  // namespace calanalysis
