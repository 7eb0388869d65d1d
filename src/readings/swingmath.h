#pragma once
// The arithmetic of a compass swing, free of widgets: the compass is pointed at known
// reference headings, each take is averaged as an angle, and the deviations
// (reading - reference) are fitted with the classical five-coefficient curve
//
//     deviation(H) = A + B sin H + C cos H + D sin 2H + E cos 2H
//
// A is a constant (mounting misalignment), B and C are semicircular (hard iron, once a
// turn), D and E quadrantal (soft iron, twice a turn). Headings of a take are in the
// module's unit (a turn of 360 or 6400); everything after the take is in degrees.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

namespace swing {

// A deviation the short way round: in (-turn / 2, turn / 2].
double wrappedDeviation(double value, double turn);

// The readings of one take, averaged as angles: the mean direction and the circular
// standard deviation sqrt(-2 ln R), both in the readings' unit.
struct TakeFigures {
    int count = 0;
    double mean = 0;  // in [0, turn)
    double standardDeviation = 0;
};
// Empty input gives count 0. Readings that cancel each other out (R = 0) give an
// infinite standard deviation.
TakeFigures takeFigures(const std::vector<double>& readings, double turn);

// One kept point, in degrees.
struct Point {
    double reference = 0;  // [0, 360)
    double reading = 0;    // [0, 360)
    double standardDeviation = 0;
    int count = 0;
    double deviation = 0;  // reading - reference, in (-180, 180]
};
Point makePoint(double referenceDegrees, const TakeFigures& take, double turn);

enum Coefficient { A, B, C, D, E };
inline constexpr int kCoefficients = 5;

struct Fit {
    bool ok = false;  // false: no point at all
    std::array<double, kCoefficients> value{};
    // A coefficient the points cannot determine is left at 0. They go in the curve's
    // natural groups: A, then the semicircular pair B and C, then the quadrantal pair
    // D and E, since half a pair would tie a sinusoid's phase to the points' headings.
    std::array<bool, kCoefficients> determined{};
    bool complete() const;
    double at(double headingDegrees) const;
};
Fit fitDeviation(const std::vector<Point>& points);

// At least five points, with one in each quadrant [0, 90), [90, 180), ...: what a
// fit needs before its curve means anything.
inline constexpr int kMinPoints = 5;
bool spansQuadrants(const std::vector<Point>& points);
bool enoughForFit(const std::vector<Point>& points);

// The largest |deviation| of the fitted curve, looked for every tenth of a degree, and
// the heading where it is.
struct CurvePeak {
    double deviation = 0;  // signed
    double heading = 0;
};
CurvePeak curvePeak(const Fit& fit);

struct Summary {
    int points = 0;
    double largest = 0;  // the largest |deviation|, signed
    double largestAt = 0;  // its reference heading
    double rms = 0;
    int outside = 0;  // points whose |deviation| exceeds the limit
    bool hasResiduals = false;
    double largestResidual = 0;  // |deviation - fit| at worst, when the fit is complete
};
Summary summarise(const std::vector<Point>& points, const Fit& fit, double limitDegrees);
std::vector<double> residuals(const std::vector<Point>& points, const Fit& fit);

// "Within ±3°: largest deviation 1.8° at 225°" / "Outside ±3° at 3 of 8 headings".
QString verdictText(const Summary& s, double limitDegrees);
bool within(const Summary& s);

// The deviation card: the fitted deviation and the compass heading to steer for every
// step of the reference heading.
struct CardRow {
    double reference = 0;
    double deviation = 0;
    double steer = 0;  // reference + deviation, in [0, 360)
};
std::vector<CardRow> deviationCard(const Fit& fit, double stepDegrees = 15);

// What each coefficient means, in words.
QString coefficientMeaning(Coefficient c);
QString coefficientName(Coefficient c);
// "D and E", "A", ... of the coefficients not determined; empty when all are.
QString undeterminedText(const Fit& fit);

// Headings evenly spaced from 0 for n references.
std::vector<double> evenReferences(int n);

}  // namespace swing
