#pragma once
// The heading strip chart's arithmetic, kept free of widgets: the headings of the last
// seconds as a track (each step the short way round, so 359.9 to 0.1 is a step of 0.2),
// a vertical axis that follows the data with round ticks in degrees or mils, and the
// trace in pixels, one column at a time.
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <deque>

namespace headingchart {

struct Sample {
    double time;   // seconds
    double track;  // the heading plus the whole turns gone round since the first
};

// The headings of the last keepSeconds, up to the newest.
class Trace {
public:
    Trace(double fullTurn, double keepSeconds);
    // A value that is no number is ignored; times that run backwards are taken as the
    // last one.
    void add(double seconds, double heading);
    void clear() { mSamples.clear(); }
    const std::deque<Sample>& samples() const { return mSamples; }
    double fullTurn() const { return mFullTurn; }

private:
    double mFullTurn;
    double mKeepSeconds;
    std::deque<Sample> mSamples;
};

struct Axis {
    double low = 0;   // in track units: may lie beyond one turn, the labels wrap
    double high = 360;
    double step = 90;  // between ticks, a whole number of them from low to high
    // The readings went round more than the circle: the axis shows the whole turn and
    // the trace is drawn modulo a turn, broken where it crosses north.
    bool wholeCircle = false;
};

// An axis from below lowTrack to above highTrack in round steps, at most maxIntervals
// of them. Degrees step 0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30, 45, 90; mils 1, 2, 5, 10,
// 20, 50, 100, 200, 400, 800, 1600. A still reading still gets a small range (one
// degree, twenty mils) so its jitter shows without filling the chart.
Axis verticalAxis(double lowTrack, double highTrack, double fullTurn, int maxIntervals);

// The tick values from low to high.
QList<double> tickValues(const Axis& axis);

// A tick's text: the heading it stands for (modulo a turn; the whole circle's top reads
// a full turn), with one decimal for steps under a whole unit.
QString tickLabel(double value, const Axis& axis, double fullTurn);

// The samples from startTime to endTime as polylines in plot: one pixel column per
// (endTime - startTime) / plot.width() seconds, each column drawn from its first
// reading through its lowest and highest to its last, so that thousands of readings
// cost no more than the columns they fall in. On a whole-circle axis a step across
// north ends the line at one edge and starts a new one at the other.
QList<QPolygonF> tracePolylines(const std::deque<Sample>& samples, double startTime, double endTime,
                                const Axis& axis, double fullTurn, const QRectF& plot);

}  // namespace headingchart
