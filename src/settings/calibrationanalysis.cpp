#include "calibrationanalysis.h"

#include <QStringList>
#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

namespace calanalysis {

namespace {
using Mat3 = std::array<std::array<double, 3>, 3>;
using Vec3 = std::array<double, 3>;

Mat3 multiply(const Mat3& a, const Mat3& b)
{
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
}

double determinant(const Mat3& m)
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double norm(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The real roots of the characteristic polynomial of m. The matrix of the fit has real
// eigenvalues; rounding may nudge a pair apart into the complex plane, which the
// clamped cosine form absorbs.
std::vector<double> realEigenvalues(const Mat3& m)
{
    const double tr = m[0][0] + m[1][1] + m[2][2];
    const double c1 = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) + (m[0][0] * m[2][2] - m[0][2] * m[2][0]) +
                      (m[1][1] * m[2][2] - m[1][2] * m[2][1]);
    const double det = determinant(m);
    // lambda = t + tr/3 turns l^3 - tr l^2 + c1 l - det into t^3 + p t + q.
    const double p = c1 - tr * tr / 3;
    const double q = -2 * tr * tr * tr / 27 + tr * c1 / 3 - det;
    const double shift = tr / 3;
    if (p < 0) {
        const double r = 2 * std::sqrt(-p / 3);
        const double arg = std::clamp(3 * q / (p * r), -1.0, 1.0);
        const double phi = std::acos(arg) / 3;
        std::vector<double> roots;
        for (int k = 0; k < 3; ++k) roots.push_back(shift + r * std::cos(phi - 2 * std::numbers::pi * k / 3));
        return roots;
    }
    const double d = std::sqrt(q * q / 4 + p * p * p / 27);
    return {shift + std::cbrt(-q / 2 + d) + std::cbrt(-q / 2 - d)};
}

// The eigenvector of m for the eigenvalue lambda: the longest cross product of two rows
// of m - lambda I, which is orthogonal to all three.
Vec3 eigenvector(const Mat3& m, double lambda)
{
    Vec3 rows[3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) rows[i][j] = m[i][j] - (i == j ? lambda : 0);
    Vec3 best{};
    double bestNorm = 0;
    for (const auto& [a, b] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 2}}) {
        const Vec3 c = cross(rows[a], rows[b]);
        const double n = norm(c);
        if (n > bestNorm) {
            bestNorm = n;
            best = c;
        }
    }
    if (bestNorm > 0)
        for (double& v : best) v /= bestNorm;
    return best;
}

double binomial(int n, int k)
{
    double r = 1;
    for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
    return r;
}

// Mean of u^i v^j about the points' mean, scaled by 1 / scale^(i+j): the fit then
// works on numbers of order one whatever the readings' unit and offset.
struct Moments {
    double m[5][5]{};  // m[i][j], i + j <= 4
    double operator()(int i, int j) const { return m[i][j]; }
};

Moments normalisedMoments(const CalibrationSums& s, double& meanU, double& meanV, double& scale)
{
    const double n = double(s.count());
    double raw[5][5]{};
    for (int d = 0; d <= 4; ++d)
        for (int j = 0; j <= d; ++j) raw[d - j][j] = s.sum(d - j, j) / n;
    meanU = raw[1][0];
    meanV = raw[0][1];
    double central[5][5]{};
    for (int d = 0; d <= 4; ++d) {
        for (int j = 0; j <= d; ++j) {
            const int i = d - j;
            double c = 0;
            for (int k = 0; k <= i; ++k)
                for (int l = 0; l <= j; ++l)
                    c += binomial(i, k) * binomial(j, l) * raw[k][l] * std::pow(-meanU, i - k) *
                         std::pow(-meanV, j - l);
            central[i][j] = c;
        }
    }
    central[1][0] = central[0][1] = 0;  // exactly, by construction
    scale = std::sqrt(central[2][0] + central[0][2]);
    Moments out;
    if (!(scale > 0) || !std::isfinite(scale)) return out;
    for (int d = 0; d <= 4; ++d)
        for (int j = 0; j <= d; ++j) out.m[d - j][j] = central[d - j][j] / std::pow(scale, d);
    return out;
}

// Exponents of the conic's monomials: x^2, xy, y^2 (quadratic part), then x, y, 1.
constexpr int kExpI[6] = {2, 1, 0, 1, 0, 0};
constexpr int kExpJ[6] = {0, 1, 2, 0, 1, 0};

double wrapRadians(double a)
{
    a = std::remainder(a, 2 * std::numbers::pi);
    return a;
}

// Fixed decimals, and no minus sign on a value that shows as zero.
QString fixed(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    if (text.startsWith(QLatin1Char('-')) && QStringView(text).mid(1).toDouble() == 0) text.remove(0, 1);
    return text;
}

QString degrees(double value, int decimals = 1) { return fixed(value, decimals) + QChar(0x00B0); }

QString percent(double share) { return QString::number(share * 100, 'f', 1) + QLatin1Char('%'); }

QString pointsText(qint64 n)
{
    return n == 1 ? QStringLiteral("1 point collected") : QStringLiteral("%1 points collected").arg(n);
}

QString coverageText(const Analysis& a)
{
    return QStringLiteral("%1 of 360%2 covered").arg(degrees(a.coverageDegrees(), 0)).arg(QChar(0x00B0));
}
}  // namespace

void CalibrationSums::add(double x, double y)
{
    // A garbled reading is left out: its fourth power (1e72 and beyond, infinity or
    // NaN) would leave nothing of the sound points in the sums.
    if (!(std::fabs(x) <= kLargestReading) || !(std::fabs(y) <= kLargestReading)) return;
    if (mCount == 0) {
        mRefX = x;
        mRefY = y;
    }
    ++mCount;
    const double u = x - mRefX, v = y - mRefY;
    const double u2 = u * u, v2 = v * v;
    mSums[index(0, 0)] += 1;
    mSums[index(1, 0)] += u;
    mSums[index(0, 1)] += v;
    mSums[index(2, 0)] += u2;
    mSums[index(1, 1)] += u * v;
    mSums[index(0, 2)] += v2;
    mSums[index(3, 0)] += u2 * u;
    mSums[index(2, 1)] += u2 * v;
    mSums[index(1, 2)] += u * v2;
    mSums[index(0, 3)] += v2 * v;
    mSums[index(4, 0)] += u2 * u2;
    mSums[index(3, 1)] += u2 * u * v;
    mSums[index(2, 2)] += u2 * v2;
    mSums[index(1, 3)] += u * v2 * v;
    mSums[index(0, 4)] += v2 * v2;
}

Fit fitEllipse(const CalibrationSums& sums)
{
    Fit out;
    if (sums.count() < kMinPoints) return out;
    double meanU = 0, meanV = 0, scale = 0;
    const Moments N = normalisedMoments(sums, meanU, meanV, scale);
    if (!(scale > 0) || !std::isfinite(scale)) return out;  // all points equal
    // Spread across the points' main direction: none when they lie on a line.
    if (N(2, 0) * N(0, 2) - N(1, 1) * N(1, 1) < 1e-10) return out;

    // The scatter matrix in blocks: quadratic by quadratic, quadratic by linear, linear
    // by linear.
    Mat3 s1{}, s2{}, s3{};
    for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
            s1[a][b] = N(kExpI[a] + kExpI[b], kExpJ[a] + kExpJ[b]);
            s2[a][b] = N(kExpI[a] + kExpI[3 + b], kExpJ[a] + kExpJ[3 + b]);
            s3[a][b] = N(kExpI[3 + a] + kExpI[3 + b], kExpJ[3 + a] + kExpJ[3 + b]);
        }
    }
    // The linear part follows from the quadratic one: t = -s3^-1 s2^T. About the mean,
    // s3's determinant is the spread checked above, so it is no smaller than 1e-10.
    const double det3 = determinant(s3);
    Mat3 inv3{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
            inv3[i][j] = (s3[i1][j1] * s3[i2][j2] - s3[i1][j2] * s3[i2][j1]) / det3;
        }
    Mat3 s2t{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s2t[i][j] = s2[j][i];
    Mat3 t = multiply(inv3, s2t);
    for (auto& row : t)
        for (double& v : row) v = -v;
    Mat3 m = multiply(s2, t);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] += s1[i][j];
    // Premultiplied by the inverse of the constraint 4ac - b^2 = 1.
    Mat3 c{};
    for (int j = 0; j < 3; ++j) {
        c[0][j] = m[2][j] / 2;
        c[1][j] = -m[1][j];
        c[2][j] = m[0][j] / 2;
    }
    // Of the eigenvectors, the ellipse is the one with 4ac - b^2 > 0.
    Vec3 q{};
    double bestCondition = 0;
    for (double lambda : realEigenvalues(c)) {
        const Vec3 v = eigenvector(c, lambda);
        const double condition = 4 * v[0] * v[2] - v[1] * v[1];
        if (condition > bestCondition) {
            bestCondition = condition;
            q = v;
        }
    }
    if (!(bestCondition > 1e-12)) return out;
    double A = q[0], B = q[1], C = q[2];
    double D = t[0][0] * A + t[0][1] * B + t[0][2] * C;
    double E = t[1][0] * A + t[1][1] * B + t[1][2] * C;
    double F = t[2][0] * A + t[2][1] * B + t[2][2] * C;
    if (A + C < 0) {
        A = -A, B = -B, C = -C, D = -D, E = -E, F = -F;
    }

    // Sampson's first-order distance, summed over the points from the same moments:
    // mean of the squared conic against the mean of its squared gradient.
    const double coef[6] = {A, B, C, D, E, F};
    double meanQ2 = 0;
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b) meanQ2 += coef[a] * coef[b] * N(kExpI[a] + kExpI[b], kExpJ[a] + kExpJ[b]);
    auto meanSquare = [&](double alpha, double beta, double gamma) {
        return alpha * alpha * N(2, 0) + 2 * alpha * beta * N(1, 1) + beta * beta * N(0, 2) + gamma * gamma;
    };
    const double meanGrad2 = meanSquare(2 * A, B, D) + meanSquare(B, 2 * C, E);

    const double disc = 4 * A * C - B * B;
    if (!(disc > 0)) return out;
    const double x0 = (B * E - 2 * C * D) / disc;
    const double y0 = (B * D - 2 * A * E) / disc;
    const double f0 = F + (D * x0 + E * y0) / 2;
    const double r = std::hypot(A - C, B);
    const double small = (A + C - r) / 2, large = (A + C + r) / 2;
    if (!(small > 0) || !(f0 < 0)) return out;

    Ellipse e;
    e.centreX = x0 * scale + meanU + sums.referenceX();
    e.centreY = y0 * scale + meanV + sums.referenceY();
    e.major = std::sqrt(-f0 / small) * scale;
    e.minor = std::sqrt(-f0 / large) * scale;
    // The larger eigenvalue's direction is the minor axis; the major is square to it.
    double tilt = (0.5 * std::atan2(B, A - C) + std::numbers::pi / 2) * 180 / std::numbers::pi;
    if (tilt > 90) tilt -= 180;
    if (tilt <= -90) tilt += 180;
    e.tiltDegrees = tilt;
    const double rms = meanGrad2 > 0 ? std::sqrt(std::max(0.0, meanQ2) / meanGrad2) * scale : 0;
    for (double v : {e.centreX, e.centreY, e.major, e.minor, e.tiltDegrees, rms})
        if (!std::isfinite(v)) return out;
    if (!(e.minor > 0)) return out;
    out.ok = true;
    out.ellipse = e;
    out.rmsDistance = rms;
    return out;
}

bool Screen::keeps(double x, double y) const
{
    if (!(std::fabs(x) <= kLargestReading) || !(std::fabs(y) <= kLargestReading)) return false;
    if (!active) return true;
    const double dx = x - centreX, dy = y - centreY;
    const double u = (dx * cosTilt + dy * sinTilt) / major;
    const double v = (dy * cosTilt - dx * sinTilt) / minor;
    const double distance = std::sqrt(u * u + v * v);
    return distance >= low && distance <= high;
}

namespace {
// Every step-th point, so that at most about kScreenSample are looked at.
qsizetype sampleStep(qsizetype n) { return std::max<qsizetype>(1, n / kScreenSample); }

// The value below which the given share of the values lies; reorders them.
double quantile(std::vector<double>& values, double share)
{
    if (values.empty()) return 0;
    const auto at = values.begin() + qsizetype(share * double(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

// The distances of the sampled readings from the screen's centre, on its scale.
std::vector<double> sampledDistances(const Screen& scale, const float* x, const float* y, qsizetype n)
{
    Screen all = scale;
    all.low = -std::numeric_limits<double>::infinity();
    all.high = std::numeric_limits<double>::infinity();
    std::vector<double> distances;
    const qsizetype step = sampleStep(n);
    distances.reserve(size_t(n / step + 1));
    for (qsizetype k = 0; k < n; k += step) {
        if (!all.keeps(x[k], y[k])) continue;
        const double dx = x[k] - scale.centreX, dy = y[k] - scale.centreY;
        const double u = (dx * scale.cosTilt + dy * scale.sinTilt) / scale.major;
        const double v = (dy * scale.cosTilt - dx * scale.sinTilt) / scale.minor;
        distances.push_back(std::sqrt(u * u + v * v));
    }
    return distances;
}
}  // namespace

Screen screenRoundMedian(const float* x, const float* y, qsizetype n)
{
    Screen s;
    if (n < kMinPoints) return s;
    std::vector<double> xs, ys;
    const qsizetype step = sampleStep(n);
    for (qsizetype k = 0; k < n; k += step) {
        if (!s.keeps(x[k], y[k])) continue;
        xs.push_back(x[k]);
        ys.push_back(y[k]);
    }
    if (xs.empty()) return s;
    s.centreX = quantile(xs, 0.5);
    s.centreY = quantile(ys, 0.5);
    std::vector<double> distances = sampledDistances(s, x, y, n);
    // Nine in ten points lie within this of the median; a point several times
    // farther out is no reading of this field.
    const double bulk = quantile(distances, 0.9);
    s.active = true;
    s.low = 0;
    s.high = kFarOutFactor * bulk;
    return s;
}

Screen screenAlong(const Ellipse& e, const float* x, const float* y, qsizetype n)
{
    Screen s;
    s.centreX = e.centreX;
    s.centreY = e.centreY;
    const double phi = e.tiltDegrees * std::numbers::pi / 180;
    s.cosTilt = std::cos(phi);
    s.sinTilt = std::sin(phi);
    s.major = e.major;
    s.minor = e.minor;
    if (!(e.minor > 0)) return Screen();
    std::vector<double> distances = sampledDistances(s, x, y, n);
    if (distances.empty()) return Screen();
    const double median = quantile(distances, 0.5);
    for (double& d : distances) d = std::fabs(d - median);
    // 1.4826 median absolute deviations make one standard deviation of normal noise.
    const double deviation = 1.4826 * quantile(distances, 0.5);
    const double band = std::max(kOutlierDeviations * deviation, kLeastBand);
    s.active = true;
    s.low = median - band;
    s.high = median + band;
    return s;
}

CalibrationSums keptSums(const Screen& screen, const float* x, const float* y, qsizetype n)
{
    CalibrationSums sums;
    for (qsizetype k = 0; k < n; ++k)
        if (screen.keeps(x[k], y[k])) sums.add(x[k], y[k]);
    return sums;
}

Screen screenPoints(const float* x, const float* y, qsizetype n)
{
    if (n < kMinPoints) return Screen();
    // Worked out on at most kScreenSample points spread over the run: a screen needs
    // the shape of the bulk, not every point of it, and a million points then cost one
    // pass (the sums of what it keeps) instead of one per round.
    std::vector<float> xs, ys;
    const qsizetype step = sampleStep(n);
    xs.reserve(size_t(n / step + 1));
    ys.reserve(size_t(n / step + 1));
    for (qsizetype k = 0; k < n; k += step) {
        xs.push_back(x[k]);
        ys.push_back(y[k]);
    }
    const qsizetype m = qsizetype(xs.size());
    Screen screen = screenRoundMedian(xs.data(), ys.data(), m);
    if (!screen.active) return screen;
    // A wild point that passed the first screen moves the first fit; the second round
    // along a fit without it settles.
    // A failed fit leaves its ellipse without size, which screenAlong refuses.
    for (int round = 0; round < 2; ++round) {
        const Fit fit = fitEllipse(keptSums(screen, xs.data(), ys.data(), m));
        const Screen along = screenAlong(fit.ellipse, xs.data(), ys.data(), m);
        if (!along.active) break;
        screen = along;
    }
    return screen;
}

namespace {
// Sectors are found without an arc tangent, which would dominate a pass over a million
// points: the direction is folded into the upper half plane, where the pseudo-angle
// 1 - dx / (|dx| + dy) grows from 0 to 2 with the angle; a table over that range gives
// the sector, and one comparison with the next boundary settles the cells a boundary
// crosses.
struct SectorTable {
    static constexpr int kCells = 512;
    double boundary[kSectors / 2 + 1];
    int sectorOfCell[kCells];

    SectorTable()
    {
        for (int k = 0; k <= kSectors / 2; ++k) {
            const double a = k * 10 * std::numbers::pi / 180;
            const double c = std::cos(a), s = std::sin(a);
            boundary[k] = 1 - c / (std::fabs(c) + s);
        }
        boundary[0] = 0;
        boundary[kSectors / 2] = 2;
        for (int i = 0; i < kCells; ++i) {
            const double start = 2.0 * i / kCells;
            int k = 0;
            while (k + 1 < kSectors / 2 && boundary[k + 1] <= start) ++k;
            sectorOfCell[i] = k;
        }
    }
};
}  // namespace

std::uint64_t coveredSectors(const float* x, const float* y, qsizetype n, double cx, double cy,
                             const Screen& screen)
{
    static const SectorTable table;
    constexpr std::uint64_t all = (std::uint64_t(1) << kSectors) - 1;
    std::uint64_t mask = 0;
    for (qsizetype k = 0; k < n; ++k) {
        if (screen.active && !screen.keeps(x[k], y[k])) continue;
        double dx = double(x[k]) - cx, dy = double(y[k]) - cy;
        int base = 0;
        if (dy < 0 || (dy == 0 && dx < 0)) {
            dx = -dx;
            dy = -dy;
            base = kSectors / 2;
        }
        const double d = std::fabs(dx) + dy;
        if (!(d > 0) || !std::isfinite(d)) continue;  // the centre itself, or a garbled point
        const double p = 1 - dx / d;
        int s = table.sectorOfCell[std::min(int(p * (SectorTable::kCells / 2)), SectorTable::kCells - 1)];
        while (s + 1 < kSectors / 2 && p >= table.boundary[s + 1]) ++s;
        mask |= std::uint64_t(1) << (base + s);
        if ((k & 255) == 255 && mask == all) break;
    }
    return mask;
}

int sectorCount(std::uint64_t sectors) { return std::popcount(sectors); }

double worstHeadingError(const Ellipse& e)
{
    const double phi = e.tiltDegrees * std::numbers::pi / 180;
    const double cp = std::cos(phi), sp = std::sin(phi);
    // The reading at true heading theta: the unit direction, stretched along the axes
    // (major along the tilt), moved by the centre. Its error is its angle round the
    // origin against theta.
    auto error = [&](double theta) {
        const double c = std::cos(theta), s = std::sin(theta);
        const double along = e.major * (cp * c + sp * s);
        const double across = e.minor * (-sp * c + cp * s);
        const double mx = e.centreX + cp * along - sp * across;
        const double my = e.centreY + sp * along + cp * across;
        return std::fabs(wrapRadians(std::atan2(my, mx) - theta));
    };
    // A coarse pass, then the highest bumps refined by golden-section search.
    constexpr int kSamples = 720;
    constexpr double step = 2 * std::numbers::pi / kSamples;
    std::array<double, kSamples> f{};
    for (int i = 0; i < kSamples; ++i) f[size_t(i)] = error(i * step);
    std::vector<int> peaks;
    for (int i = 0; i < kSamples; ++i) {
        const double here = f[size_t(i)];
        if (here >= f[size_t((i + kSamples - 1) % kSamples)] && here > f[size_t((i + 1) % kSamples)])
            peaks.push_back(i);
    }
    std::sort(peaks.begin(), peaks.end(), [&](int a, int b) { return f[size_t(a)] > f[size_t(b)]; });
    double worst = *std::max_element(f.begin(), f.end());
    constexpr double golden = 0.6180339887498949;
    for (size_t p = 0; p < std::min<size_t>(peaks.size(), 4); ++p) {
        double lo = peaks[p] * step - step, hi = peaks[p] * step + step;
        double a = hi - golden * (hi - lo), b = lo + golden * (hi - lo);
        double fa = error(a), fb = error(b);
        for (int it = 0; it < 60; ++it) {
            if (fa < fb) {
                lo = a;
                a = b;
                fa = fb;
                b = lo + golden * (hi - lo);
                fb = error(b);
            } else {
                hi = b;
                b = a;
                fb = fa;
                a = hi - golden * (hi - lo);
                fa = error(a);
            }
        }
        worst = std::max({worst, fa, fb});
    }
    return worst * 180 / std::numbers::pi;
}

Verdict verdictOf(const Analysis& a)
{
    if (!a.fit.ok) return Verdict::NotEnoughData;
    if (a.sectors < kGoodSectors) return Verdict::TooLittleCovered;
    if (a.offsetShare > kStrongOffsetShare || a.ratio < kStrongSoftIronRatio ||
        a.residualShare > kStrongResidualShare)
        return Verdict::StrongDisturbance;
    return Verdict::Good;
}

Analysis analyse(const CalibrationSums& sums, const Screen& screen, const float* x, const float* y,
                 qsizetype n, bool headingError)
{
    Analysis a;
    a.points = sums.count();
    a.outliers = n - sums.count();
    a.fit = fitEllipse(sums);
    if (a.fit.ok) {
        const Ellipse& e = a.fit.ellipse;
        a.radius = (e.major + e.minor) / 2;
        a.offset = std::hypot(e.centreX, e.centreY);
        a.offsetShare = a.offset / a.radius;
        a.ratio = e.minor / e.major;
        a.residualShare = a.fit.rmsDistance / a.radius;
        a.sectors = sectorCount(coveredSectors(x, y, n, e.centreX, e.centreY, screen));
        // Every figure is finite: fitEllipse gives finite figures only, with both axes
        // above 0, and the readings' precision keeps the centre within some 1e16 radii.
        if (headingError) a.worstErrorDegrees = worstHeadingError(e);
    }
    a.verdict = verdictOf(a);
    return a;
}

Analysis analyse(const float* x, const float* y, qsizetype n, bool headingError)
{
    const Screen screen = screenPoints(x, y, n);
    return analyse(keptSums(screen, x, y, n), screen, x, y, n, headingError);
}

void RunningAnalysis::feed(const float* x, const float* y, qsizetype n)
{
    if (n < mFed) clear();
    for (; mFed < n; ++mFed)
        if (mScreen.keeps(x[mFed], y[mFed])) mSums.add(x[mFed], y[mFed]);
    if (n >= kMinPoints && n >= mScreenedAt + mScreenedAt / 4 + 1) rescreen(x, y, n);
}

Analysis RunningAnalysis::analyse(const float* x, const float* y, qsizetype n, bool full)
{
    feed(x, y, n);
    if (full && mScreenedAt != n) rescreen(x, y, n);
    return calanalysis::analyse(mSums, mScreen, x, y, n, full);
}

void RunningAnalysis::rescreen(const float* x, const float* y, qsizetype n)
{
    mScreen = screenPoints(x, y, n);
    mSums = keptSums(mScreen, x, y, n);
    mScreenedAt = n;
}

QString formatReading(double value, double radius)
{
    int decimals = 3;
    if (radius > 0 && std::isfinite(radius)) decimals = std::clamp(3 - int(std::floor(std::log10(radius))), 0, 6);
    return fixed(value, decimals);
}

QString verdictText(Verdict v)
{
    switch (v) {
    case Verdict::NotEnoughData: return QStringLiteral("not enough data");
    case Verdict::TooLittleCovered: return QStringLiteral("too little of the circle covered");
    case Verdict::StrongDisturbance: return QStringLiteral("strong disturbance near the module");
    case Verdict::Good: return QStringLiteral("good calibration");
    }
    return {};
}

QString guidanceText(const Analysis& a)
{
    if (a.points == 0) return QStringLiteral("No points yet\nTurn the module slowly through a full circle, held level");
    const QString next = a.sectors == kSectors ? QStringLiteral("Full turn collected: press Stop")
                                               : QStringLiteral("Keep turning slowly: ") + coverageText(a);
    return pointsText(a.points) + QLatin1Char('\n') + next;
}

QString stoppedText(const Analysis& a) { return pointsText(a.points); }

QString leftOutText(const Analysis& a)
{
    QStringList parts;
    if (a.outliers == 1) parts << QStringLiteral("1 outlier left out");
    if (a.outliers > 1) parts << QStringLiteral("%1 outliers left out").arg(a.outliers);
    if (a.unreadable == 1) parts << QStringLiteral("1 unreadable sentence ignored");
    if (a.unreadable > 1) parts << QStringLiteral("%1 unreadable sentences ignored").arg(a.unreadable);
    return parts.join(QStringLiteral(", "));
}

QString resultText(const Analysis& a)
{
    const QString leftOut = leftOutText(a);
    if (!a.fit.ok) {
        const QString text =
            QStringLiteral("Not enough data: a calibration needs at least five points spread round a circle.");
        return leftOut.isEmpty() ? text : text + QLatin1Char('\n') + leftOut;
    }
    QString verdict;
    switch (a.verdict) {
    case Verdict::Good: verdict = QStringLiteral("Good calibration."); break;
    case Verdict::TooLittleCovered:
        verdict = QStringLiteral("Too little of the circle covered: turn the module through a full circle and "
                                 "calibrate again.");
        break;
    case Verdict::StrongDisturbance:
        verdict = QStringLiteral("Strong disturbance near the module: move it away from iron, magnets and "
                                 "cables and calibrate again.");
        break;
    case Verdict::NotEnoughData: break;
    }
    const Ellipse& e = a.fit.ellipse;
    auto reading = [&](double v) { return formatReading(v, a.radius); };
    QStringList lines{verdict};
    lines << QStringLiteral("Centre: X %1, Y %2").arg(reading(e.centreX), reading(e.centreY));
    lines << QStringLiteral("Hard iron: %1 (%2 of the field)").arg(reading(a.offset), percent(a.offsetShare));
    // A circle has no axis to tilt: the figure would be noise.
    if (a.ratio < kRoundRatio)
        lines << QStringLiteral("Soft iron: ratio %1, tilt %2")
                     .arg(QString::number(a.ratio, 'f', 3), degrees(e.tiltDegrees));
    else
        lines << QStringLiteral("Soft iron: ratio %1").arg(QString::number(a.ratio, 'f', 3));
    lines << QStringLiteral("Semi-axes: %1 and %2").arg(reading(e.major), reading(e.minor));
    lines << QStringLiteral("Fit residual: %1 of the field").arg(percent(a.residualShare));
    lines << QStringLiteral("Coverage: ") + coverageText(a);
    lines << QStringLiteral("Worst heading error uncorrected: %1").arg(degrees(a.worstErrorDegrees));
    if (!leftOut.isEmpty()) lines << leftOut;
    return lines.join(QLatin1Char('\n'));
}

QString logText(const Analysis& a)
{
    const QString leftOut = leftOutText(a);
    const QString more = leftOut.isEmpty() ? QString() : QStringLiteral(", ") + leftOut;
    if (!a.fit.ok) return QStringLiteral("Calibration result: not enough data (%1 points%2)").arg(a.points).arg(more);
    return QStringLiteral("Calibration result: %1; hard iron %2 (%3 of the field), soft-iron ratio %4, "
                          "residual %5, %6, worst heading error uncorrected %7%8")
        .arg(verdictText(a.verdict), formatReading(a.offset, a.radius), percent(a.offsetShare),
             QString::number(a.ratio, 'f', 3), percent(a.residualShare), coverageText(a),
             degrees(a.worstErrorDegrees), more);
}

}  // namespace calanalysis
