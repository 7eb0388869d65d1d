#include "fieldcheck.h"

#include <cmath>

namespace fieldcheck {

namespace {
// The field in the unit with the decimals a reader of that unit expects: about three
// significant figures of the Earth's field (0.203 G, 20.3 µT, 20300 nT).
QString inUnit(double nanotesla, Unit unit)
{
    switch (unit) {
    case Unit::Gauss: return QString::number(nanotesla / 1e5, 'f', 3) + QStringLiteral(" G");
    case Unit::Microtesla: return QString::number(nanotesla / 1e3, 'f', 1) + QStringLiteral(" \u00B5T");
    case Unit::Nanotesla: return QString::number(nanotesla, 'f', 0) + QStringLiteral(" nT");
    case Unit::Unknown:
    case Unit::Counts: break;
    }
    return {};
}
}  // namespace

QStringList unitNames()
{
    return {QStringLiteral("unknown"), QStringLiteral("gauss"), QStringLiteral("microtesla"),
            QStringLiteral("nanotesla"), QStringLiteral("counts")};
}

Unit unitOfRow(int row)
{
    switch (row) {
    case 1: return Unit::Gauss;
    case 2: return Unit::Microtesla;
    case 3: return Unit::Nanotesla;
    case 4: return Unit::Counts;
    default: return Unit::Unknown;
    }
}

std::optional<double> nanoteslaPerUnit(Unit unit)
{
    switch (unit) {
    case Unit::Gauss: return 1e5;
    case Unit::Microtesla: return 1e3;
    case Unit::Nanotesla: return 1;
    case Unit::Unknown:
    case Unit::Counts: break;
    }
    return std::nullopt;
}

QString text(const calanalysis::Analysis& analysis, Unit unit, std::optional<double> expectedNanotesla)
{
    const std::optional<double> scale = nanoteslaPerUnit(unit);
    if (!scale || !analysis.enoughData() || !(analysis.radius > 0) || !std::isfinite(analysis.radius)) return {};
    const double seen = analysis.radius * *scale;
    if (!expectedNanotesla || !(*expectedNanotesla > 0))
        return QStringLiteral("Horizontal field %1; for the field expected here, look up the place on the "
                              "Configuration tab.")
            .arg(inUnit(seen, unit));

    const double ratio = seen / *expectedNanotesla;
    const long long percent = std::llround((ratio - 1) * 100);
    const QString signedPercent = (percent > 0 ? QStringLiteral("+") : QString()) + QString::number(percent);
    const QString comparison = QStringLiteral("Horizontal field %1, expected %2 here (%3 %)")
                                   .arg(inUnit(seen, unit), inUnit(*expectedNanotesla, unit), signedPercent);
    QString reading;
    if (std::llabs(percent) <= kWithinPercent) {
        reading = QStringLiteral("Within %1 %: no sign of a local disturbance.").arg(kWithinPercent);
    } else if (ratio >= 2) {
        reading = QStringLiteral("%1 times the field expected: is the unit right? If so, a magnet or magnetised "
                                 "steel is near the module.")
                      .arg(QString::number(ratio, 'f', 1));
    } else if (ratio <= 0.5) {
        reading = QStringLiteral("%1 % weaker than expected: is the unit right? If so, steel or a magnet is near "
                                 "the module.")
                      .arg(-percent);
    } else if (percent < 0) {
        reading = QStringLiteral("%1 % weaker than expected: steel or a magnet near the module? A calibration made "
                                 "here may not hold elsewhere.")
                      .arg(-percent);
    } else {
        reading = QStringLiteral("%1 % stronger than expected: a magnet or magnetised steel near the module? A "
                                 "calibration made here may not hold elsewhere.")
                      .arg(percent);
    }
    return comparison + QLatin1Char('\n') + reading;
}

}  // namespace fieldcheck
