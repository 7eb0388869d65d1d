#pragma once
// The session recording's file format, written and read by pure functions.
//
// A recording is UTF-8 text (in fact ASCII), one event per line, each line ended by a
// line feed:
//
//     # Dravik Studio line recording
//     # started 2026-12-13 14:02:11.250
//     0 > h\r
//     12 < $h*68\r\n
//     15 > b?\r
//
// An event line is the time in milliseconds since the recording started, a blank,
// the direction (">" bytes the program sent to the module, "<" bytes it received
// from the module), a blank, and the bytes. Bytes from "!" to "~" stand for
// themselves, and so does a blank unless it is the last byte; a backslash is written
// "\\", carriage return "\r", line feed "\n", tab "\t", and any other byte "\x" and
// two hex digits ("\x13" for XOFF, "\x20" for a closing blank). A received line is
// one event, timed by its first byte; a command the program wrote is one event.
// Lines starting with "#" are comments and blank lines are skipped. Times never go
// backwards.
#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "linetraffic.h"

namespace linerecording {

struct Event {
    qint64 ms = 0;  // since the recording started
    LineDirection direction = LineDirection::ToModule;
    QByteArray bytes;
    bool operator==(const Event&) const = default;
};

// The comment lines a recording starts with.
QByteArray header(const QDateTime& started);
// One event line, with its line feed.
QByteArray eventLine(qint64 ms, LineDirection direction, QByteArrayView bytes);
QByteArray escaped(QByteArrayView bytes);
// Nothing when the text is no valid escaped form.
std::optional<QByteArray> unescaped(QByteArrayView text);

struct Problem {
    int line = 0;  // from 1
    QString text;
};
struct Reading {
    QList<Event> events;
    // Lines that were not events, each with why; none of them stopped the reading.
    QList<Problem> problems;
};
// Reads a recording. A last line without its line feed was cut off while it was
// written (the program ended in the middle): it is left out and said so.
Reading read(QByteArrayView text);

}  // namespace linerecording
