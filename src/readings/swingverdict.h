#pragma once
// What a swing earns: a verdict against a limit on any heading, a comparison with an
// earlier swing, and the deviation card. Nothing is judged before the points can bear
// it: all four quadrants, and a point more than the coefficients they determine, so
// that the fit is checked by at least one.
#include <QString>

#include <vector>

#include "swingfit.h"

namespace swing {

// Limits named after where they come from; the last row is the user's own.
struct LimitPreset {
    double degrees;
    QString name;
};
std::vector<LimitPreset> limitPresets();
QString limitText(double degrees);  // "±3°"

struct Summary {
    int points = 0;
    double largest = 0;    // the largest |deviation| of a point, signed
    double largestAt = 0;  // its magnetic heading
    double rms = 0;
    int outside = 0;            // points whose |deviation| exceeds the limit
    bool hasResiduals = false;  // only with a spare point
    double largestResidual = 0;
    // The verdict, only when earned.
    bool earned = false;
    QString notEarned;  // why not, when there are points
    CurvePeak peak;
    double onAnyHeading = 0;  // the larger of the worst point and the curve's peak
    bool within = false;
};
Summary summarise(const std::vector<Point>& points, const Fit& fit, double limitDegrees);

// "Within ±3° on any heading: largest 2.6° E (curve at 095.0)" / "Outside ±3° ...";
// empty when no verdict is earned.
QString verdictText(const Summary& s, double limitDegrees, bool mils = false);

// The card by compass heading: what to add to the compass to get the magnetic heading.
struct CardRow {
    double compass = 0;
    double deviation = 0;
    double magnetic = 0;  // compass + deviation, [0, 360)
};
std::vector<CardRow> cardByCompass(const Fit& fit, double stepDegrees = 15);
// The card for a magnetic course to steer: the compass heading that gives it.
struct SteerRow {
    double magnetic = 0;
    double compass = 0;  // [0, 360)
};
std::vector<SteerRow> cardByMagnetic(const Fit& fit, double stepDegrees = 15);
inline constexpr double kCardSteps[] = {10, 15, 30, 45};
// Why no card can be given for these points (empty when it can): no verdict earned
// yet, or residuals beyond the limit, which no curve of the five coefficients explains.
QString cardRefusal(const Summary& s, double limitDegrees);

}  // namespace swing
