#pragma once
// How good the heading is, below the current reading on the "Test" tab: a strip chart of
// the last minute and the figures of the last seconds and since test mode started. It
// takes every heading the display takes, stamped with the window's clock, and shows
// them at its own pace: the chart scrolls one pixel column at a time and the figures
// change twice a second, however fast the module streams.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include "headingchartmath.h"
#include "headingstatistics.h"
#include "../link/systemclock.h"

class HeadingChart;
class HeadingFiguresLabel;
class QPushButton;

class HeadingEvaluation : public QObject {
public:
    // A null clock stands for the system's.
    HeadingEvaluation(const Clock* clock, HeadingChart* chart, HeadingFiguresLabel* figures,
                      QPushButton* reset, QObject* parent = nullptr);

    static constexpr double kWindowSeconds = 10;

    // Test mode started: chart and figures afresh, in the module's unit.
    void start(bool mils);
    // A heading as the module sent it. -1 (the module has no heading) is no reading;
    // one outside the module's range is none either, and is counted on the chart; a
    // change of unit starts afresh.
    void add(float heading, bool mils);
    // Test mode stopped: the chart stands still and keeps its picture.
    void stop();
    // "Reset": the figures start afresh; the chart carries on.
    void reset();
    // Chart and figures brought up to the clock now (the timer does this while running).
    void refresh();

    bool running() const { return mRunning; }
    const HeadingStatistics& statistics() const { return mStatistics; }
    const headingchart::Trace& trace() const { return mTrace; }
    // Headings out of the module's range left out since test mode started.
    qint64 outOfRange() const { return mOutOfRange; }

private:
    double seconds() const;  // since the start, by the clock
    void restart(bool mils);
    void tick();
    void tickAfter(int milliseconds);
    void showFigures();
    void showChart(double now);

    const Clock* mClock;
    SystemClock mSystemClock;
    HeadingChart* mChart;
    HeadingFiguresLabel* mFigures;
    bool mMils = false;
    bool mRunning = false;
    qint64 mStartTicks = 0;
    double mFiguresShownAt = -1;
    HeadingStatistics mStatistics;
    headingchart::Trace mTrace;
    qint64 mOutOfRange = 0;
    // One tick a pixel column. While headings stream in, the tick that is due is made
    // in the wake-up that brought one; the timer ticks only when none comes.
    QTimer mTimer;
    int mTickMs = 200;
    QElapsedTimer mSinceTick;
    bool mHeadingSinceTick = false;
};
