/*
 * Fits the five deviation coefficients A to E to compass swing points, as an approximate curve
 * (deviation as A + B sin h + C cos h + D sin 2h + E cos 2h of the compass heading) and as an
 * exact one (P sin d - Q cos d = R). fitDeviation builds a basis row per point, tries coefficient
 * sets from most to fewest by least squares, and keeps the first whose noise gains are acceptable.
 * For that same set it adds the exact curve only when it gives a deviation on every heading. The
 * resulting Fit then answers deviation by compass or magnetic heading, residuals and the curve's
 * peak.
 */
#include "swingfit.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "headingmath.h"

namespace swing {

namespace {

constexpr double kRadians = std::numbers::pi / 180;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each value is within -1 and 1; at compass 90 the row is 1, 1, about 0, about 0, -1.
double approximateBasis(int column, double compass)
{
    const double h = compass * kRadians;
    switch (column) {
    case A: return 1;
    case B: return std::sin(h);
    case C: return std::cos(h);
    case D: return std::sin(2 * h);
    default: return std::cos(2 * h);
    }
}

// Rearranging P sin d - Q cos d = R gives sin d = A cos d + B sin h + C cos h + D sin(2h + d) + E
// cos(2h + d), so these are the columns of a linear fit to sin d.
double exactBasis(int column, double compass, double deviation)
{
    const double h = compass * kRadians;
    const double d = deviation * kRadians;
    switch (column) {
    case A: return std::cos(d);
    case B: return std::sin(h);
    case C: return std::cos(h);
    case D: return std::sin(2 * h + d);
    default: return std::cos(2 * h + d);
    }
}

// A least-squares solution of rows x = targets for the chosen columns, with the
// diagonal of the inverse normal matrix: the square of each coefficient's noise gain.
struct Solution {
    std::vector<double> value;
    // The square root of that diagonal, with rounding below zero clamped to 0.
    std::vector<double> gain;
    double residualSquares = 0;
};

std::optional<Solution> leastSquares(const std::vector<std::vector<double>>& rows, const std::vector<double>& targets,
                                     const std::vector<int>& columns)
{
    const size_t p = columns.size();
    const size_t n = rows.size();
    // Fewer points than coefficients cannot fix them: no solution.
    if (p == 0 || n < p) return std::nullopt;
    // Normal equations beside an identity: Gauss-Jordan gives the solution and the
    // inverse at once. Basis values are at most 1, so an absolute pivot bound is fair.
    std::vector<std::vector<double>> m(p, std::vector<double>(2 * p + 1, 0.0));
    for (size_t a = 0; a < p; ++a) {
        for (size_t b = 0; b < p; ++b)
            for (size_t i = 0; i < n; ++i) m[a][b] += rows[i][size_t(columns[a])] * rows[i][size_t(columns[b])];
        m[a][p + a] = 1;
        for (size_t i = 0; i < n; ++i) m[a][2 * p] += rows[i][size_t(columns[a])] * targets[i];
    }
    for (size_t k = 0; k < p; ++k) {
        size_t pivot = k;
        // Partial pivoting: the largest remaining value in column k becomes the pivot.
        for (size_t r = k + 1; r < p; ++r)
            if (std::fabs(m[r][k]) > std::fabs(m[pivot][k])) pivot = r;
        // A near-zero pivot means the chosen columns cannot be told apart by these points, such as
        // all points on one heading.
        if (std::fabs(m[pivot][k]) < 1e-10) return std::nullopt;
        std::swap(m[k], m[pivot]);
        const double scale = m[k][k];
        for (double& x : m[k]) x /= scale;
        // Every other row is cleared, not only those below, so the left block ends as the
        // identity, the middle as the inverse and the last column as the solution.
        for (size_t r = 0; r < p; ++r) {
            if (r == k || m[r][k] == 0) continue;
            const double factor = m[r][k];
            for (size_t c = 0; c < 2 * p + 1; ++c) m[r][c] -= factor * m[k][c];
        }
    }
    Solution s;
    for (size_t a = 0; a < p; ++a) {
        s.value.push_back(m[a][2 * p]);
        s.gain.push_back(std::sqrt(std::max(0.0, m[a][p + a])));
    }
    // Residual sum of squares over all points, used for the noise estimate.
    for (size_t i = 0; i < n; ++i) {
        double fitted = 0;
        for (size_t a = 0; a < p; ++a) fitted += rows[i][size_t(columns[a])] * s.value[a];
        s.residualSquares += (targets[i] - fitted) * (targets[i] - fitted);
    }
    return s;
}

// The sets of coefficients to try, most first and, among as many, the lower letters
// first: A before the semicircular pair before the quadrantal one.
std::vector<std::vector<int>> candidateSets()
{
    std::vector<std::vector<int>> sets;
    // Bit 4 of the mask is A and bit 0 is E, so mask 31 gives A to E and mask 30 gives A, B, C, D.
    for (int mask = (1 << kCoefficients) - 1; mask > 0; --mask) {
        std::vector<int> set;
        for (int k = 0; k < kCoefficients; ++k)
            if (mask & (1 << (kCoefficients - 1 - k))) set.push_back(k);
        sets.push_back(set);
    }
    // The sort is stable, so sets of equal size keep the falling-mask order: among four, A B C D
    // comes first and B C D E last.
    std::stable_sort(sets.begin(), sets.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    return sets;
}

bool acceptable(const Solution& s)
{
    // A set is rejected when any coefficient's noise gain exceeds kMaxNoiseGain, that is, when the
    // points' headings determine it too weakly.
    return std::all_of(s.gain.begin(), s.gain.end(), [](double g) { return g <= kMaxNoiseGain; });
}

// The exact curve's terms at a compass heading: P sin d - Q cos d = R.
struct ExactTerms {
    double p, q, r;
};
ExactTerms exactTerms(const Coefficients& s, double compass)
{
    const double h = compass * kRadians;
    // At compass 0 this gives P = 1 - D, Q = A + E, R = C.
    return {1 - s[D] * std::cos(2 * h) + s[E] * std::sin(2 * h), s[A] + s[D] * std::sin(2 * h) + s[E] * std::cos(2 * h),
            s[B] * std::sin(h) + s[C] * std::cos(h)};
}

// Whether the exact coefficients give a deviation on every compass heading.
bool exactDefinedAllRound(const Coefficients& s)
{
    // Checked at each whole degree; the 0.999 margin keeps R / rho away from ±1, and a NaN fails
    // the negated test.
    for (int h = 0; h < 360; ++h) {
        const ExactTerms t = exactTerms(s, h);
        if (!(std::fabs(t.r) < 0.999 * std::hypot(t.p, t.q))) return false;
    }
    return true;
}

}  // namespace

double approximateAt(const Coefficients& degrees, double compass)
{
    double sum = 0;
    for (int k = 0; k < kCoefficients; ++k) sum += degrees[size_t(k)] * approximateBasis(k, compass);
    return sum;
}

double exactAtCompass(const Coefficients& s, double compass)
{
    const ExactTerms t = exactTerms(s, compass);
    const double rho = std::hypot(t.p, t.q);
    // With phi = atan2(Q, P), P sin d - Q cos d equals rho sin(d - phi), so d = phi + asin(R /
    // rho); NaN when rho is not positive or R is out of reach.
    if (!(rho > 0) || std::fabs(t.r) > rho) return kNaN;
    return (std::atan2(t.q, t.p) + std::asin(t.r / rho)) / kRadians;
}

double exactAtMagnetic(const Coefficients& s, double magnetic)
{
    const double h = magnetic * kRadians;
    const double across = s[A] + s[B] * std::sin(h) + s[C] * std::cos(h) + s[D] * std::sin(2 * h) + s[E] * std::cos(2 * h);
    const double along = 1 + s[B] * std::cos(h) - s[C] * std::sin(h) + s[D] * std::cos(2 * h) - s[E] * std::sin(2 * h);
    // Deviation is taken as the angle of (along, across); NaN when along is not positive.
    if (!(along > 0)) return kNaN;
    return std::atan2(across, along) / kRadians;
}

int Fit::determinedCount() const { return int(std::count(determined.begin(), determined.end(), true)); }

bool Fit::complete() const { return ok() && determinedCount() == kCoefficients; }

double Fit::atCompass(double compass) const
{
    // A failed fit answers 0 everywhere.
    if (!ok()) return 0;
    return exactCurve ? exactAtCompass(exact, compass) : approximateAt(approximate, compass);
}

double Fit::atMagnetic(double magnetic) const
{
    if (!ok()) return 0;
    if (exactCurve) return exactAtMagnetic(exact, magnetic);
    // compass + deviation(compass) = magnetic, solved by steps that shrink as long as
    // the curve turns slower than the compass (any curve a compass can have).
    double compass = magnetic;
    // Damped fixed-point steps, at most 200, stopping within 1e-9. With A = 2 alone: compass goes
    // m, m - 1, m - 1.5 and on towards m - 2, giving deviation 2.
    for (int i = 0; i < 200; ++i) {
        const double next = magnetic - approximateAt(approximate, compass);
        if (std::fabs(next - compass) < 1e-9) break;
        compass = 0.5 * (compass + next);
    }
    return magnetic - compass;
}

double Fit::compassFor(double magnetic) const
{
    // The compass heading is magnetic minus the deviation, wrapped into one turn.
    return headingmath::wrapped(magnetic - atMagnetic(magnetic), headingmath::kDegreesTurn);
}

Fit fitDeviation(const std::vector<Point>& points)
{
    Fit fit;
    // The point count is recorded even when there are no points and nothing is fitted.
    fit.points = int(points.size());
    if (points.empty()) return fit;
    const size_t n = points.size();
    std::vector<std::vector<double>> approxRows(n), exactRows(n);
    std::vector<double> deviations(n), sines(n);
    for (size_t i = 0; i < n; ++i) {
        for (int k = 0; k < kCoefficients; ++k) {
            approxRows[i].push_back(approximateBasis(k, points[i].compass));
            exactRows[i].push_back(exactBasis(k, points[i].compass, points[i].deviation));
        }
        deviations[i] = points[i].deviation;
        // The exact fit's target is the sine of each deviation, not the deviation.
        sines[i] = std::sin(points[i].deviation * kRadians);
    }

    for (const std::vector<int>& set : candidateSets()) {
        const std::optional<Solution> approx = leastSquares(approxRows, deviations, set);
        if (!approx || !acceptable(*approx)) continue;
        const int spare = int(n) - int(set.size());
        // Noise is the RMS residual over the spare points; with as many points as coefficients it
        // is 0, and so are the errors.
        const double noise = spare > 0 ? std::sqrt(approx->residualSquares / spare) : 0;
        for (size_t a = 0; a < set.size(); ++a) {
            const size_t k = size_t(set[a]);
            fit.determined[k] = true;
            fit.noiseGain[k] = approx->gain[a];
            fit.approximate[k] = approx->value[a];
            fit.approximateError[k] = noise * approx->gain[a];
        }
        const std::optional<Solution> exact = leastSquares(exactRows, sines, set);
        if (exact && acceptable(*exact)) {
            Coefficients s{};
            for (size_t a = 0; a < set.size(); ++a) s[size_t(set[a])] = exact->value[a];
            // The exact coefficients are kept only if they give a deviation all round; either way
            // the approximate ones for this set stand.
            if (exactDefinedAllRound(s)) {
                fit.exact = s;
                fit.exactCurve = true;
                const double exactNoise = spare > 0 ? std::sqrt(exact->residualSquares / spare) : 0;
                for (size_t a = 0; a < set.size(); ++a)
                    fit.exactError[size_t(set[a])] = exactNoise * exact->gain[a] / kRadians;
            }
        }
        // The first acceptable set ends the search, whether or not an exact curve was found.
        break;
    }
    return fit;
}

std::vector<double> residuals(const std::vector<Point>& points, const Fit& fit)
{
    std::vector<double> out;
    out.reserve(points.size());
    // Each residual is measured minus fitted deviation at the point's compass heading, 0 for a
    // failed fit.
    for (const Point& p : points) out.push_back(fit.ok() ? p.deviation - fit.atCompass(p.compass) : 0.0);
    return out;
}

CurvePeak curvePeak(const Fit& fit)
{
    CurvePeak peak;
    if (!fit.ok()) return peak;
    // Scans 3600 headings a tenth of a degree apart; the first largest magnitude wins ties, and a
    // NaN never replaces the peak.
    for (int i = 0; i < 3600; ++i) {
        const double d = fit.atCompass(i / 10.0);
        if (std::fabs(d) > std::fabs(peak.deviation)) peak = {d, i / 10.0};
    }
    return peak;
}

QString coefficientName(Coefficient c) { return QString(QChar('A' + int(c))); }

QString coefficientMeaning(Coefficient c)
{
    switch (c) {
    case A: return QStringLiteral("constant");
    case B: return QStringLiteral("hard iron, fore and aft");
    case C: return QStringLiteral("hard iron, athwartships");
    case D: return QStringLiteral("soft iron");
    default: return QStringLiteral("soft iron, skewed");
    }
}

QString coefficientAction(Coefficient c)
{
    switch (c) {
    case A: return QStringLiteral("mounting or heading offset: align the module or set an offset");
    case B:
    case C: return QStringLiteral("recalibrate; look for nearby steel or currents");
    case D: return QStringLiteral("recalibrate");
    default: return QStringLiteral("recalibrate; look for tilted or asymmetric iron");
    }
}

QString undeterminedText(const Fit& fit)
{
    QStringList names;
    for (int k = 0; k < kCoefficients; ++k)
        if (!fit.determined[size_t(k)]) names << coefficientName(Coefficient(k));
    if (names.isEmpty()) return {};
    if (names.size() == 1) return names.first();
    const QString last = names.takeLast();
    // Undetermined B, D and E read "B, D and E"; one alone reads just its letter.
    return names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

}  // namespace swing
