#pragma once
// The heading's strip chart: the trace of the last seconds up to a given time, on an
// axis that follows the readings. It paints only when asked (update()), and the window's
// paint pacer gathers those requests, so a fast stream costs no more paints than the
// chart's owner asks for.
#include <QPixmap>
#include <QWidget>

#include "headingchartmath.h"

class HeadingChart : public QWidget {
public:
    explicit HeadingChart(QWidget* parent = nullptr);

    // What to draw: the trace (nullptr: none) and the time at the right edge, in the
    // trace's seconds. The chart shows spanSeconds up to it.
    void setTrace(const headingchart::Trace* trace, double endTime);
    double spanSeconds() const { return mSpanSeconds; }
    // Seconds one pixel column stands for: the time the chart takes to scroll by one.
    double secondsPerColumn() const;
    // The plot's rectangle inside the widget (without the tick labels).
    QRectF plotRect() const;

    // A line written in the plot's top left corner (how many headings were left out);
    // an empty text for none.
    void setNote(const QString& note);
    QString note() const { return mNote; }

    // Paints so far, for the tests and the benchmarks.
    qint64 paints() const { return mPaints; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What stays while the axis stays: the plot's ground, the tick lines and labels,
    // the captions. Text is the dear part of a frame, so it is drawn once per axis.
    void paintBackdrop(const headingchart::Axis& axis, double fullTurn);
    void paintTimeGrid(class QPainter& painter, const QRectF& plot, double start, double end) const;

    const headingchart::Trace* mTrace = nullptr;
    QPixmap mBackdrop;
    headingchart::Axis mBackdropAxis;
    double mBackdropTurn = 0;
    double mEndTime = 0;
    double mSpanSeconds = 60;
    qint64 mPaints = 0;
    QString mNote;
};
