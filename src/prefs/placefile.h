#pragma once
// "DravikStudio.place" beside the preferences file: the user's place for the magnetic
// model, as they typed it into the declination look-up, and the declination last set
// from it. A file of its own, so that the five-line preferences file stays as it is.
//
// The text is one "KEY:value" a line: LATITUDE, LONGITUDE, HEIGHT (metres), DATE (the
// day the declination was looked up for, yyyy-MM-dd) and DECLINATION (as it was sent to
// the module). A key counts only at the start of its line, a later line overrides an
// earlier one, and lines with other keys are ignored. What the values mean is the
// reader's to judge: the file may have been edited by hand.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace prefs {

inline constexpr const char* kPlaceFileName = "DravikStudio.place";

struct Place {
    QString latitude;     // as typed, e.g. "52 31.2 N"
    QString longitude;    // as typed, e.g. "13 24.6 E"
    QString height;       // metres, as typed; empty for 0
    QString date;         // the day the declination below was for; may be empty
    QString declination;  // the value "Use" sent, e.g. "5.1"; may be empty
    bool operator==(const Place&) const = default;
};

// None unless both LATITUDE and LONGITUDE are there.
std::optional<Place> parsePlace(QByteArrayView text);
// The lines, each ended by "\n"; a line break inside a value is written as a blank.
QByteArray placeText(const Place& place);

QString placePath(const QString& folder);
// The place in folder's file; none when there is no file, or it is no regular text
// file of at most 64 KiB (a FIFO or a device is never opened), or holds no place.
std::optional<Place> readPlace(const QString& folder);
// Writes the file whole; why it could not, or an empty string.
QString writePlace(const QString& folder, const Place& place);

}  // namespace prefs
