#include "placefile.h"

#include <QDir>

#include "preferences.h"
#include "preferencesfileaccess.h"

namespace prefs {

namespace {
struct Key {
    const char* name;
    QString Place::*field;
};
const Key kKeys[] = {
    {"LATITUDE:", &Place::latitude},       {"LONGITUDE:", &Place::longitude},
    {"HEIGHT:", &Place::height},           {"DATE:", &Place::date},
    {"DECLINATION:", &Place::declination},
};

QByteArray oneLine(const QString& value)
{
    QByteArray bytes = value.toUtf8();
    bytes.replace('\r', ' ');
    bytes.replace('\n', ' ');
    return bytes;
}
}  // namespace

std::optional<Place> parsePlace(QByteArrayView text)
{
    Place place;
    bool latitude = false, longitude = false;
    for (QByteArrayView line : splitLines(text)) {
        for (const Key& key : kKeys) {
            const QByteArrayView name(key.name);
            if (!line.startsWith(name)) continue;
            place.*key.field = QString::fromUtf8(line.sliced(name.size()));
            latitude = latitude || key.field == &Place::latitude;
            longitude = longitude || key.field == &Place::longitude;
        }
    }
    if (!latitude || !longitude) return std::nullopt;
    return place;
}

QByteArray placeText(const Place& place)
{
    QByteArray text;
    for (const Key& key : kKeys) text += key.name + oneLine(place.*key.field) + '\n';
    return text;
}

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
