/*
 * Keeps the calibration graph's line drawn in an image of its own and builds each frame from it.
 * update treats a new run, fewer points, a new size, a changed outlier screen or a new backdrop as
 * a fresh start. After one of these, or when the scale of the kept points moves, redraw replays
 * every point from the blank; otherwise extend draws only the points that came since. frame then
 * copies the whole trace, or just the grown and drawn-over regions, into a reused frame image and
 * adds the outlier crosses. The region changed is gathered until takeChanged hands it out.
 */
#include "calibrationtrace.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "calibrationreport.h"

namespace {
bool sameScreen(const calanalysis::Screen& a, const calanalysis::Screen& b)
{
    // Exact float comparison of every field: any change to the screen, however small, starts the
    // trace afresh.
    return a.active == b.active && a.centreX == b.centreX && a.centreY == b.centreY && a.cosTilt == b.cosTilt &&
           a.sinTilt == b.sinTilt && a.major == b.major && a.minor == b.minor && a.low == b.low && a.high == b.high;
}

bool sameScaling(const calgraph::Scaling& a, const calgraph::Scaling& b)
{
    return a.xMin == b.xMin && a.xMax == b.xMax && a.yMin == b.yMin && a.yMax == b.yMax && a.xScale == b.xScale &&
           a.yScale == b.yScale;
}
}  // namespace

void CalibrationTrace::Ranges::add(float x, float y)
{
    // The first point sets all four bounds, so the default zeros never enter a range; for example,
    // (5,2) then (3,4) give x from 3 to 5 and y from 2 to 4.
    if (!any) {
        any = true;
        xMin = xMax = x;
        yMin = yMax = y;
        return;
    }
    xMin = std::min(xMin, x);
    xMax = std::max(xMax, x);
    yMin = std::min(yMin, y);
    yMax = std::max(yMax, y);
}

calgraph::Scaling CalibrationTrace::Ranges::scaling() const
{
    return calgraph::scaleOfRanges(xMin, xMax, yMin, yMax);
}

void CalibrationTrace::setBackdrop(const QImage& backdrop)
{
    // Opaque, and in the trace's own pixel format, so that a frame is copied onto the
    // screen without blending.
    mBackdrop = backdrop.isNull() ? QImage() : backdrop.convertToFormat(QImage::Format_RGB32);
    mBackdropChanged = true;
}

void CalibrationTrace::update(const float* x, const float* y, int n, quint64 run, const calanalysis::Screen& screen,
                              QSize size)
{
    // Fewer points than were drawn means the store was emptied, so the old line cannot be
    // extended.
    const bool fresh = run != mRun || n < mDrawn || size != mTrace.size() || !sameScreen(screen, mScreen) ||
                       mBackdropChanged;
    if (fresh) {
        mRun = run;
        mScreen = screen;
        mKept = Ranges();
        mAll = Ranges();
        mDrawn = 0;
        mBackdropChanged = false;
        // Without a backdrop of the same size the trace is drawn on transparent premultiplied
        // ARGB.
        mBlank = mBackdrop.size() == size ? mBackdrop : QImage();
        const QImage::Format format = mBlank.isNull() ? QImage::Format_ARGB32_Premultiplied : mBlank.format();
        // The image is reallocated only when its size or format differs, so a fresh run of the
        // same size reuses it.
        if (size != mTrace.size() || format != mTrace.format()) mTrace = QImage(size, format);
    }
    // The ranges first: a new point beyond them changes the scale of the whole trace.
    for (int k = mDrawn; k < n; ++k) {
        if (!mScreen.active || mScreen.keeps(x[k], y[k])) mKept.add(x[k], y[k]);
        mAll.add(x[k], y[k]);
    }
    const calgraph::Scaling scaling = mKept.any ? mKept.scaling() : mAll.scaling();
    // A point beyond the ranges changes the scaling and moves every pixel, so the whole line is
    // replayed; otherwise only points from mDrawn on are added.
    if (fresh || !sameScaling(scaling, mScaling)) {
        mScaling = scaling;
        redraw(x, y, n);
    } else {
        extend(x, y, mDrawn, n);
    }
    mDrawn = n;
}

void CalibrationTrace::redraw(const float* x, const float* y, int n)
{
    ++mRedrawings;
    // The raw copy of the blank relies on update having given mTrace the blank's size and format.
    if (mBlank.isNull())
        mTrace.fill(Qt::transparent);
    else if (!mTrace.isNull())
        std::memcpy(mTrace.bits(), mBlank.constBits(), size_t(mTrace.sizeInBytes()));
    mOutliers.clear();
    // The line restarts rather than joining a pixel that was placed under the old scale.
    mHasLastKept = false;
    // The next frame copies the whole trace, so no covering boxes need collecting until then.
    mWholeGrown = true;
    mFrameStale = true;
    extend(x, y, 0, n);
}

void CalibrationTrace::extend(const float* x, const float* y, int from, int n)
{
    if (mTrace.isNull()) return;
    mFrameStale = mFrameStale || n > from;
    const int w = mTrace.width() - 1, h = mTrace.height() - 1;
    QPolygon line;
    line.reserve(n - from + 1);
    // Starting at the last kept pixel joins the new stretch to the old line across any outliers in
    // between.
    if (mHasLastKept) line.append(mLastKept);
    for (int k = from; k < n; ++k) {
        if (!mScreen.active || mScreen.keeps(x[k], y[k]))
            line.append(calgraph::pixel(mScaling, x[k], y[k], w, h));
        else
            mOutliers.append(calgraph::edgePixel(mScaling, x[k], y[k], w, h));
    }
    if (line.isEmpty()) return;
    calgraph::drawPolyline(mTrace, line, traceColour());
    // Boxes of the new stretch are collected only between whole redraws; the next frame restores
    // just those.
    if (!mWholeGrown) mGrown += calgraph::coveringBoxes(line);
    mLastKept = line.last();
    mHasLastKept = true;
}

QImage& CalibrationTrace::frame()
{
    const bool newImage = mFrame.size() != mTrace.size() || mFrame.format() != mTrace.format();
    if (newImage) mFrame = QImage(mTrace.size(), mTrace.format());
    if (mFrame.isNull()) return mFrame;
    // Copied into the same image each frame: no allocation at thirty frames a second.
    QRegion changed;
    if (newImage || mWholeGrown) {
        std::memcpy(mFrame.bits(), mTrace.constBits(), size_t(mTrace.sizeInBytes()));
        changed = mFrame.rect();
        mCrossesDrawn = 0;
    } else {
        // Only the grown boxes and the caller's drawings are copied back from the trace, clipped
        // to the frame.
        changed = (mGrown + mDrawnOver) & mFrame.rect();
        restore(changed);
    }
    // Every cross again, as a restored stretch may have covered one; only the new
    // ones change the picture.
    const QRgb colour = CalibrationReport::outlierColour().rgb();
    for (qsizetype i = 0; i < mOutliers.size(); ++i) {
        constexpr int arm = 3;
        const QPoint& p = mOutliers[i];
        calgraph::drawPolyline(mFrame, QPolygon({p - QPoint(arm, arm), p + QPoint(arm, arm)}), colour);
        calgraph::drawPolyline(mFrame, QPolygon({p - QPoint(arm, -arm), p + QPoint(arm, -arm)}), colour);
        // With 5 outliers and 3 drawn last frame, only crosses 3 and 4 add their 7-by-7 boxes to
        // the change.
        if (i >= mCrossesDrawn) changed += QRect(p - QPoint(arm, arm), p + QPoint(arm, arm)) & mFrame.rect();
    }
    mCrossesDrawn = mOutliers.size();
    mChanged += changed;
    mGrown = QRegion();
    mWholeGrown = false;
    mDrawnOver = QRegion();
    mFrameStale = false;
    return mFrame;
}

void CalibrationTrace::drewOver(const QRegion& area)
{
    const QRegion inside = area & mFrame.rect();
    mDrawnOver += inside;
    mChanged += inside;
}

QRegion CalibrationTrace::takeChanged()
{
    return std::exchange(mChanged, QRegion());
}

// The trace's pixels put back into the frame, row by row.
void CalibrationTrace::restore(const QRegion& area)
{
    // The frame and trace share a format, so one offset serves both rows; a 32-bit image gives 4
    // bytes.
    const int bytesPerPixel = mFrame.depth() / 8;
    for (const QRect& r : area) {
        // For example, a rectangle at left 10, width 5, with 4 bytes per pixel copies 20 bytes
        // from offset 40 in each row.
        const size_t offset = size_t(r.left()) * size_t(bytesPerPixel), bytes = size_t(r.width()) * size_t(bytesPerPixel);
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(mFrame.scanLine(y) + offset, mTrace.constScanLine(y) + offset, bytes);
    }
}
