#pragma once
// The fitted deviation curve of a compass swing, against the compass heading as
// adjusting practice has it. Two models of the same five coefficients:
//
// - the approximate one, in degrees:
//       deviation(C) = A + B sin C + C cos C + D sin 2C + E cos 2C
// - the exact one of Archibald Smith, where the sine of the deviation d is linear in
//   the coefficients:
//       sin d = A cos d + B sin C + C cos C + D sin(2C + d) + E cos(2C + d)
//   It stays right at large deviations, where the approximate one errs by about the
//   square of the deviation; its coefficients are sines (0.29 is about 17°).
//
// A is a constant, B and C semicircular (hard iron, once a turn), D and E quadrantal
// (soft iron, twice a turn). Which coefficients the points determine is judged by how
// much of the points' noise each one would carry, not by exact zeros: E is
// determined by the four cardinal headings, D by the four intercardinal ones, and a
// coefficient the points hardly see is named and left out.
#include <QString>

#include <array>
#include <vector>

#include "swingmath.h"

namespace swing {

enum Coefficient { A, B, C, D, E };
inline constexpr int kCoefficients = 5;
using Coefficients = std::array<double, kCoefficients>;

// A coefficient is determined when its standard error is at most this many times the
// noise of a single point (an even 8-point swing gives 0.5 for B).
inline constexpr double kMaxNoiseGain = 3;

// The approximate curve at compass heading `compass` (degrees).
double approximateAt(const Coefficients& degrees, double compass);
// The exact curve, by compass heading and by magnetic heading; NaN where the
// coefficients give no deviation (far beyond any compass).
double exactAtCompass(const Coefficients& sines, double compass);
double exactAtMagnetic(const Coefficients& sines, double magnetic);

struct Fit {
    int points = 0;
    std::array<bool, kCoefficients> determined{};
    // The points' noise carried into each determined coefficient (standard error over
    // the noise of one point).
    Coefficients noiseGain{};

    Coefficients approximate{};       // degrees
    Coefficients approximateError{};  // degrees; only with spare points
    Coefficients exact{};             // sines
    Coefficients exactError{};        // degrees (a sine's error as an angle)
    // The curve, the card and the verdict use the exact coefficients, unless the
    // exact fit was not determined where the approximate one was.
    bool exactCurve = false;

    bool ok() const { return points > 0; }
    int determinedCount() const;
    bool complete() const;
    // Points beyond what the determined coefficients take: what checks the fit.
    int spare() const { return points - determinedCount(); }

    double atCompass(double compass) const;
    double atMagnetic(double magnetic) const;
    double compassFor(double magnetic) const;
};
Fit fitDeviation(const std::vector<Point>& points);

// Measured minus fitted deviation at each point's compass heading.
std::vector<double> residuals(const std::vector<Point>& points, const Fit& fit);

// The largest |deviation| of the fitted curve, looked for every tenth of a degree of
// compass heading, and where it is.
struct CurvePeak {
    double deviation = 0;  // signed
    double compass = 0;
};
CurvePeak curvePeak(const Fit& fit);

QString coefficientName(Coefficient c);
// What the coefficient is, in words.
QString coefficientMeaning(Coefficient c);
// What to do about it on a strapdown magnetic module.
QString coefficientAction(Coefficient c);
// "D and E", "A", ... of the coefficients not determined; empty when all are.
QString undeterminedText(const Fit& fit);

}  // namespace swing
