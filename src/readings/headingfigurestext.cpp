/*
 * Turns two HeadingFigures into the rows of the figures table. column formats one set of figures
 * into four cells: rate, mean with its spread, range, and turn rate. rows puts the two columns
 * beside the row names, under a heading row that names the unit.
 */
#include "headingfigurestext.h"

#include <cmath>

#include "headingmath.h"

namespace headingfigures {

namespace {

const QString kNone = QStringLiteral("–");

// Fixed decimals, and no minus sign on a value that shows as zero.
QString number(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    // The sign is dropped only when nothing but zeros and a point remain: -0.04 at one decimal
    // gives "-0.0", which strips to nothing and so reads 0.0.
    if (text.startsWith(u'-') && QString(text).remove(u'-').remove(u'0').remove(u'.').isEmpty()) text.remove(0, 1);
    return text;
}

// A heading that rounds up to a full turn reads as north.
QString headingNumber(double value, int decimals, double fullTurn)
{
    const double scale = std::pow(10.0, decimals);
    // Rounded before wrapping: 359.96 at one decimal rounds to 360.0, which is brought back to
    // 0.0.
    double rounded = std::round(value * scale) / scale;
    if (rounded >= fullTurn) rounded -= fullTurn;
    return number(rounded, decimals);
}

QString signedNumber(double value, int decimals)
{
    const QString text = number(value, decimals);
    // A zero shows without a sign, and any other positive value gets a plus, so 0.5 at two
    // decimals reads +0.50.
    return text.startsWith(u'-') || QString(text).remove(u'0').remove(u'.').isEmpty() ? text : u'+' + text;
}

QStringList column(const HeadingFigures& f, double fullTurn)
{
    // The unit is known only by the turn: exactly 6400 means mils, and any other turn is shown as
    // degrees.
    const bool mils = fullTurn == headingmath::kMilsTurn;
    const int place = mils ? 0 : 1;      // of a heading
    const int finePlace = mils ? 1 : 2;  // of a spread or a rate
    if (f.count == 0) return {kNone, kNone, kNone, kNone};
    // Rate and turn need at least two readings over a positive time, so a single reading shows the
    // dash in both cells.
    const QString perSecond = f.count >= 2 && f.readingsPerSecond > 0 ? number(f.readingsPerSecond, 1) : kNone;
    const QString mean = f.hasMean ? headingNumber(f.mean, place, fullTurn) + QStringLiteral(" ± ") +
                                         number(f.standardDeviation, finePlace)
                                   : kNone;
    // The whole circle's maximum is a full turn and reads so.
    const QString maximum = f.peakToPeak >= fullTurn ? number(f.maximum, place) : headingNumber(f.maximum, place, fullTurn);
    // The minimum is always wrapped; only the maximum of the whole circle keeps its full-turn
    // value.
    const QString range = headingNumber(f.minimum, place, fullTurn) + QStringLiteral(" – ") + maximum +
                          QStringLiteral(" (") + number(f.peakToPeak, place) + u')';
    const QString turn = f.count >= 2 && f.readingsPerSecond > 0 ? signedNumber(f.turnRate, finePlace) : kNone;
    return {perSecond, mean, range, turn};
}

}  // namespace

QList<QStringList> rows(const HeadingFigures& recent, const HeadingFigures& sinceStart, double fullTurn,
                        double windowSeconds)
{
    const bool mils = fullTurn == headingmath::kMilsTurn;
    const QStringList a = column(recent, fullTurn);
    const QStringList b = column(sinceStart, fullTurn);
    return {
        {mils ? QStringLiteral("Mils") : QStringLiteral("Degrees"),
         QStringLiteral("Last %1 s").arg(windowSeconds), QStringLiteral("Since start")},
        {QStringLiteral("Readings/s"), a[0], b[0]},
        {QStringLiteral("Mean ± SD"), a[1], b[1]},
        {QStringLiteral("Min – max (p-p)"), a[2], b[2]},
        {mils ? QStringLiteral("Turn mils/s") : QStringLiteral("Turn °/s"), a[3], b[3]},
    };
}

}  // namespace headingfigures
