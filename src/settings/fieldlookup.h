#pragma once
// The declination look-up's pure part: what the user typed into the dialog (latitude,
// longitude, height in metres, date) turned into the World Magnetic Model's field at
// that place and day, or into the reason it cannot be; and the texts that say it.
// No widgets: the dialog (declinationlookup.h), the Configuration tab and the tests
// use it alike.
#include <QDate>
#include <QString>
#include <optional>

#include "field/wmm.h"

namespace fieldlookup {

// The dialog's fields, as typed.
struct Entry {
    QString latitude;   // "52 31.2 N", "52.52", "-33.87"
    QString longitude;  // "13 24.6 E", "13.41", "-70.6"
    QString height = QStringLiteral("0");  // metres above the WGS84 ellipsoid; empty is 0
    QString date;       // yyyy-MM-dd
    bool operator==(const Entry&) const = default;
};

// The heights the model is made for, in metres: 1 km below the ellipsoid to 850 km
// above it.
inline constexpr double kLowestMetres = -1000;
inline constexpr double kHighestMetres = 850000;

struct Lookup {
    QString error;  // why the entry gives no field; empty when it does
    double latitude = 0;      // degrees, north positive
    double longitude = 0;     // degrees, east positive
    double heightMetres = 0;
    QDate date;
    double decimalYear = 0;
    field::FieldElements field;

    bool ok() const { return error.isEmpty(); }
};

// The fields are read in the dialog's order; the first that cannot be read is the error.
Lookup lookUp(const Entry& entry);

// A day as the dialog writes it (2026-03-01), and read back: none for text that is no
// such date (2026-02-30, 1.3.2026).
QString dateText(const QDate& date);
std::optional<QDate> parseDate(const QString& text);

// The declination as the module takes it: degrees east of true north, east positive
// and west negative, one decimal ("5.1", "-3.3", "0.0"; never "-0.0").
QString moduleDeclination(double degrees);
// The same for a look-up; none when it failed or lies at a geographic pole, where the
// declination is undefined: then there is nothing to use.
std::optional<QString> moduleDeclination(const Lookup& lookup);

// What the dialog shows for a look-up: where and when, D with E or W and its yearly
// change, I, H and F, the model's warning for a day outside its years, and what "Use"
// sets. Lines joined by "\n". For a failed look-up, the error as a sentence.
QString resultText(const Lookup& lookup);

// The place as the user wrote it, for the log and the Accuracy tab:
// "52 31.2 N, 13 24.6 E" and ", 35 m" when the height is not 0.
QString placeText(const Entry& entry);

}  // namespace fieldlookup
