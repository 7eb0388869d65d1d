// The spherical-harmonic synthesis of the main field, after the WMM technical report:
// geodetic to geocentric coordinates, the coefficients carried to the date, the sums of
// the potential's gradient, and the turn back to the geodetic frame.
#include "field/wmm.h"

#include <array>
#include <cassert>
#include <cmath>
#include <numbers>

namespace field {

namespace {

constexpr double kWgs84SemiMajorKm = 6378.137;
constexpr double kWgs84Flattening = 1 / 298.257223563;
constexpr double kWgs84EccentricitySquared = kWgs84Flattening * (2 - kWgs84Flattening);
// The model's reference radius, a sphere near the Earth's mean radius.
constexpr double kReferenceRadiusKm = 6371.2;
constexpr int kMaxDegree = 12;

double radians(double degrees) { return degrees * std::numbers::pi / 180; }
double degrees(double radians) { return radians * 180 / std::numbers::pi; }

struct Geocentric {
    double latitude = 0;  // radians
    double radiusKm = 0;
};

Geocentric toGeocentric(double latitude, double heightKm)
{
    const double s = std::sin(latitude);
    // At a pole the distance from the axis is exactly nought, not cos(pi/2) * a.
    const double c = std::fabs(latitude) >= std::numbers::pi / 2 ? 0.0 : std::cos(latitude);
    // Radius of curvature in the prime vertical.
    const double primeVertical = kWgs84SemiMajorKm / std::sqrt(1 - kWgs84EccentricitySquared * s * s);
    const double fromAxis = (primeVertical + heightKm) * c;
    const double aboveEquator = (primeVertical * (1 - kWgs84EccentricitySquared) + heightKm) * s;
    return {std::atan2(aboveEquator, fromAxis), std::hypot(fromAxis, aboveEquator)};
}

// Schmidt semi-normalised associated Legendre functions P(n, m) of sin(phi') and their
// derivatives in phi', phi' the geocentric latitude. Every P(n, m) with m >= 1 carries
// a factor cos(phi'); for those the table holds P(n, m) / cos(phi') (and its
// derivative), so the east component, which divides by cos(phi'), is summed without a
// division and stays finite at the poles.
struct Legendre {
    std::array<std::array<double, kMaxDegree + 1>, kMaxDegree + 1> p{};
    std::array<std::array<double, kMaxDegree + 1>, kMaxDegree + 1> dp{};
};

Legendre legendre(double sinLat, double cosLat, int degree)
{
    Legendre l;
    for (int m = 0; m <= degree; ++m) {
        // The diagonal: P(0, 0) = 1; P(1, 1) / cos = 1; and from n = 2 on each step
        // multiplies by cos(phi') and the Schmidt factor sqrt((2n - 1) / 2n).
        if (m == 0) {
            l.p[0][0] = 1;
        } else if (m == 1) {
            l.p[1][1] = 1;
        } else {
            const double k = std::sqrt((2.0 * m - 1) / (2.0 * m));
            l.p[m][m] = k * cosLat * l.p[m - 1][m - 1];
            l.dp[m][m] = k * (cosLat * l.dp[m - 1][m - 1] - sinLat * l.p[m - 1][m - 1]);
        }
        // Down each column from the two rows above; the factor carried out of m >= 1
        // is the same on every row, so one recursion serves both kinds.
        for (int n = m + 1; n <= degree; ++n) {
            const double a = 2.0 * n - 1;
            const double b = std::sqrt(double((n - 1) * (n - 1) - m * m));
            const double d = std::sqrt(double(n * n - m * m));
            const double p2 = n - 2 >= m ? l.p[n - 2][m] : 0;
            const double dp2 = n - 2 >= m ? l.dp[n - 2][m] : 0;
            l.p[n][m] = (a * sinLat * l.p[n - 1][m] - b * p2) / d;
            l.dp[n][m] = (a * (cosLat * l.p[n - 1][m] + sinLat * l.dp[n - 1][m]) - b * dp2) / d;
        }
    }
    return l;
}

// A field vector: north, east, down.
struct Vector {
    double north = 0;
    double east = 0;
    double down = 0;
};

// Everything of the place that the sums need, worked out once for the field and once
// more for its yearly change.
struct Place {
    double sinLat = 0;
    double cosLat = 0;
    Legendre legendre;
    std::array<double, kMaxDegree + 1> cosM{};
    std::array<double, kMaxDegree + 1> sinM{};
    std::array<double, kMaxDegree + 1> radial{};  // (a / r)^(n + 2)
};

// The gradient of the potential in the geocentric frame (X' north, Y' east, Z' down):
// of the coefficients carried to the date, or, with rates, of their yearly change,
// which is the field's yearly change since the sums are linear in the coefficients.
Vector sum(const Place& place, const MagneticModel& model, double years, bool rates)
{
    Vector v;
    for (const GaussCoefficient& row : model.coefficients) {
        const int n = row.n;
        const int m = row.m;
        const double g = rates ? row.gDot : row.g + years * row.gDot;
        const double h = rates ? row.hDot : row.h + years * row.hDot;
        const double stored = place.legendre.p[n][m];
        const double storedDerivative = place.legendre.dp[n][m];
        // The table holds P / cos(phi') for m >= 1: put the factor back for X' and Z'.
        const double p = m == 0 ? stored : place.cosLat * stored;
        const double dp = m == 0 ? storedDerivative : place.cosLat * storedDerivative - place.sinLat * stored;
        const double along = g * place.cosM[m] + h * place.sinM[m];
        v.north -= place.radial[n] * along * dp;
        v.east += place.radial[n] * m * (g * place.sinM[m] - h * place.cosM[m]) * stored;
        v.down -= place.radial[n] * (n + 1) * along * p;
    }
    return v;
}

// From the geocentric frame to the geodetic one: north and down turn in the meridian
// plane by the difference of the two latitudes; east stays.
Vector toGeodetic(const Vector& v, double turn)
{
    const double c = std::cos(turn);
    const double s = std::sin(turn);
    return {v.north * c - v.down * s, v.east, v.north * s + v.down * c};
}

}  // namespace

FieldElements magneticField(double latitude, double longitude, double heightKm, double decimalYear,
                            const MagneticModel& model)
{
    assert(latitude >= -90 && latitude <= 90);
    assert(model.degree <= kMaxDegree);
    const double geodeticLatitude = radians(latitude);
    const Geocentric geocentric = toGeocentric(geodeticLatitude, heightKm);

    Place place;
    place.sinLat = std::sin(geocentric.latitude);
    place.cosLat = std::cos(geocentric.latitude);
    place.legendre = legendre(place.sinLat, place.cosLat, model.degree);
    const double lambda = radians(longitude);
    for (int m = 0; m <= model.degree; ++m) {
        place.cosM[m] = std::cos(m * lambda);
        place.sinM[m] = std::sin(m * lambda);
    }
    const double ratio = kReferenceRadiusKm / geocentric.radiusKm;
    double power = ratio * ratio;
    for (int n = 1; n <= model.degree; ++n) {
        power *= ratio;
        place.radial[n] = power;
    }

    const double years = decimalYear - model.epoch;
    const double turn = geocentric.latitude - geodeticLatitude;
    const Vector b = toGeodetic(sum(place, model, years, false), turn);
    const Vector rate = toGeodetic(sum(place, model, years, true), turn);

    FieldElements e;
    e.north = b.north;
    e.east = b.east;
    e.down = b.down;
    e.horizontal = std::hypot(b.north, b.east);
    e.total = std::hypot(e.horizontal, b.down);
    e.inclination = degrees(std::atan2(b.down, e.horizontal));

    e.northPerYear = rate.north;
    e.eastPerYear = rate.east;
    e.downPerYear = rate.down;
    if (e.horizontal > 0)
        e.horizontalPerYear = (b.north * rate.north + b.east * rate.east) / e.horizontal;
    if (e.total > 0) {
        e.totalPerYear = (b.north * rate.north + b.east * rate.east + b.down * rate.down) / e.total;
        e.inclinationPerYear =
            degrees((e.horizontal * rate.down - b.down * e.horizontalPerYear) / (e.total * e.total));
    }

    // At a geographic pole north is no direction, so neither is the declination.
    const bool atPole = std::fabs(latitude) >= 90;
    if (!atPole && e.horizontal > 0) {
        e.declination = degrees(std::atan2(b.east, b.north));
        e.declinationPerYear =
            degrees((b.north * rate.east - b.east * rate.north) / (e.horizontal * e.horizontal));
    }

    e.outsideValidity = decimalYear < model.epoch || decimalYear > model.validUntil;
    if (e.outsideValidity) e.warning = model.outsideValidityMessage;
    return e;
}

}  // namespace field
