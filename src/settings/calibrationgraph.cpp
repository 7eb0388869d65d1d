#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>
#include <QTimer>

#include "../ui/controls.h"
#include "../ui/wdwmain.h"
#include "calibrationgraphmath.h"
#include "calibrationreport.h"
#include "calibrationtrace.h"

// The panel and the grid behind the graph, as they are painted, taken once (again
// when the size or the palette changes). The graph draws its trace on them and paints
// opaque, so the thirty grid lines and the panel under it are not painted again for
// every frame.
bool WdwMain::CalibrationBackdropCurrent() const
{
    const QImage& backdrop = mCalibrationTrace->backdrop();
    return !backdrop.isNull() && backdrop.size() == CanvasUserCalGraph->size() &&
           mCalibrationBackdropLook == TabMain->palette().cacheKey();
}

void WdwMain::UpdateCalibrationBackdrop()
{
    if (CalibrationBackdropCurrent()) return;
    const QSize size = CanvasUserCalGraph->size();
    const qint64 look = TabMain->palette().cacheKey();
    QImage backdrop(size, QImage::Format_RGB32);
    if (backdrop.isNull()) return;  // no memory: the canvas stays see-through
    backdrop.fill(palette().color(QPalette::Window));
    const QRect area(CanvasUserCalGraph->mapTo(TabMain, QPoint(0, 0)), size);
    mTakingCalibrationBackdrop = true;
    TabMain->render(&backdrop, QPoint(0, 0), QRegion(area), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    mTakingCalibrationBackdrop = false;
    mCalibrationTrace->setBackdrop(backdrop);
    mCalibrationBackdropLook = look;
    CanvasUserCalGraph->setAttribute(Qt::WA_OpaquePaintEvent);
    CanvasUserCalGraph->update();
}

void WdwMain::CanvasUserCalGraph_Paint(QPainter& g)
{
    // The backdrop being taken: the grid without the graph.
    if (mTakingCalibrationBackdrop) return;
    // Taken from the event loop: painting other widgets from inside a paint is refused.
    if (!CalibrationBackdropCurrent() && !mCalibrationBackdropDue) {
        mCalibrationBackdropDue = true;
        QTimer::singleShot(0, this, [this] {
            mCalibrationBackdropDue = false;
            UpdateCalibrationBackdrop();
        });
    }
    // Opaque once the backdrop is there: without a trace it is the backdrop alone.
    auto backdropAlone = [&] {
        if (!mCalibrationTrace->backdrop().isNull()) g.drawImage(0, 0, mCalibrationTrace->backdrop());
    };

    const int w = CanvasUserCalGraph->width() - 1;
    const int h = CanvasUserCalGraph->height() - 1;
    const int n = mUserCalDataCount;
    // Readers use only the points below the count; the arrays may be longer.
    if (mUserCalDataX.size() < n || mUserCalDataY.size() < n) return backdropAlone();
    const float* x = mUserCalDataX.constData();
    const float* y = mUserCalDataY.constData();
    // The figures follow the points at the pace the graph is painted.
    mCalibrationReport->refresh(x, y, n);
    if (n < 2) return backdropAlone();

    // The points far outside the bulk leave the scale to the others and are marked at
    // the edge, off the trace. The trace is kept drawn from frame to frame.
    mCalibrationTrace->update(x, y, n, mCalibrationReport->generation(), mCalibrationReport->screen(),
                              CanvasUserCalGraph->size());
    const calgraph::Scaling& s = mCalibrationTrace->scaling();

    const QStringList below = calgraph::horizontalLabels(s);
    for (int i = 0; i < calgraph::kHorizontalLabels; ++i) UserCalGraphY[size_t(i)]->setText(below[i]);
    const QStringList left = calgraph::verticalLabels(s);
    for (int i = 0; i < calgraph::kVerticalLabels; ++i) UserCalGraphX[size_t(i)]->setText(left[i]);

    // The frame is the grid with the lines on it (transparent but for the lines when no
    // backdrop could be taken). The fitted ellipse lies under the trace, which keeps
    // every one of its pixels.
    QImage& frame = mCalibrationTrace->frame();
    if (frame.isNull()) {
        backdropAlone();
        paintTraceWithoutImage(g, x, y, n, s);
        return;
    }
    mCalibrationReport->paintOverlay(frame, mCalibrationTrace->blank(), s, w, h);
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
