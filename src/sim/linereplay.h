#pragma once
// Plays the module's side of a session recording back to a program: each command the
// program sends is matched to the next command of the recording, and what the module
// sent after that command in the recording is sent again with its recorded timing
// (divided by the speed). Pure code: the caller says what time it is, in milliseconds
// on its own clock, starting at 0.
//
// A command that does not match is reported: when it is one of the next few recorded
// commands, the ones before it are skipped; otherwise it is ignored, and the replay
// waits on for the command it expected. When the program sends a command before the
// module's recorded lines before it have all been played (it did not wait as long as
// in the recording), those lines are sent at once, so nothing of the recording is
// lost and its order holds.
//
// The recording is read as a stream, through two readers of the same file: one looks
// ahead for the next few commands, the other plays the module's lines. Its memory does
// not grow with the recording's length, an hour of streaming after one "go" included.
#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>

#include "link/linerecording.h"

class LineReplay {
public:
    // How many recorded commands a command that does not match is looked for in.
    static constexpr int kLookAhead = 8;
    // Bytes that match no recorded command and have no carriage return wait this long
    // for more before they count as a command of their own.
    static constexpr double kUnendedCommandMs = 200;
    // The most one take() hands out, unless one line is longer; the rest follows at the
    // next.
    static constexpr qsizetype kLargestTake = 64 * 1024;

    // commands and lines: two devices open on the same recording, able to seek.
    LineReplay(std::unique_ptr<QIODevice> commands, std::unique_ptr<QIODevice> lines, double speed = 1.0);
    // A recording held in memory.
    explicit LineReplay(const QByteArray& recording, double speed = 1.0);

    // Why a program that connects gets no answer from a recording whose first commands
    // (at least kLookAhead + 2 of them, where it has them) are these, or an empty text.
    // A program connecting sends the halt and, once answered, "b?".
    static QString connectionMissing(const QList<QByteArray>& firstCommands);

    // The program wrote bytes at nowMs.
    void hostWrite(QByteArrayView bytes, double nowMs);
    // What the module sends up to nowMs, since the last call, kLargestTake at most.
    QByteArray take(double nowMs);
    // Lines for the standard error since the last call.
    QStringList takeReports() { return std::exchange(mReports, {}); }
    // Every recorded command was matched (or skipped) and everything was played.
    bool finished() const;
    // The recorded commands read so far: all of them once finished().
    qsizetype commandCount() const { return mCommandsRead; }
    qsizetype matchedCount() const { return mMatched; }

private:
    struct Command {
        QByteArray bytes;
        qint64 ms = 0;     // in the recording
        qint64 after = 0;  // where the line after it starts
    };
    // A matched command whose recorded lines are still to come.
    struct Start {
        Command command;
        double nowMs = 0;
    };
    void fillAhead();
    void match(double nowMs);
    void start(Command command, double nowMs);
    void play(double nowMs);
    // The next recorded line of the step being played into mLine; false when the step
    // has no more.
    bool nextLine();

    std::unique_ptr<QIODevice> mCommandDevice, mLineDevice;
    linerecording::Reader mCommands, mLines;
    double mSpeed;

    // The next recorded commands, the one expected first.
    std::deque<Command> mAhead;
    bool mAheadAtEnd = false;
    qsizetype mCommandsRead = 0;
    qsizetype mMatched = 0;
    QByteArray mInput;  // from the program, not matched yet
    double mInputSince = 0;

    // The step being played: the lines after its command (at first, the lines before
    // the first command), due at mStartNowMs + (time - mStartMs) / speed.
    std::deque<Start> mStarts;  // matched, not yet being played
    double mStartNowMs = 0;
    qint64 mStartMs = 0;
    std::optional<linerecording::Event> mLine;
    bool mStepDone = false;
    // Lines sent at once because the program moved on: how many, and when the last
    // was due.
    int mSentAtOnce = 0;
    std::optional<double> mLastSentAtOnceDueMs;

    QByteArray mOut;
    QStringList mReports;
};
