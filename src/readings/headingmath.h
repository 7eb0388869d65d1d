#pragma once
// Headings as angles: a value taken modulo a turn, and the step between two headings
// the short way round. The turn is 360 for degrees and 6400 for mils.
#include <cmath>

namespace headingmath {

inline constexpr double kDegreesTurn = 360;
inline constexpr double kMilsTurn = 6400;

// In [0, fullTurn).
inline double wrapped(double value, double fullTurn)
{
    double w = std::fmod(value, fullTurn);
    if (w < 0) w += fullTurn;
    return w >= fullTurn ? 0 : w;  // a tiny negative rounds up to a whole turn
}

// From one heading to the next the short way round: in (-half turn, half turn].
inline double shortStep(double from, double to, double fullTurn)
{
    double step = std::fmod(to - from, fullTurn);
    if (step > fullTurn / 2) step -= fullTurn;
    else if (step <= -fullTurn / 2) step += fullTurn;
    return step;
}

}  // namespace headingmath
