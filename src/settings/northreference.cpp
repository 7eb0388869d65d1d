#include "northreference.h"

#include <cmath>

#include "field/coordinates.h"

namespace northreference {

namespace {
QString declinationText(const QString& value)
{
    const std::optional<double> degrees = field::parseDecimal(value.toStdString());
    // The module's own text as it is: only a plain number is written as an angle.
    if (!degrees) return QStringLiteral("\"%1\"").arg(value);
    const QString digits = value.trimmed();
    const QString sign = *degrees > 0 && !digits.startsWith(QLatin1Char('+')) ? QStringLiteral("+") : QString();
    return sign + digits + QStringLiteral("\u00B0 (east positive)");
}

QString originText(const DeclinationOrigin& origin)
{
    switch (origin.kind) {
    case DeclinationOrigin::Kind::Module: return QStringLiteral("as read from the module");
    case DeclinationOrigin::Kind::Typed: return QStringLiteral("typed on the Configuration tab");
    case DeclinationOrigin::Kind::Default: return QStringLiteral("set by Default");
    case DeclinationOrigin::Kind::LookedUp:
        return QStringLiteral("looked up from the World Magnetic Model for %1 on %2").arg(origin.place, origin.date);
    }
    return {};
}
}  // namespace

QString trueNorthText(const ModuleSettings& settings)
{
    if (!settings.trueNorth) return {};
    if (settings.declination.trimmed().isEmpty()) return QStringLiteral("True north: the declination is not known yet.");
    return QStringLiteral("True north: declination %1, %2.")
        .arg(declinationText(settings.declination), originText(settings.declinationOrigin));
}

}  // namespace northreference
