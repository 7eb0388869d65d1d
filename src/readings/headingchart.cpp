#include "headingchart.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

#include "headingmath.h"

namespace {

constexpr int kLabelWidth = 34;    // tick labels left of the plot
constexpr int kCaptionHeight = 13; // the time captions under it
constexpr int kTop = 5;
constexpr int kRight = 4;
constexpr int kInset = 2;  // between the frame and the axis's ends
constexpr int kPixelsPerTick = 18;  // at least, between horizontal grid lines
constexpr double kTimeGridSeconds = 10;

const QColor kPlotBackground(255, 255, 255);
const QColor kFrame(176, 176, 176);  // the calibration graph's grid grey
const QColor kGrid(228, 228, 228);
const QColor kTraceColour(0, 72, 168);
const QColor kText(0, 0, 0);

}  // namespace

HeadingChart::HeadingChart(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // The tick labels are read at a glance: the system's own font, never smaller.
    setFont(QApplication::font());
}

void HeadingChart::setTrace(const headingchart::Trace* trace, double endTime)
{
    mTrace = trace;
    mEndTime = endTime;
}

QRectF HeadingChart::plotRect() const
{
    return QRectF(kLabelWidth + 2, kTop, std::max(1, width() - kLabelWidth - 2 - kRight),
                  std::max(1, height() - kTop - kCaptionHeight));
}

double HeadingChart::secondsPerColumn() const { return mSpanSeconds / std::max(1, int(plotRect().width())); }

void HeadingChart::paintTimeGrid(QPainter& painter, const QRectF& plot, double start, double end) const
{
    // Lines at whole tens of seconds of the trace's time, so they scroll with it.
    const double perSecond = plot.width() / (end - start);
    for (double t = std::ceil(start / kTimeGridSeconds) * kTimeGridSeconds; t < end; t += kTimeGridSeconds) {
        const double x = std::round(plot.left() + (t - start) * perSecond);
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
}

namespace {
// The plot's rows for the readings: they keep off the frame, so a trace along the
// axis's ends (north on the whole circle) stays visible.
QRectF dataRect(const QRectF& plot) { return plot.adjusted(0, kInset, 0, -kInset); }

double tickY(const QRectF& data, const headingchart::Axis& axis, double tick)
{
    return std::round(data.bottom() - (tick - axis.low) * data.height() / (axis.high - axis.low));
}
}  // namespace

void HeadingChart::paintBackdrop(const headingchart::Axis& axis, double fullTurn)
{
    const qreal ratio = devicePixelRatioF();
    mBackdrop = QPixmap(size() * ratio);
    mBackdrop.setDevicePixelRatio(ratio);
    mBackdrop.fill(Qt::transparent);
    mBackdropAxis = axis;
    mBackdropTurn = fullTurn;

    QPainter painter(&mBackdrop);
    painter.setFont(font());
    const QRectF plot = plotRect();
    const QRectF data = dataRect(plot);
    painter.fillRect(plot, kPlotBackground);
    const QList<double> ticks = headingchart::tickValues(axis);
    painter.setPen(kGrid);
    for (double tick : ticks) {
        const double y = tickY(data, axis, tick);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    painter.setPen(kText);
    const int lineHeight = fontMetrics().height();
    for (double tick : ticks)
        painter.drawText(QRectF(0, tickY(data, axis, tick) - lineHeight / 2.0, kLabelWidth, lineHeight),
                         Qt::AlignRight | Qt::AlignVCenter, headingchart::tickLabel(tick, axis, fullTurn));
    const QRectF captions(plot.left(), plot.bottom() + 1, plot.width(), kCaptionHeight);
    painter.drawText(captions, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("%1 s ago").arg(mSpanSeconds));
    painter.drawText(captions, Qt::AlignHCenter | Qt::AlignVCenter,
                     fullTurn == headingmath::kMilsTurn ? QStringLiteral("heading, mils")
                                                        : QStringLiteral("heading, degrees"));
    painter.drawText(captions, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("now"));
}

void HeadingChart::paintEvent(QPaintEvent*)
{
    ++mPaints;
    const QRectF plot = plotRect();
    const double end = mEndTime;
    const double start = end - mSpanSeconds;
    const double fullTurn = mTrace ? mTrace->fullTurn() : headingmath::kDegreesTurn;
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    if (mTrace) {
        const auto& samples = mTrace->samples();
        auto it = std::lower_bound(samples.begin(), samples.end(), start,
                                   [](const headingchart::Sample& s, double t) { return s.time < t; });
        for (; it != samples.end() && it->time <= end; ++it) {
            low = std::min(low, it->track);
            high = std::max(high, it->track);
        }
    }
    // Nothing shown: the whole circle, as an empty frame to read the chart by.
    const headingchart::Axis axis = headingchart::verticalAxis(
        low <= high ? low : qQNaN(), high, fullTurn, std::max(1, int(plot.height()) / kPixelsPerTick));
    const bool sameAxis = axis.low == mBackdropAxis.low && axis.high == mBackdropAxis.high &&
                          axis.step == mBackdropAxis.step && axis.wholeCircle == mBackdropAxis.wholeCircle;
    if (!sameAxis || fullTurn != mBackdropTurn || mBackdrop.deviceIndependentSize() != QSizeF(size()) ||
        mBackdrop.devicePixelRatio() != devicePixelRatioF())
        paintBackdrop(axis, fullTurn);

    QPainter painter(this);
    painter.drawPixmap(0, 0, mBackdrop);
    painter.setPen(kGrid);
    paintTimeGrid(painter, plot, start, end);
    painter.setPen(kTraceColour);
    if (mTrace)
        for (const QPolygonF& line :
             headingchart::tracePolylines(mTrace->samples(), start, end, axis, fullTurn, dataRect(plot)))
            painter.drawPolyline(line);
    painter.setPen(kFrame);
    painter.drawRect(plot);
    if (!mNote.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(plot.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop, mNote);
    }
}

void HeadingChart::setNote(const QString& note)
{
    if (note == mNote) return;
    mNote = note;
    update();
}
