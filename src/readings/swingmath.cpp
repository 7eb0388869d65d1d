/*
 * Turns the readings of one take into a kept point and formats headings and deviations for
 * display. takeFigures averages the readings as unit vectors in the module's unit. makePoint
 * converts that mean and spread to degrees and derives the deviation, magnetic minus compass,
 * wrapped the short way.
 */
#include "swingmath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "headingmath.h"

namespace swing {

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
    // R is clamped to 1 so rounding cannot make ln R positive. Readings 350 and 10 of a 360 turn
    // give s≈0, c≈1.97 and R≈0.985, so the mean is 0, not 180.
    const double resultant = std::min(1.0, std::hypot(s, c) / n);
    // Readings that cancel, such as 0 and 180 of a 360 turn, have no direction: the mean is set to
    // 0 and the spread to infinity.
    if (resultant <= 1e-12) {
        f.mean = 0;
        f.standardDeviation = std::numeric_limits<double>::infinity();
        return f;
    }
    f.mean = headingmath::wrapped(std::atan2(s, c) / toRadians, turn);
    f.standardDeviation = std::sqrt(std::max(0.0, -2 * std::log(resultant))) / toRadians;
    return f;
}

Point makePoint(double magneticDegrees, const TakeFigures& take, double turn)
{
    // Scales the take from the module's unit to degrees; for a 6400 turn, each unit becomes
    // kDegreesTurn / 6400 degrees.
    const double toDegrees = headingmath::kDegreesTurn / turn;
    Point p;
    p.magnetic = headingmath::wrapped(magneticDegrees, headingmath::kDegreesTurn);
    p.compass = headingmath::wrapped(take.mean * toDegrees, headingmath::kDegreesTurn);
    p.standardDeviation = take.standardDeviation * toDegrees;
    p.count = take.count;
    // Magnetic 5 with compass 355 gives +10 (east), not -350.
    p.deviation = wrappedDeviation(p.magnetic - p.compass, headingmath::kDegreesTurn);
    return p;
}

bool spansQuadrants(const std::vector<Point>& points)
{
    std::array<bool, 4> seen{};
    // Magnetic 359.9 falls in quadrant 3; the clamp keeps the index within 0..3.
    for (const Point& p : points) seen[size_t(std::clamp(int(std::floor(p.magnetic / 90)), 0, 3))] = true;
    return std::all_of(seen.begin(), seen.end(), [](bool s) { return s; });
}

std::vector<double> evenReferences(int n)
{
    std::vector<double> out;
    if (n <= 0) return out;
    for (int i = 0; i < n; ++i) out.push_back(360.0 * i / n);
    return out;
}

QString headingText(double degrees, bool mils)
{
    if (!std::isfinite(degrees)) return mils ? QStringLiteral("----") : QStringLiteral("---.-");
    if (mils) {
        // The modulo makes a value that rounds up to a full turn show as north: 359.99° gives
        // 6399.8 mils, rounded to 6400, shown as 0000.
        const long long m = std::llround(headingmath::wrapped(degrees, 360) * headingmath::kMilsTurn / 360) % 6400;
        return QStringLiteral("%1").arg(m, 4, 10, QLatin1Char('0'));
    }
    // Working in tenths rounds and wraps together: 359.96 gives 3600 tenths, which becomes 0 and
    // shows 000.0.
    const long long tenths = std::llround(headingmath::wrapped(degrees, 360) * 10) % 3600;
    return QStringLiteral("%1.%2").arg(tenths / 10, 3, 10, QLatin1Char('0')).arg(tenths % 10);
}

QString deviationText(double degrees, int decimals)
{
    const double scale = std::pow(10, decimals);
    // The rounded magnitude picks the letter, so -0.04 shown to one decimal is "0.0°" with no W.
    const double shown = std::round(std::fabs(degrees) * scale) / scale;
    const QString number = QString::number(shown, 'f', decimals) + QChar(0x00B0);
    if (shown == 0) return number;
    return number + (degrees > 0 ? QStringLiteral(" E") : QStringLiteral(" W"));
}

QString signedNumber(double degrees, int decimals)
{
    const double scale = std::pow(10, decimals);
    const double shown = std::round(degrees * scale) / scale;
    // A value that rounds to zero is printed as plain zero, never as "-0.00".
    return QString::number(shown == 0 ? 0.0 : shown, 'f', decimals);
}

QString pointsText(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 point") : QStringLiteral("%1 points").arg(count);
}

QString conventionText()
{
    return QStringLiteral("Deviation: compass + deviation = magnetic; E when the compass reads low");
}

}  // namespace swing
