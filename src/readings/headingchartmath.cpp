#include "headingchartmath.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "headingmath.h"

namespace headingchart {

namespace {

constexpr double kDegreeSteps[] = {0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30, 45, 90};
constexpr double kMilSteps[] = {1, 2, 5, 10, 20, 50, 100, 200, 400, 800, 1600};

bool isMils(double fullTurn) { return fullTurn == headingmath::kMilsTurn; }

// Room above and below the readings, so the trace does not run along the frame.
constexpr double kMargin = 0.04;

}  // namespace

Trace::Trace(double fullTurn, double keepSeconds)
    : mFullTurn(fullTurn > 0 ? fullTurn : headingmath::kDegreesTurn), mKeepSeconds(keepSeconds)
{
}

void Trace::add(double seconds, double heading)
{
    if (!std::isfinite(seconds) || !std::isfinite(heading)) return;
    heading = headingmath::wrapped(heading, mFullTurn);
    double track = heading;
    if (!mSamples.empty()) {
        const Sample& last = mSamples.back();
        seconds = std::max(seconds, last.time);
        track = last.track + headingmath::shortStep(headingmath::wrapped(last.track, mFullTurn), heading, mFullTurn);
    }
    mSamples.push_back({seconds, track});
    while (mSamples.front().time < seconds - mKeepSeconds) mSamples.pop_front();
}

Axis verticalAxis(double lowTrack, double highTrack, double fullTurn, int maxIntervals)
{
    const bool mils = isMils(fullTurn);
    const auto* steps = mils ? std::begin(kMilSteps) : std::begin(kDegreeSteps);
    const auto* stepsEnd = mils ? std::end(kMilSteps) : std::end(kDegreeSteps);
    maxIntervals = std::max(1, maxIntervals);

    Axis whole;
    whole.wholeCircle = true;
    whole.low = 0;
    whole.high = fullTurn;
    whole.step = *std::prev(stepsEnd);
    for (const auto* s = steps; s != stepsEnd; ++s)
        if (fullTurn / *s <= maxIntervals) {
            whole.step = *s;
            break;
        }
    if (!std::isfinite(lowTrack) || !std::isfinite(highTrack)) return whole;
    if (highTrack < lowTrack) std::swap(lowTrack, highTrack);

    const double minSpan = mils ? 20 : 1;
    if (highTrack - lowTrack < minSpan) {
        const double middle = (lowTrack + highTrack) / 2;
        lowTrack = middle - minSpan / 2;
        highTrack = middle + minSpan / 2;
    } else {
        const double margin = (highTrack - lowTrack) * kMargin;
        lowTrack -= margin;
        highTrack += margin;
    }
    for (const auto* s = steps; s != stepsEnd; ++s) {
        // Whole ticks counted in integers, so 0.1 steps do not drift.
        const double first = std::floor(lowTrack / *s + 1e-9);
        const double last = std::ceil(highTrack / *s - 1e-9);
        if (last - first > maxIntervals) continue;
        Axis axis;
        axis.low = first * *s;
        axis.high = last * *s;
        axis.step = *s;
        if (axis.high - axis.low > fullTurn) break;  // a heading would show twice
        return axis;
    }
    return whole;
}

QList<double> tickValues(const Axis& axis)
{
    QList<double> values;
    if (!(axis.step > 0) || !(axis.high >= axis.low)) return values;
    const qint64 count = std::llround((axis.high - axis.low) / axis.step);
    const qint64 first = std::llround(axis.low / axis.step);
    for (qint64 i = 0; i <= count && i <= 1000; ++i) values.append(double(first + i) * axis.step);
    return values;
}

QString tickLabel(double value, const Axis& axis, double fullTurn)
{
    // Counted in tenths or whole units, so a tick a hair below north reads 0, not 360.
    const int decimals = axis.step < 1 ? 1 : 0;
    const qint64 scale = decimals ? 10 : 1;
    const qint64 turn = std::llround(fullTurn * double(scale));
    qint64 units = std::llround(value * double(scale));
    if (!axis.wholeCircle || units < 0 || units > turn) units = ((units % turn) + turn) % turn;
    return QString::number(double(units) / double(scale), 'f', decimals);
}

QList<QPolygonF> tracePolylines(const std::deque<Sample>& samples, double startTime, double endTime,
                                const Axis& axis, double fullTurn, const QRectF& plot)
{
    QList<QPolygonF> lines;
    const int columns = int(plot.width());
    if (!(endTime > startTime) || columns < 1 || !(axis.high > axis.low) || samples.empty()) return lines;
    const double perColumn = (endTime - startTime) / columns;
    const double perUnit = plot.height() / (axis.high - axis.low);
    auto y = [&](double v) { return plot.bottom() - (v - axis.low) * perUnit; };
    auto xAt = [&](double time) { return plot.left() + (time - startTime) / perColumn; };

    QPolygonF line;
    auto point = [&](double x, double v) {
        const QPointF p(x, y(v));
        if (line.isEmpty() || line.last() != p) line.append(p);
    };
    struct Column {
        int index = -1;
        double first = 0, low = 0, high = 0, last = 0;
    } column;
    auto flush = [&] {
        if (column.index < 0) return;
        const double x = plot.left() + column.index + 0.5;
        point(x, column.first);
        point(x, column.low);
        point(x, column.high);
        point(x, column.last);
        column.index = -1;
    };
    auto finishLine = [&] {
        if (line.size() == 1) line.append(line.first());  // a lone reading still shows
        if (!line.isEmpty()) lines.append(line);
        line.clear();
    };

    auto it = std::lower_bound(samples.begin(), samples.end(), startTime,
                               [](const Sample& s, double t) { return s.time < t; });
    double previousTime = 0, previousTrack = 0;
    double currentTurn = 0;
    bool any = false;
    for (; it != samples.end() && it->time <= endTime; ++it) {
        double turn = 0, value = it->track;
        if (axis.wholeCircle) {
            turn = std::floor(it->track / fullTurn);
            value = it->track - turn * fullTurn;
        }
        if (any && turn != currentTurn) {
            // Across north: to the edge where the step leaves, on from the other edge.
            const bool up = turn > currentTurn;
            const double boundary = (up ? turn : currentTurn) * fullTurn;
            const double share = (boundary - previousTrack) / (it->track - previousTrack);
            const double x = xAt(previousTime + share * (it->time - previousTime));
            flush();
            point(x, up ? fullTurn : 0);
            finishLine();
            point(x, up ? 0 : fullTurn);
        }
        const int index = std::clamp(int((it->time - startTime) / perColumn), 0, columns - 1);
        if (index != column.index) {
            flush();
            column = {index, value, value, value, value};
        } else {
            column.low = std::min(column.low, value);
            column.high = std::max(column.high, value);
            column.last = value;
        }
        any = true;
        currentTurn = turn;
        previousTime = it->time;
        previousTrack = it->track;
    }
    flush();
    finishLine();
    return lines;
}

}  // namespace headingchart
