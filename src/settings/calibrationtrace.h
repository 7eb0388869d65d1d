#pragma once
// The calibration graph's trace, kept drawn between frames. Points come some two
// hundred a second and the graph is painted thirty times a second; drawing every point
// again for each frame costs more the longer the run goes on. The trace is drawn into
// an image of its own, and a frame adds only the points that came since, for as long
// as the scale, the screen of outliers, the run, the size and the backdrop stay; a
// change of any of them draws it anew. No widgets: the window hands it the points and
// the backdrop and paints the frame.
#include <QImage>
#include <QPolygon>
#include <QRegion>

#include "calibrationanalysis.h"
#include "calibrationgraphmath.h"

class CalibrationTrace {
public:
    // What the trace is drawn on: the grid behind the graph, opaque, or a null image
    // for a transparent trace.
    void setBackdrop(const QImage& backdrop);
    const QImage& backdrop() const { return mBackdrop; }

    // Brings the trace up to the first n points (n >= 2) for an image of `size`, whose
    // plot is one pixel narrower and lower. The points before n are as seen before,
    // unless the run changed (the store was emptied: a new generation, or fewer points).
    // A backdrop of another size is not used.
    void update(const float* x, const float* y, int n, quint64 run, const calanalysis::Screen& screen, QSize size);

    // The scale of the points the screen keeps (of all, when it keeps none).
    const calgraph::Scaling& scaling() const { return mScaling; }
    // The backdrop (or transparency) with the line joining the kept points in order.
    const QImage& trace() const { return mTrace; }
    // Where the points the screen leaves out are marked: their pixels moved onto the
    // plot's edge, in order.
    const QPolygon& outliers() const { return mOutliers; }
    // The trace with a cross at each outlier, in an image of its own that the next
    // frame reuses. Whatever is drawn into it with calgraph::drawPolylineUnder over
    // blank() stays behind the line and the crosses.
    QImage& frame();
    // The frame as the last frame() left it (and what was drawn over it since).
    const QImage& lastFrame() const { return mFrame; }
    // A frame redraws only what changed since the last: where the trace grew (all of
    // it when it was drawn anew), where the last frame was drawn over, and the new
    // crosses. The caller tells where it drew over a frame; the next one restores it.
    void drewOver(const QRegion& area);
    // Where the frames changed since this was last asked: all the screen needs painted.
    QRegion takeChanged();
    // The trace changed since the last frame.
    bool frameStale() const { return mFrameStale; }
    // The trace's picture before the line: the backdrop in use, or a null image.
    const QImage& blank() const { return mBlank; }
    static QRgb traceColour() { return qRgb(0, 0, 255); }

    // Times the whole trace was drawn from its first point, for the tests.
    qint64 redrawings() const { return mRedrawings; }
    // The points drawn so far, for the tests.
    int drawn() const { return mDrawn; }

private:
    struct Ranges {
        bool any = false;
        float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
        void add(float x, float y);
        calgraph::Scaling scaling() const;
    };
    void redraw(const float* x, const float* y, int n);
    void extend(const float* x, const float* y, int from, int n);
    void restore(const QRegion& area);

    QImage mBackdrop;
    QImage mBlank;  // mBackdrop when it fits the trace
    bool mBackdropChanged = false;
    QImage mTrace;
    QImage mFrame;
    QRegion mGrown;             // of the trace, since the last frame
    bool mWholeGrown = true;    // the trace drawn anew since the last frame
    QRegion mDrawnOver;         // of the last frame, by the caller
    QRegion mChanged;           // of the frames, since takeChanged()
    qsizetype mCrossesDrawn = 0;
    bool mFrameStale = true;
    QPolygon mOutliers;
    calgraph::Scaling mScaling;
    calanalysis::Screen mScreen;
    Ranges mKept, mAll;
    QPoint mLastKept;      // where the line goes on from
    bool mHasLastKept = false;
    int mDrawn = 0;        // points taken in
    quint64 mRun = 0;
    qint64 mRedrawings = 0;
};
