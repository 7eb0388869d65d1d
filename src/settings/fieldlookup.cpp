#include "fieldlookup.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

#include "field/coordinates.h"
#include "field/decimalyear.h"

namespace fieldlookup {

namespace {

const QString kDegree = QStringLiteral("\u00B0");

// Fixed decimals, and no minus sign on a value that shows as nought.
QString fixed(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    if (text.startsWith(QLatin1Char('-')) && QStringView(text).mid(1).toDouble() == 0) text.remove(0, 1);
    return text;
}

QString signedFixed(double value, int decimals)
{
    const QString text = fixed(value, decimals);
    return text.startsWith(QLatin1Char('-')) || text.toDouble() == 0 ? text : QLatin1Char('+') + text;
}

// An error of the parsers as the dialog shows it: a sentence.
QString sentence(QString text)
{
    if (text.isEmpty()) return text;
    text[0] = text[0].toUpper();
    if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
    return text;
}

Lookup failure(const QString& error)
{
    Lookup lookup;
    lookup.error = error;
    return lookup;
}

// A longitude as it is shown: within (-180, 180].
double shownLongitude(double degrees)
{
    double l = std::remainder(degrees, 360.0);
    if (l <= -180) l += 360;
    return l;
}

QString hemisphere(double degrees, char positive, char negative)
{
    const QString magnitude = fixed(std::fabs(degrees), 4);
    if (magnitude.toDouble() == 0) return magnitude + kDegree;
    return magnitude + kDegree + QLatin1Char(' ') + QLatin1Char(degrees > 0 ? positive : negative);
}

QString nanotesla(double value) { return fixed(value, 0) + QStringLiteral(" nT"); }

}  // namespace

QString dateText(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

std::optional<QDate> parseDate(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    const int year = match.captured(1).toInt(), month = match.captured(2).toInt(), day = match.captured(3).toInt();
    if (!field::decimalYear(year, month, day)) return std::nullopt;
    return QDate(year, month, day);
}

Lookup lookUp(const Entry& entry)
{
    const field::ParsedCoordinate latitude =
        field::parseCoordinate(entry.latitude.toStdString(), field::CoordinateKind::Latitude);
    if (!latitude) return failure(sentence(QString::fromStdString(latitude.error)));
    const field::ParsedCoordinate longitude =
        field::parseCoordinate(entry.longitude.toStdString(), field::CoordinateKind::Longitude);
    if (!longitude) return failure(sentence(QString::fromStdString(longitude.error)));

    double height = 0;
    if (!entry.height.trimmed().isEmpty()) {
        const std::optional<double> metres = field::parseDecimal(entry.height.toStdString());
        if (!metres)
            return failure(QStringLiteral("\"%1\" is no height; give metres above sea level, e.g. 35.").arg(entry.height));
        if (*metres < kLowestMetres || *metres > kHighestMetres)
            return failure(QStringLiteral("The model holds from 1000 m below sea level to 850 km above it."));
        height = *metres;
    }

    if (entry.date.trimmed().isEmpty()) return failure(QStringLiteral("No date given."));
    const std::optional<QDate> date = parseDate(entry.date);
    if (!date) return failure(QStringLiteral("\"%1\" is no date; write year-month-day, e.g. 2026-03-01.").arg(entry.date));

    Lookup lookup;
    lookup.latitude = *latitude.degrees;
    lookup.longitude = *longitude.degrees;
    lookup.heightMetres = height;
    lookup.date = *date;
    lookup.decimalYear = *field::decimalYear(date->year(), date->month(), date->day());
    lookup.field = field::magneticField(lookup.latitude, lookup.longitude, height / 1000, lookup.decimalYear);
    return lookup;
}

QString moduleDeclination(double degrees) { return fixed(degrees, 1); }

std::optional<QString> moduleDeclination(const Lookup& lookup)
{
    if (!lookup.ok() || !lookup.field.declination) return std::nullopt;
    return moduleDeclination(*lookup.field.declination);
}

QString resultText(const Lookup& lookup)
{
    if (!lookup.ok()) return lookup.error;
    const field::FieldElements& f = lookup.field;
    QStringList lines;
    lines << QStringLiteral("At %1, %2, height %3 m, on %4 (%5):")
                 .arg(hemisphere(lookup.latitude, 'N', 'S'), hemisphere(shownLongitude(lookup.longitude), 'E', 'W'),
                      fixed(lookup.heightMetres, 0), dateText(lookup.date),
                      QString::fromUtf8(field::wmm2025().name.data(), qsizetype(field::wmm2025().name.size())));
    if (f.declination) {
        const QString shown = fixed(*f.declination, 2);
        const QString side = shown.toDouble() == 0 ? QString()
                             : *f.declination > 0 ? QStringLiteral(" E")
                                                  : QStringLiteral(" W");
        lines << QStringLiteral("Declination D: %1%2%3, changing %4%2 a year")
                     .arg(fixed(std::fabs(*f.declination), 2), kDegree, side,
                          signedFixed(f.declinationPerYear.value_or(0), 2));
    } else {
        lines << QStringLiteral("Declination D: undefined at a geographic pole");
    }
    lines << QStringLiteral("Inclination I: %1%2").arg(fixed(f.inclination, 2), kDegree);
    lines << QStringLiteral("Horizontal field H: ") + nanotesla(f.horizontal);
    lines << QStringLiteral("Total field F: ") + nanotesla(f.total);
    if (f.outsideValidity) lines << sentence(QString::fromUtf8(f.warning.data(), qsizetype(f.warning.size())));
    if (const std::optional<QString> value = moduleDeclination(lookup))
        lines << QStringLiteral("East positive, as the module takes it: Use sets the declination to %1.").arg(*value);
    return lines.join(QLatin1Char('\n'));
}

QString placeText(const Entry& entry)
{
    QString text = entry.latitude.trimmed() + QStringLiteral(", ") + entry.longitude.trimmed();
    const std::optional<double> height = field::parseDecimal(entry.height.toStdString());
    if (height && *height != 0) text += QStringLiteral(", ") + entry.height.trimmed() + QStringLiteral(" m");
    return text;
}

}  // namespace fieldlookup
