#pragma once
// Runs an action at most about so many times a second however often it is asked for.
// An ask once the interval since the last run is up runs the action as soon as the
// event loop is free: after the rest of the batch being handled, so the batch's latest
// is what shows, and in the same wake-up. Asks within the interval are gathered and
// run together by the first ask after the interval is up: a stream brings one soon,
// and the run then costs no wake-up of its own. When none comes, a timer runs them a
// little after the interval. Nothing asked for is left undone. What the action shows (a
// label's latest text, a graph's latest points) is kept by its owner; only the showing
// waits.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

class Pace : public QObject {
public:
    Pace(QObject* parent, int perSecond, std::function<void()> action);

    void ask();
    // Runs the action now if an ask is waiting (what it shows is about to be read or hidden).
    void flush();
    bool waiting() const { return mWaiting; }
    int intervalMs() const { return mIntervalMs; }
    // A pace set by its interval rather than by runs a second (0: every ask's batch).
    void setIntervalMs(int milliseconds);

    // An ask this close to the end of the interval counts as after it: a stream read
    // once an interval (a read every 100 ms for a pace of ten a second) is then shown
    // as each batch is read, not a few milliseconds later at a wake-up of its own.
    static constexpr int kSlackMs = 5;
    // How long after the interval the timer waits for an ask before running on its
    // own: longer than the pause between two reads of a stream (20 ms), so that a
    // stream never needs it. Only the last of a burst waits this much longer.
    static constexpr int kGraceMs = 25;

private:
    void run();

    std::function<void()> mAction;
    int mIntervalMs;
    bool mWaiting = false;
    QElapsedTimer mSinceRun;
    QTimer mDue;
};
