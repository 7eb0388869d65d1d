#pragma once
// The takes and points of a compass swing, free of widgets. The compass is pointed at
// known magnetic headings (the references) and each take of its reading is averaged as
// an angle. Deviation follows adjusting practice: magnetic - compass, easterly
// positive, so that compass + deviation = magnetic. Headings of a take are in the
// module's unit (a turn of 360 or 6400); everything after the take is in degrees.
#include <QDateTime>
#include <QString>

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
    double magnetic = 0;  // the reference heading, [0, 360)
    double compass = 0;   // the module's averaged reading, [0, 360)
    double standardDeviation = 0;
    int count = 0;
    double deviation = 0;  // magnetic - compass, in (-180, 180], east positive
    QDateTime takenAt;     // when the take ended
};
Point makePoint(double magneticDegrees, const TakeFigures& take, double turn);

// One point in each quadrant [0, 90), [90, 180), ... of the magnetic heading.
bool spansQuadrants(const std::vector<Point>& points);

// Magnetic headings evenly spaced from 0 for n references.
std::vector<double> evenReferences(int n);

// A heading as the tab and the report show it: "000.0" to "359.9" in degrees, "0000"
// to "6399" in mils; a value that rounds up to a whole turn is north.
QString headingText(double degrees, bool mils = false);
// A deviation with the trade's letters: "8.1° W", "2.5° E", "0.0°" when it rounds to
// nothing.
QString deviationText(double degrees, int decimals = 1);
// A signed figure in degrees, east positive, for tables read by programs: "-8.10".
QString signedNumber(double degrees, int decimals = 2);
// "1 point", "8 points".
QString pointsText(qsizetype count);

// The rule, said once wherever deviations are shown.
QString conventionText();

}  // namespace swing
