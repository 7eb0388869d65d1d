#pragma once
// Guarded access to the preferences file's path: it is read only when it is a regular
// file of a sane size holding text (it is written through SaveTarget, which refuses
// anything else). Anything else at the path is not ours.
#include <QByteArray>
#include <QString>

namespace prefs {

// The file has five short lines; anything larger is not a preferences file.
inline constexpr qint64 kLargestFile = 64 * 1024;

struct FileRead {
    enum class Outcome { Missing, Read, Refused };
    Outcome outcome = Outcome::Missing;
    QByteArray text;  // Read: the file's bytes
    QString why;      // Refused: why it is not used, as the system log says it
    bool regularFile = false;  // Refused: it is a regular file (not a FIFO, device, folder)
};

// Where a file that could not be read is kept, beside the new one.
inline constexpr const char* kUnreadableSuffix = ".unreadable";

// Never blocks on the path: a FIFO or a device is refused without being opened (its
// type is asked of the path, then again of what was opened).
FileRead readFile(const QString& path);

// Moves the file at path to aside, replacing what was there. Returns why it could not,
// or an empty string.
QString keepAside(const QString& path, const QString& aside);

// Whether text can be the preferences file's: no bytes that a text file does not hold
// (controls other than tab, CR and LF). Empty text is a file with nothing set.
bool isText(QByteArrayView text);

// Writes text as the whole file at path (its folder made if need be), through
// SaveTarget: replaced whole, never into a device, a FIFO, a socket or a folder, and
// readable and writable by its owner afterwards. Returns why it could not, or an empty
// string. The preferences file and the look-up's place file are written so.
QString writeFile(const QString& path, const QByteArray& text);

}  // namespace prefs
