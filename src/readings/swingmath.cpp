#include "swingmath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "headingmath.h"

namespace swing {

namespace {

constexpr double kRadians = std::numbers::pi / 180;

double basis(int column, double headingDegrees)
{
    const double h = headingDegrees * kRadians;
    switch (column) {
    case A: return 1;
    case B: return std::sin(h);
    case C: return std::cos(h);
    case D: return std::sin(2 * h);
    default: return std::cos(2 * h);
    }
}

// A column left with less than this after the earlier ones are taken out of it is no
// new information. Basis values are at most 1, so an absolute bound is fair.
constexpr double kIndependent = 1e-6;

QString degrees(double value, int decimals = 1)
{
    return QString::number(value, 'f', decimals) + QChar(0x00B0);
}

QString limitText(double limit) { return QStringLiteral("\u00B1") + QString::number(limit) + QChar(0x00B0); }

}  // namespace

double wrappedDeviation(double value, double turn) { return headingmath::shortStep(0, value, turn); }

TakeFigures takeFigures(const std::vector<double>& readings, double turn)
{
    TakeFigures f;
    f.count = int(readings.size());
    if (readings.empty()) return f;
    const double toRadians = 2 * std::numbers::pi / turn;
    double s = 0, c = 0;
    for (double r : readings) {
        s += std::sin(r * toRadians);
        c += std::cos(r * toRadians);
    }
    const double n = double(readings.size());
    const double resultant = std::min(1.0, std::hypot(s, c) / n);
    if (resultant <= 1e-12) {
        f.mean = 0;
        f.standardDeviation = std::numeric_limits<double>::infinity();
        return f;
    }
    f.mean = headingmath::wrapped(std::atan2(s, c) / toRadians, turn);
    f.standardDeviation = std::sqrt(std::max(0.0, -2 * std::log(resultant))) / toRadians;
    return f;
}

Point makePoint(double referenceDegrees, const TakeFigures& take, double turn)
{
    const double toDegrees = headingmath::kDegreesTurn / turn;
    Point p;
    p.reference = headingmath::wrapped(referenceDegrees, headingmath::kDegreesTurn);
    p.reading = headingmath::wrapped(take.mean * toDegrees, headingmath::kDegreesTurn);
    p.standardDeviation = take.standardDeviation * toDegrees;
    p.count = take.count;
    p.deviation = wrappedDeviation(p.reading - p.reference, headingmath::kDegreesTurn);
    return p;
}

bool Fit::complete() const
{
    return ok && std::all_of(determined.begin(), determined.end(), [](bool d) { return d; });
}

double Fit::at(double headingDegrees) const
{
    double sum = 0;
    for (int k = 0; k < kCoefficients; ++k) sum += value[size_t(k)] * basis(k, headingDegrees);
    return sum;
}

Fit fitDeviation(const std::vector<Point>& points)
{
    Fit fit;
    const size_t n = points.size();
    if (n == 0) return fit;
    fit.ok = true;

    // Modified Gram-Schmidt on the columns, a group at a time: Q holds the orthonormal
    // columns taken so far, R the triangle that solves for the coefficients.
    std::vector<std::vector<double>> q;
    std::vector<int> taken;
    std::vector<std::vector<double>> r;  // r[j][i]: row i of column j
    const std::vector<std::vector<int>> groups = {{A}, {B, C}, {D, E}};
    for (const auto& group : groups) {
        auto qTry = q;
        auto rTry = r;
        bool independent = true;
        for (int column : group) {
            std::vector<double> v(n);
            for (size_t i = 0; i < n; ++i) v[i] = basis(column, points[i].reference);
            std::vector<double> rColumn(qTry.size() + 1, 0.0);
            for (size_t j = 0; j < qTry.size(); ++j) {
                double dot = 0;
                for (size_t i = 0; i < n; ++i) dot += qTry[j][i] * v[i];
                rColumn[j] = dot;
                for (size_t i = 0; i < n; ++i) v[i] -= dot * qTry[j][i];
            }
            double norm = 0;
            for (double x : v) norm += x * x;
            norm = std::sqrt(norm);
            if (norm < kIndependent) {
                independent = false;
                break;
            }
            for (double& x : v) x /= norm;
            rColumn.back() = norm;
            qTry.push_back(std::move(v));
            rTry.push_back(std::move(rColumn));
        }
        if (!independent) continue;
        q = std::move(qTry);
        r = std::move(rTry);
        for (int column : group) {
            taken.push_back(column);
            fit.determined[size_t(column)] = true;
        }
    }

    // Solve R x = Q' d by back substitution.
    const size_t m = q.size();
    std::vector<double> qd(m, 0.0);
    for (size_t j = 0; j < m; ++j)
        for (size_t i = 0; i < n; ++i) qd[j] += q[j][i] * points[i].deviation;
    std::vector<double> x(m, 0.0);
    for (size_t jj = m; jj-- > 0;) {
        double sum = qd[jj];
        for (size_t k = jj + 1; k < m; ++k) sum -= r[k][jj] * x[k];
        x[jj] = sum / r[jj][jj];
    }
    for (size_t j = 0; j < m; ++j) fit.value[size_t(taken[j])] = x[j];
    return fit;
}

CurvePeak curvePeak(const Fit& fit)
{
    CurvePeak peak;
    if (!fit.ok) return peak;
    for (int i = 0; i < 3600; ++i) {
        const double d = fit.at(i / 10.0);
        if (std::fabs(d) > std::fabs(peak.deviation)) peak = {d, i / 10.0};
    }
    return peak;
}

bool spansQuadrants(const std::vector<Point>& points)
{
    std::array<bool, 4> seen{};
    for (const Point& p : points) seen[size_t(std::clamp(int(p.reference / 90), 0, 3))] = true;
    return std::all_of(seen.begin(), seen.end(), [](bool s) { return s; });
}

bool enoughForFit(const std::vector<Point>& points)
{
    return int(points.size()) >= kMinPoints && spansQuadrants(points);
}

std::vector<double> residuals(const std::vector<Point>& points, const Fit& fit)
{
    std::vector<double> out;
    out.reserve(points.size());
    for (const Point& p : points) out.push_back(fit.ok ? p.deviation - fit.at(p.reference) : 0.0);
    return out;
}

Summary summarise(const std::vector<Point>& points, const Fit& fit, double limitDegrees)
{
    Summary s;
    s.points = int(points.size());
    double squares = 0;
    bool first = true;
    for (const Point& p : points) {
        squares += p.deviation * p.deviation;
        if (first || std::fabs(p.deviation) > std::fabs(s.largest)) {
            s.largest = p.deviation;
            s.largestAt = p.reference;
            first = false;
        }
        if (std::fabs(p.deviation) > limitDegrees) ++s.outside;
    }
    if (s.points > 0) s.rms = std::sqrt(squares / s.points);
    if (fit.ok && enoughForFit(points)) {
        s.hasResiduals = true;
        for (double r : residuals(points, fit)) s.largestResidual = std::max(s.largestResidual, std::fabs(r));
    }
    return s;
}

bool within(const Summary& s) { return s.points > 0 && s.outside == 0; }

QString verdictText(const Summary& s, double limitDegrees)
{
    if (s.points == 0) return {};
    if (within(s))
        return QStringLiteral("Within %1: largest deviation %2 at %3")
            .arg(limitText(limitDegrees), degrees(std::fabs(s.largest)), degrees(s.largestAt, 0));
    return QStringLiteral("Outside %1 at %2 of %3 headings").arg(limitText(limitDegrees)).arg(s.outside).arg(s.points);
}

std::vector<CardRow> deviationCard(const Fit& fit, double stepDegrees)
{
    std::vector<CardRow> card;
    if (stepDegrees <= 0) return card;
    for (double h = 0; h < 360 - 1e-9; h += stepDegrees) {
        CardRow row;
        row.reference = h;
        row.deviation = fit.ok ? fit.at(h) : 0;
        row.steer = headingmath::wrapped(h + row.deviation, headingmath::kDegreesTurn);
        card.push_back(row);
    }
    return card;
}

QString coefficientName(Coefficient c) { return QString(QChar('A' + int(c))); }

QString coefficientMeaning(Coefficient c)
{
    switch (c) {
    case A: return QStringLiteral("constant: mounting misalignment");
    case B: return QStringLiteral("semicircular, sine: hard iron fore and aft");
    case C: return QStringLiteral("semicircular, cosine: hard iron athwartships");
    case D: return QStringLiteral("quadrantal, sine: soft iron");
    default: return QStringLiteral("quadrantal, cosine: soft iron");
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
    return names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

std::vector<double> evenReferences(int n)
{
    std::vector<double> out;
    if (n <= 0) return out;
    for (int i = 0; i < n; ++i) out.push_back(360.0 * i / n);
    return out;
}

}  // namespace swing
