#include <QImage>
#include <QLabel>
#include <QPainter>

#include "../ui/controls.h"
#include "../ui/wdwmain.h"
#include "calibrationgraphmath.h"
#include "calibrationreport.h"

void WdwMain::CanvasUserCalGraph_Paint(QPainter& g)
{
    const int w = CanvasUserCalGraph->width() - 1;
    const int h = CanvasUserCalGraph->height() - 1;
    const int n = mUserCalDataCount;
    // Readers use only the points below the count; the arrays may be longer.
    if (mUserCalDataX.size() < n || mUserCalDataY.size() < n) return;
    const float* x = mUserCalDataX.constData();
    const float* y = mUserCalDataY.constData();
    // The figures follow the points at the pace the graph is painted.
    mCalibrationReport->refresh(x, y, n);
    if (n < 2) return;

    // The points far outside the bulk leave the scale to the others and are marked at
    // the edge, off the trace.
    const calanalysis::Screen& screen = mCalibrationReport->screen();
    auto kept = [&](int k) { return !screen.active || screen.keeps(x[k], y[k]); };
    const calgraph::Scaling s = calgraph::scale(x, y, n, kept);

    const QStringList below = calgraph::horizontalLabels(s);
    for (int i = 0; i < calgraph::kHorizontalLabels; ++i) UserCalGraphY[size_t(i)]->setText(below[i]);
    const QStringList left = calgraph::verticalLabels(s);
    for (int i = 0; i < calgraph::kVerticalLabels; ++i) UserCalGraphX[size_t(i)]->setText(left[i]);

    QPolygon line;
    line.reserve(n);
    QPolygon outliers;
    for (int k = 0; k < n; ++k) {
        if (kept(k))
            line.append(calgraph::pixel(s, x[k], y[k], w, h));
        else
            outliers.append(calgraph::edgePixel(s, x[k], y[k], w, h));
    }

    // Drawn off screen, then copied in one go. The image's white is transparent, so
    // starting it transparent gives the same picture: the grid behind the canvas
    // shows through everywhere but under the line.
    QImage image(CanvasUserCalGraph->size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        g.setPen(QPen(QColor(0, 0, 255), 0));
        g.drawPolyline(line);
        g.setPen(QPen(CalibrationReport::outlierColour(), 0));
        g.drawPoints(outliers);
        return;
    }
    image.fill(Qt::transparent);
    // The fitted ellipse lies under the trace, which keeps every one of its pixels.
    mCalibrationReport->paintOverlay(image, s, w, h);
    calgraph::drawPolyline(image, line, qRgb(0, 0, 255));
    const QRgb outlier = CalibrationReport::outlierColour().rgb();
    for (const QPoint& p : outliers) {
        constexpr int arm = 3;
        calgraph::drawPolyline(image, QPolygon({p - QPoint(arm, arm), p + QPoint(arm, arm)}), outlier);
        calgraph::drawPolyline(image, QPolygon({p - QPoint(arm, -arm), p + QPoint(arm, -arm)}), outlier);
    }
    g.drawImage(0, 0, image);
}
