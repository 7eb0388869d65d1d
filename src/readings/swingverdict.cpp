/*
 * Judges a swing against a deviation limit and turns its fit into the deviation card. summarise
 * first gathers the measured figures. It then decides whether a verdict is earned, needing a point
 * in every magnetic quadrant and a spare point. Only an earned summary looks at the fitted curve's
 * peak, and verdictText and cardRefusal read that Summary. cardByCompass and cardByMagnetic sample
 * the fit at a fixed step from 0.
 */
#include "swingverdict.h"

#include <algorithm>
#include <cmath>

#include "headingmath.h"

namespace swing {

std::vector<LimitPreset> limitPresets()
{
    return {{3, QStringLiteral("\u00B13\u00B0 new installation (ISO 25862)")},
            {5, QStringLiteral("\u00B15\u00B0 in service")},
            {10, QStringLiteral("\u00B110\u00B0 aircraft (14 CFR 23/25.1327)")}};
}

QString limitText(double degrees) { return QStringLiteral("\u00B1") + QString::number(degrees) + QChar(0x00B0); }

Summary summarise(const std::vector<Point>& points, const Fit& fit, double limitDegrees)
{
    Summary s;
    s.points = int(points.size());
    if (points.empty()) return s;
    double squares = 0;
    bool first = true;
    for (const Point& p : points) {
        squares += p.deviation * p.deviation;
        // The largest keeps its sign, and the first of equal magnitudes wins; largestAt is its
        // magnetic heading.
        if (first || std::fabs(p.deviation) > std::fabs(s.largest)) {
            s.largest = p.deviation;
            s.largestAt = p.magnetic;
            first = false;
        }
        if (std::fabs(p.deviation) > limitDegrees) ++s.outside;
    }
    s.rms = std::sqrt(squares / s.points);
    if (fit.ok() && fit.spare() > 0) {
        s.hasResiduals = true;
        for (double r : residuals(points, fit)) s.largestResidual = std::max(s.largestResidual, std::fabs(r));
    }
    // One point more than the determined coefficients: with three determined, four points are
    // needed.
    const int needed = fit.determinedCount() + 1;
    // The quadrant check comes first, so its message wins when both fail.
    if (!spansQuadrants(points))
        s.notEarned = QStringLiteral("No verdict yet: the swing needs a point in each quadrant of the magnetic heading.");
    else if (s.points < needed)
        s.notEarned = QStringLiteral("No verdict yet: no spare point: the fit cannot be checked.");
    s.earned = s.notEarned.isEmpty();
    if (!s.earned) return s;
    s.peak = curvePeak(fit);
    // The worse of the worst point and the curve's peak, so a curve that bulges past the limit
    // between points fails.
    s.onAnyHeading = std::max(std::fabs(s.largest), std::fabs(s.peak.deviation));
    s.within = s.outside == 0 && s.onAnyHeading <= limitDegrees;
    return s;
}

QString verdictText(const Summary& s, double limitDegrees, bool mils)
{
    if (!s.earned) return {};
    // The curve is named only where it goes visibly beyond the worst point.
    const bool curveWorse = std::fabs(s.peak.deviation) > std::fabs(s.largest) + 0.05;
    const QString where = curveWorse ? QStringLiteral("%1 (curve at %2)")
                                           .arg(deviationText(s.peak.deviation), headingText(s.peak.compass, mils))
                                     : QStringLiteral("%1 (point at %2)")
                                           .arg(deviationText(s.largest), headingText(s.largestAt, mils));
    return QStringLiteral("%1 %2 on any heading: largest %3")
        .arg(s.within ? QStringLiteral("Within") : QStringLiteral("Outside"), limitText(limitDegrees), where);
}

std::vector<CardRow> cardByCompass(const Fit& fit, double stepDegrees)
{
    std::vector<CardRow> card;
    if (stepDegrees <= 0 || !fit.ok()) return card;
    // The 1e-9 keeps 360 itself out. Step 30 gives 12 rows, 0 to 330; step 7 gives 52 rows, ending
    // at 357.
    for (int i = 0; i * stepDegrees < 360 - 1e-9; ++i) {
        CardRow row;
        row.compass = i * stepDegrees;
        row.deviation = fit.atCompass(row.compass);
        row.magnetic = headingmath::wrapped(row.compass + row.deviation, headingmath::kDegreesTurn);
        card.push_back(row);
    }
    return card;
}

std::vector<SteerRow> cardByMagnetic(const Fit& fit, double stepDegrees)
{
    std::vector<SteerRow> card;
    if (stepDegrees <= 0 || !fit.ok()) return card;
    for (int i = 0; i * stepDegrees < 360 - 1e-9; ++i) {
        SteerRow row;
        row.magnetic = i * stepDegrees;
        row.compass = fit.compassFor(row.magnetic);
        card.push_back(row);
    }
    return card;
}

QString cardRefusal(const Summary& s, double limitDegrees)
{
    if (s.points == 0) return QStringLiteral("No card: there are no points.");
    // The verdict's reason is reused with its prefix cut, so the two messages stay worded alike.
    if (!s.earned) return QStringLiteral("No card: ") + s.notEarned.mid(QStringLiteral("No verdict yet: ").size());
    // An earned verdict can still be refused a card. section drops the E/W letter, leaving the
    // number and degree sign.
    if (s.largestResidual > limitDegrees)
        return QStringLiteral("No card: a point is %1 off the fitted curve, more than the limit %2; take it again "
                              "or look for what moved.")
            .arg(deviationText(s.largestResidual).section(QLatin1Char(' '), 0, 0), limitText(limitDegrees));
    return {};
}

}  // namespace swing
