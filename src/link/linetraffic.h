#pragma once
// The traffic of the line as rows: every command written to the port is one row, and
// what the port reads is cut into rows at each line end, the way the dispatcher cuts
// it (a carriage return, with a line feed right after it). Only the newest rows are
// kept; rows are numbered from the first ever added, so a view can tell which of the
// rows it shows have dropped off. Pure code: the caller says what time it is.
#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <deque>

#include "wireprotocol.h"

enum class LineDirection : quint8 {
    ToModule,    // written by the program
    FromModule,  // read from the port
};

class LineTraffic {
public:
    static constexpr qsizetype kDefaultCapacity = 100000;
    // A received line that stays incomplete this long is shown as it is (a module at
    // another line rate sends noise without line ends).
    static constexpr qint64 kIncompleteLineMs = 500;
    // ...and so is one that grows this long without an end: the longest line the
    // program takes (the receive buffer's limit, then a carriage return and line
    // feed). A longer one is noise to the program, and is cut into rows of this length.
    static constexpr qsizetype kLongestRow = wire::kLongestIncompleteLine + 2;

    struct Row {
        qint64 timeMs = 0;  // when its first byte was seen, milliseconds since the epoch
        qint64 gapMs = 0;   // since the row before it (0 for the very first)
        LineDirection direction = LineDirection::ToModule;
        QByteArrayView bytes;  // valid until the next change of the traffic
    };

    explicit LineTraffic(qsizetype capacity = kDefaultCapacity);

    // One command written to the port. A received line still incomplete came first
    // and becomes a row of its own.
    void addSent(QByteArrayView bytes, qint64 timeMs);
    // Bytes read from the port.
    void addReceived(QByteArrayView bytes, qint64 timeMs);
    // A received line incomplete for kIncompleteLineMs by nowMs becomes a row; with
    // force, any incomplete line does.
    void closeIncompleteLine(qint64 nowMs, bool force = false);
    bool hasIncompleteLine() const { return !mPartial.isEmpty(); }

    // Rows first() to end() - 1 are kept; first() is also how many have dropped off.
    qint64 first() const { return mFirst; }
    qint64 end() const { return mFirst + qint64(mRows.size()); }
    qsizetype capacity() const { return mCapacity; }
    Row row(qint64 number) const;
    // Forgets every row (the numbering goes on).
    void clear();

private:
    struct Stored {
        qint64 timeMs;
        qint64 gapMs;
        qint64 offset;  // into the text store, counted from its logical start
        quint32 length;
        LineDirection direction;
    };
    void append(QByteArrayView bytes, qint64 timeMs, LineDirection direction);
    void dropOldest();

    qsizetype mCapacity;
    std::deque<Stored> mRows;
    qint64 mFirst = 0;
    qint64 mLastTimeMs = 0;
    bool mAny = false;
    // The rows' bytes one after another; mText[0] is logical offset mTextBase.
    QByteArray mText;
    qint64 mTextBase = 0;
    // The last row is a received line that ended a read with its carriage return.
    bool mLastRowWantsLineFeed = false;
    QByteArray mPartial;  // a received line still waiting for its end
    qint64 mPartialSince = 0;
};
