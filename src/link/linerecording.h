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
#include <functional>
#include <optional>

#include "linetraffic.h"

class QIODevice;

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
// Longer than any line a recording holds (a received line of the receive buffer's
// limit, every byte escaped): a longer one is no event, and is not kept in memory.
inline constexpr qsizetype kLongestLine = 1024 * 1024;

// Reads a recording. A last line without its line feed was cut off while it was
// written (the program ended in the middle): it is left out and said so.
Reading read(QByteArrayView text);

// Reads a recording from a device one line at a time, so that a recording of any
// length takes the same memory. Lines that are no events are skipped, each told to
// the problem handler (when there is one) as read() lists them.
class Reader {
public:
    using ProblemHandler = std::function<void(const Problem&)>;
    explicit Reader(QIODevice& device, ProblemHandler problems = {});

    // The next event, or nothing at the end of the recording.
    std::optional<Event> next();
    // Where the line after the last one read starts.
    qint64 position() const;
    // Goes on reading at position, the start of a line after an event at lastMs (a
    // position() seen before). Line numbers are not known after it.
    bool seek(qint64 position, qint64 lastMs);

private:
    void problem(const char* why);

    QIODevice& mDevice;
    ProblemHandler mProblems;
    QByteArray mBuffer;
    int mNumber = 0;
    qint64 mLastMs = 0;
};

}  // namespace linerecording
