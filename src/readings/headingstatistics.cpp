/*
 * Keeps running sums so that each add costs about the same, however many readings have come. add
 * wraps the heading, unwraps it into a track by short steps, and feeds one Reading both to the
 * since-start sums and to the window. The window's sums, its reading deque and its low and high
 * candidates are trimmed by time as readings age out. Sums::figures turns summed cosines and sines
 * into the circular mean and spread, the extreme tracks into the swept arc, and the time and track
 * sums into a least-squares slope.
 */
#include "headingstatistics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "headingmath.h"

namespace {
// Below this mean resultant length the readings point nowhere in particular.
constexpr double kNoDirection = 1e-9;
}  // namespace

using headingmath::shortStep;
using headingmath::wrapped;

HeadingStatistics::HeadingStatistics(double fullTurn, double windowSeconds)
    : mFullTurn(fullTurn > 0 ? fullTurn : 360), mWindowSeconds(windowSeconds > 0 ? windowSeconds : 10)
{
}

void HeadingStatistics::clear()
{
    *this = HeadingStatistics(mFullTurn, mWindowSeconds);
}

// The sign is +1 to put a reading in and -1 to take it back out, so the window's sums follow its
// deque.
void HeadingStatistics::Sums::add(const Reading& r, double sign)
{
    const double t0 = r.time - originTime;
    const double x0 = r.track - originTrack;
    n += sign;
    cosine += sign * r.cosine;
    sine += sign * r.sine;
    t += sign * t0;
    tt += sign * t0 * t0;
    x += sign * x0;
    tx += sign * t0 * x0;
}

void HeadingStatistics::add(double seconds, double heading)
{
    if (!std::isfinite(seconds) || !std::isfinite(heading)) return;
    heading = wrapped(heading, mFullTurn);
    // An earlier time is raised to the last one, so every deque stays in time order, which the
    // trimming from the front relies on.
    if (mStarted && seconds < mLastTime) seconds = mLastTime;

    double track = heading;
    // From 359.9 to 0.1 the short step is +0.2, so a track of 359.9 goes on to 360.1.
    if (mStarted) track = mLastTrack + shortStep(mLastHeading, heading, mFullTurn);
    const double angle = heading * 2 * std::numbers::pi / mFullTurn;
    const Reading r{seconds, track, std::cos(angle), std::sin(angle)};

    if (!mStarted) {
        mStarted = true;
        mFirstTime = seconds;
        mLowTrack = mHighTrack = track;
        mAll.originTime = seconds;
        mAll.originTrack = track;
        mWindowSums.originTime = seconds;
        mWindowSums.originTrack = track;
    }
    mLastTime = seconds;
    mLastHeading = heading;
    mLastTrack = track;

    mAll.add(r, 1);
    mLowTrack = std::min(mLowTrack, track);
    mHighTrack = std::max(mHighTrack, track);

    mWindow.push_back(r);
    mWindowSums.add(r, 1);
    while (!mLows.empty() && mLows.back().track >= track) mLows.pop_back();
    mLows.push_back(r);
    while (!mHighs.empty() && mHighs.back().track <= track) mHighs.pop_back();
    mHighs.push_back(r);

    const double oldest = seconds - mWindowSeconds;
    // The newest reading's time is above oldest because the window is positive, so none of these
    // loops empties a deque before calling front().
    while (mWindow.front().time <= oldest) {
        mWindowSums.add(mWindow.front(), -1);
        mWindow.pop_front();
        ++mRemovedSinceRebuild;
    }
    while (mLows.front().time <= oldest) mLows.pop_front();
    while (mHighs.front().time <= oldest) mHighs.pop_front();
    // Taking readings out again and again wears away the sums' precision; once as many
    // have gone as the window holds, they are summed afresh (which costs no more than
    // the removals did).
    if (mRemovedSinceRebuild > qsizetype(mWindow.size()) + 64) rebuildWindowSums();
}

void HeadingStatistics::rebuildWindowSums()
{
    Sums fresh;
    fresh.originTime = mWindow.front().time;
    fresh.originTrack = mWindow.front().track;
    for (const Reading& r : mWindow) fresh.add(r, 1);
    mWindowSums = fresh;
    mRemovedSinceRebuild = 0;
}

HeadingFigures HeadingStatistics::Sums::figures(double fullTurn, double firstTime, double lastTime,
                                                double lowTrack, double highTrack) const
{
    HeadingFigures f;
    f.count = qsizetype(std::llround(n));
    if (f.count == 0) return f;

    const double toUnits = fullTurn / (2 * std::numbers::pi);
    const double resultant = std::hypot(cosine, sine) / n;
    if (resultant > kNoDirection) {
        f.hasMean = true;
        f.mean = wrapped(std::atan2(sine, cosine) * toUnits, fullTurn);
        // Rounding can leave the length of identical readings a hair above 1.
        f.standardDeviation = resultant >= 1 ? 0 : std::sqrt(-2 * std::log(resultant)) * toUnits;
    }

    const double span = highTrack - lowTrack;
    if (span >= fullTurn) {
        f.minimum = 0;
        f.maximum = fullTurn;
        f.peakToPeak = fullTurn;
    } else {
        f.minimum = wrapped(lowTrack, fullTurn);
        f.maximum = wrapped(highTrack, fullTurn);
        f.peakToPeak = span;
    }

    const double elapsed = lastTime - firstTime;
    if (f.count >= 2 && elapsed > 0) {
        // count - 1 intervals over the elapsed time: 11 readings over 2 seconds are 5 a second.
        f.readingsPerSecond = double(f.count - 1) / elapsed;
        // Centred sums: tt - t²/n is n times the variance of time, and tx - t·x/n is n times the
        // covariance with track. Their ratio is the slope in units a second.
        const double timeSpread = tt - t * t / n;
        if (timeSpread > 0) f.turnRate = (tx - t * x / n) / timeSpread;
    }
    return f;
}

HeadingFigures HeadingStatistics::window() const
{
    if (mWindow.empty()) return {};
    return mWindowSums.figures(mFullTurn, mWindow.front().time, mWindow.back().time, mLows.front().track,
                               mHighs.front().track);
}

HeadingFigures HeadingStatistics::sinceStart() const
{
    if (!mStarted) return {};
    return mAll.figures(mFullTurn, mFirstTime, mLastTime, mLowTrack, mHighTrack);
}
