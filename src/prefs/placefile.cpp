#include "placefile.h"

#include <QDir>

#include "keylines.h"
#include "preferencesfileaccess.h"

namespace prefs {

namespace {
const KeyLine<Place> kKeys[] = {
    {"LATITUDE:", &Place::latitude},       {"LONGITUDE:", &Place::longitude},
    {"HEIGHT:", &Place::height},           {"DATE:", &Place::date},
    {"DECLINATION:", &Place::declination},
};
constexpr unsigned kLatitude = 1u << 0, kLongitude = 1u << 1;
}  // namespace

std::optional<Place> parsePlace(QByteArrayView text)
{
    Place place;
    const unsigned found = readKeyLines(text, kKeys, place);
    if (!(found & kLatitude) || !(found & kLongitude)) return std::nullopt;
    return place;
}

QByteArray placeText(const Place& place) { return keyLinesText(place, kKeys); }

QString placePath(const QString& folder) { return QDir(folder).filePath(QString::fromLatin1(kPlaceFileName)); }

std::optional<Place> readPlace(const QString& folder)
{
    const FileRead file = readFile(placePath(folder));
    if (file.outcome != FileRead::Outcome::Read) return std::nullopt;
    return parsePlace(file.text);
}

QString writePlace(const QString& folder, const Place& place)
{
    return writeFile(placePath(folder), placeText(place));
}

}  // namespace prefs
