#include <QImage>
#include <QLabel>
#include <QPainter>

#include "../ui/controls.h"
#include "../ui/wdwmain.h"
#include "calibrationgraphmath.h"
#include "calibrationreport.h"
#include "calibrationtrace.h"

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
    // the edge, off the trace. The trace is kept drawn from frame to frame.
    mCalibrationTrace->update(x, y, n, mCalibrationReport->generation(), mCalibrationReport->screen(),
                              CanvasUserCalGraph->size());
    const calgraph::Scaling& s = mCalibrationTrace->scaling();

    const QStringList below = calgraph::horizontalLabels(s);
    for (int i = 0; i < calgraph::kHorizontalLabels; ++i) UserCalGraphY[size_t(i)]->setText(below[i]);
    const QStringList left = calgraph::verticalLabels(s);
    for (int i = 0; i < calgraph::kVerticalLabels; ++i) UserCalGraphX[size_t(i)]->setText(left[i]);

    // The image's white is transparent, so the grid behind the canvas shows through
    // everywhere but under the lines. The fitted ellipse lies under the trace, which
    // keeps every one of its pixels.
    QImage& frame = mCalibrationTrace->frame();
    if (frame.isNull()) {
        paintTraceWithoutImage(g, x, y, n, s);
        return;
    }
    mCalibrationReport->paintOverlay(frame, s, w, h);
    g.drawImage(0, 0, frame);
}

// Without memory for the images: the line and the outliers straight onto the canvas.
void WdwMain::paintTraceWithoutImage(QPainter& g, const float* x, const float* y, int n, const calgraph::Scaling& s)
{
    const int w = CanvasUserCalGraph->width() - 1;
    const int h = CanvasUserCalGraph->height() - 1;
    const calanalysis::Screen& screen = mCalibrationReport->screen();
    QPolygon line, outliers;
    for (int k = 0; k < n; ++k) {
        if (!screen.active || screen.keeps(x[k], y[k]))
            line.append(calgraph::pixel(s, x[k], y[k], w, h));
        else
            outliers.append(calgraph::edgePixel(s, x[k], y[k], w, h));
    }
    g.setPen(QPen(QColor(0, 0, 255), 0));
    g.drawPolyline(line);
    g.setPen(QPen(CalibrationReport::outlierColour(), 0));
    g.drawPoints(outliers);
}
