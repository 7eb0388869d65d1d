#pragma once
// Running figures of a stream of headings, over the last seconds and since the start,
// as plain arithmetic. A heading is an angle: 359.9 and 0.1 lie 0.2 apart, so the mean
// and spread are circular, and minimum, maximum and turn rate follow the track the
// readings took (each step the short way round) instead of the raw numbers.
#include <QtGlobal>

#include <deque>

struct HeadingFigures {
    qsizetype count = 0;
    // 0 with fewer than two readings or while no time has passed between them.
    double readingsPerSecond = 0;
    // false with no reading, or when the readings cancel out (evenly round the circle)
    // and so point nowhere: mean and standard deviation then mean nothing.
    bool hasMean = false;
    double mean = 0;               // in [0, full turn)
    double standardDeviation = 0;  // circular: sqrt(-2 ln R), R the mean resultant length
    // The arc the readings swept, from minimum clockwise to maximum; both in [0, full
    // turn). Once the track has gone a whole turn round, every heading was passed: the
    // arc is the whole circle, minimum 0, maximum a full turn.
    double minimum = 0;
    double maximum = 0;
    double peakToPeak = 0;  // length of that arc, at most a full turn
    // Least-squares slope of the track against time, units a second, clockwise
    // positive; 0 while no time has passed.
    double turnRate = 0;
};

class HeadingStatistics {
public:
    // fullTurn: 360 for degrees, 6400 for mils.
    explicit HeadingStatistics(double fullTurn = 360, double windowSeconds = 10);

    // A reading at a time in seconds. Times that run backwards are taken as the last
    // one. A value that is no number is ignored; any other is taken modulo a turn.
    void add(double seconds, double heading);
    void clear();

    double fullTurn() const { return mFullTurn; }
    double windowSeconds() const { return mWindowSeconds; }

    // The readings of the last windowSeconds up to the newest one (so the figures hold
    // still once the readings stop), and every reading since the start.
    HeadingFigures window() const;
    HeadingFigures sinceStart() const;

private:
    struct Reading {
        double time;
        double track;  // unwrapped: the heading plus the whole turns gone round
        double cosine, sine;
    };
    // Sums of a set of readings; time and track relative to an origin so the squares
    // keep their precision.
    struct Sums {
        double n = 0, cosine = 0, sine = 0;
        double t = 0, tt = 0, x = 0, tx = 0;
        double originTime = 0, originTrack = 0;
        void add(const Reading& r, double sign);
        HeadingFigures figures(double fullTurn, double firstTime, double lastTime,
                               double lowTrack, double highTrack) const;
    };
    void rebuildWindowSums();

    double mFullTurn;
    double mWindowSeconds;

    bool mStarted = false;
    double mLastTime = 0;
    double mLastHeading = 0;
    double mLastTrack = 0;

    Sums mAll;
    double mFirstTime = 0;
    double mLowTrack = 0, mHighTrack = 0;

    std::deque<Reading> mWindow;
    Sums mWindowSums;
    qsizetype mRemovedSinceRebuild = 0;
    // The candidates for the window's lowest and highest track, in time order: each
    // reading that a later, lower (higher) one cannot outlast is dropped.
    std::deque<Reading> mLows, mHighs;
};
