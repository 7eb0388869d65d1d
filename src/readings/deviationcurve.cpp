#include "deviationcurve.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

const QColor kBand(215, 240, 215);
const QColor kCurve(20, 90, 200);
const QColor kPoint(200, 40, 30);
const QColor kBefore(150, 150, 150);

double niceStep(double span)
{
    for (double step : {0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 45.0, 90.0})
        if (span / step <= 6) return step;
    return 180;
}

}  // namespace

double deviationCurveSpan(const DeviationCurveData& data)
{
    double largest = std::max(1.0, data.limitDegrees * 1.5);
    auto take = [&](const std::vector<swing::Point>& points, const swing::Fit& fit) {
        for (const swing::Point& p : points) largest = std::max(largest, std::fabs(p.deviation) * 1.1);
        if (fit.ok())
            for (int h = 0; h <= 360; h += 5) largest = std::max(largest, std::fabs(fit.atCompass(h)) * 1.1);
    };
    take(data.points, data.fit);
    take(data.beforePoints, data.beforeFit);
    largest = std::min(largest, 180.0);
    const double step = niceStep(largest);
    return std::min(180.0, std::ceil(largest / step) * step);
}

void paintDeviationCurve(QPainter& g, const QRectF& area, const DeviationCurveData& data)
{
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    g.fillRect(area, Qt::white);
    const QFontMetricsF fm(g.font(), g.device());
    const double left = area.left() + fm.horizontalAdvance(QStringLiteral("180\u00B0 W")) + 6;
    const double right = area.right() - fm.horizontalAdvance(QStringLiteral("360\u00B0")) / 2 - 4;
    const double top = area.top() + fm.height() / 2 + 2;
    const double bottom = area.bottom() - fm.height() - 6;
    const QRectF plot(QPointF(left, top), QPointF(right, bottom));
    const double span = deviationCurveSpan(data);
    auto x = [&](double heading) { return plot.left() + plot.width() * heading / 360.0; };
    auto y = [&](double deviation) { return plot.center().y() - plot.height() / 2 * deviation / span; };

    // The limit band, the grid and the axes' figures.
    const double limit = std::min(data.limitDegrees, span);
    g.fillRect(QRectF(QPointF(plot.left(), y(limit)), QPointF(plot.right(), y(-limit))), kBand);
    g.setPen(QPen(QColor(225, 225, 225), 1));
    const double step = niceStep(span);
    g.setPen(Qt::black);
    for (double d = -span; d <= span + 1e-9; d += step) {
        g.setPen(QPen(QColor(225, 225, 225), 1));
        g.drawLine(QPointF(plot.left(), y(d)), QPointF(plot.right(), y(d)));
        g.setPen(Qt::black);
        // East up, with the trade's letters.
        const double shown = std::fabs(d) < 1e-9 ? 0 : d;
        const QString text = QString::number(std::fabs(shown)) + QChar(0x00B0) +
                             (shown > 0 ? QStringLiteral(" E") : shown < 0 ? QStringLiteral(" W") : QString());
        g.drawText(QRectF(area.left(), y(d) - fm.height() / 2, left - area.left() - 4, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, text);
    }
    for (int h = 0; h <= 360; h += 45) {
        g.setPen(QPen(QColor(225, 225, 225), 1));
        g.drawLine(QPointF(x(h), plot.top()), QPointF(x(h), plot.bottom()));
        g.setPen(Qt::black);
        g.drawText(QRectF(x(h) - 30, plot.bottom() + 2, 60, fm.height()), Qt::AlignHCenter | Qt::AlignTop,
                   QString::number(h) + QChar(0x00B0));
    }
    g.setPen(QPen(Qt::black, 1));
    g.drawLine(QPointF(plot.left(), y(0)), QPointF(plot.right(), y(0)));
    g.setBrush(Qt::NoBrush);
    g.drawRect(plot);

    auto drawSet = [&](const std::vector<swing::Point>& points, const swing::Fit& fit, const QColor& curve,
                       const QColor& mark) {
        g.setClipRect(plot);
        if (fit.ok()) {
            QPainterPath path;
            for (int i = 0; i <= 360; ++i) {
                const QPointF p(x(i), y(fit.atCompass(i)));
                if (i == 0) path.moveTo(p);
                else path.lineTo(p);
            }
            g.setPen(QPen(curve, 2));
            g.setBrush(Qt::NoBrush);
            g.drawPath(path);
        }
        g.setPen(QPen(mark, 1.5));
        g.setBrush(mark);
        for (const swing::Point& p : points) {
            g.drawEllipse(QPointF(x(p.compass), y(p.deviation)), 3.5, 3.5);
            if (p.compass < 0.05) g.drawEllipse(QPointF(x(360), y(p.deviation)), 3.5, 3.5);
        }
        g.setClipping(false);
    };
    drawSet(data.beforePoints, data.beforeFit, kBefore, kBefore);
    drawSet(data.points, data.fit, kCurve, kPoint);
    g.restore();
}

DeviationCurve::DeviationCurve(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void DeviationCurve::setData(const DeviationCurveData& data)
{
    mData = data;
    update();
}

void DeviationCurve::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    paintDeviationCurve(g, QRectF(rect()), mData);
}
