#include "headingevaluation.h"

#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "headingchart.h"
#include "readingformat.h"
#include "headingfigureslabel.h"
#include "headingfigurestext.h"
#include "headingmath.h"
#include "../ui/pace.h"

namespace {
// Figures that change faster cannot be read, and the table is the dearest part to lay
// out and draw.
constexpr double kFiguresEverySeconds = 0.5;

double turnOf(bool mils) { return mils ? headingmath::kMilsTurn : headingmath::kDegreesTurn; }
}  // namespace

HeadingEvaluation::HeadingEvaluation(const Clock* clock, HeadingChart* chart, HeadingFiguresLabel* figures,
                                     QPushButton* reset, QObject* parent)
    : QObject(parent),
      mClock(clock ? clock : &mSystemClock),
      mChart(chart),
      mFigures(figures),
      mStatistics(headingmath::kDegreesTurn, kWindowSeconds),
      mTrace(headingmath::kDegreesTurn, chart->spanSeconds())
{
    connect(reset, &QPushButton::clicked, this, &HeadingEvaluation::reset);
    mTimer.setObjectName(QStringLiteral("TimerHeadingChart"));
    mTimer.setSingleShot(true);
    connect(&mTimer, &QTimer::timeout, this, &HeadingEvaluation::tick);
    mChart->setTrace(&mTrace, 0);
    showFigures();
}

double HeadingEvaluation::seconds() const { return double(mClock->ticks() - mStartTicks) / 60.0; }

void HeadingEvaluation::restart(bool mils)
{
    mMils = mils;
    mStartTicks = mClock->ticks();
    mStatistics = HeadingStatistics(turnOf(mils), kWindowSeconds);
    mOutOfRange = 0;
    mChart->setNote({});
    mTrace = headingchart::Trace(turnOf(mils), mChart->spanSeconds());
}

void HeadingEvaluation::start(bool mils)
{
    restart(mils);
    mRunning = true;
    // One tick a pixel column: the chart scrolls as smoothly as its pixels allow.
    mTickMs = std::clamp(int(std::lround(mChart->secondsPerColumn() * 1000)), 33, 250);
    refresh();
    tickAfter(mTickMs);
}

void HeadingEvaluation::tickAfter(int milliseconds)
{
    mSinceTick.start();
    mHeadingSinceTick = false;
    mTimer.start(milliseconds);
}

void HeadingEvaluation::add(float heading, bool mils)
{
    if (heading == -1.0f) return;
    if (mRunning) {
        mHeadingSinceTick = true;
        // Due (or all but): after the batch in hand, in this wake-up.
        if (mSinceTick.elapsed() >= mTickMs - Pace::kSlackMs && mTimer.remainingTime() != 0) mTimer.start(0);
    }
    if (mils != mMils) {
        restart(mils);
        refresh();
    }
    // Outside the module's range: not averaged, not drawn, counted on the chart.
    if (!readingformat::inRange(heading, mils)) {
        ++mOutOfRange;
        mChart->setNote(readingformat::outOfRangeText(mOutOfRange));
        return;
    }
    const double now = seconds();
    mStatistics.add(now, heading);
    mTrace.add(now, heading);
}

void HeadingEvaluation::stop()
{
    if (!mRunning) return;
    refresh();
    mRunning = false;
    mTimer.stop();
}

void HeadingEvaluation::reset()
{
    mStatistics.clear();
    showFigures();
}

void HeadingEvaluation::refresh()
{
    if (mRunning) showChart(seconds());
    else mChart->update();  // stopped: the right edge stays where it stopped
    showFigures();
}

void HeadingEvaluation::tick()
{
    const double now = seconds();
    showChart(now);
    if (mFiguresShownAt < 0 || now - mFiguresShownAt >= kFiguresEverySeconds || now < mFiguresShownAt)
        showFigures();
    // A stream is waited for a little past the column, so that its next heading makes
    // the tick; a silent module's chart scrolls on at the column's pace.
    tickAfter(mHeadingSinceTick ? mTickMs + Pace::kGraceMs : mTickMs);
}

void HeadingEvaluation::showChart(double now)
{
    // The right edge on a whole column, so a reading keeps its column as the chart
    // scrolls and the picture moves by whole pixels.
    const double column = mChart->secondsPerColumn();
    mChart->setTrace(&mTrace, std::ceil(now / column) * column);
    mChart->update();
}

void HeadingEvaluation::showFigures()
{
    mFiguresShownAt = seconds();
    mFigures->setRows(headingfigures::rows(mStatistics.window(), mStatistics.sinceStart(), mStatistics.fullTurn(),
                                           mStatistics.windowSeconds()));
}
