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
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <deque>

#include "link/linerecording.h"

class LineReplay {
public:
    // How many recorded commands a command that does not match is looked for in.
    static constexpr int kLookAhead = 8;
    // Bytes that match no recorded command and have no carriage return wait this long
    // for more before they count as a command of their own.
    static constexpr double kUnendedCommandMs = 200;

    LineReplay(const QList<linerecording::Event>& events, double speed = 1.0);

    // The program wrote bytes at nowMs.
    void hostWrite(QByteArrayView bytes, double nowMs);
    // What the module sends up to nowMs, since the last call.
    QByteArray take(double nowMs);
    // Lines for the standard error since the last call.
    QStringList takeReports() { return std::exchange(mReports, {}); }
    // Every recorded command was matched (or skipped) and everything was played.
    bool finished() const { return mNext >= mSteps.size() && mScheduled.empty(); }
    qsizetype commandCount() const { return mSteps.size(); }
    qsizetype matchedCount() const { return mMatched; }

private:
    struct Reply {
        double offsetMs;  // after its command, in the recording
        QByteArray bytes;
    };
    struct Step {
        QByteArray command;
        QList<Reply> replies;
    };
    struct Scheduled {
        double dueMs;
        QByteArray bytes;
    };
    void match(double nowMs);
    void play(const Step& step, double nowMs);
    void collectDue(double nowMs);

    double mSpeed;
    QList<Reply> mLead;  // what the module sent before the first recorded command
    QList<Step> mSteps;
    qsizetype mNext = 0;
    qsizetype mMatched = 0;
    QByteArray mInput;        // from the program, not matched yet
    double mInputSince = 0;
    std::deque<Scheduled> mScheduled;
    QByteArray mOut;
    QStringList mReports;
};
