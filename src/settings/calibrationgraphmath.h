#pragma once
// The calibration graph's arithmetic, kept free of widgets: ranges, the shared scale,
// the axis label texts and the pixel position of every point.
#include <QImage>
#include <QPoint>
#include <QPolygon>
#include <QRegion>
#include <QString>
#include <QVector>

#include <algorithm>

namespace calgraph {

inline constexpr int kDivisions = 14;
inline constexpr int kHorizontalLabels = 8;   // every second vertical grid line
inline constexpr int kVerticalLabels = 15;    // every horizontal grid line

struct Scaling {
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    float xScale = 1, yScale = 1;  // data units per division
};

// Ranges and scales of the first n points (n >= 1): the larger range sets one scale
// for both axes; an axis whose range is zero then gets 1.0 on its own.
Scaling scale(const float* x, const float* y, int n);
// The same over the points for which keep(k) holds, or over all when it holds for none.
template <typename Keep>
Scaling scale(const float* x, const float* y, int n, Keep keep);

// "-#0.00": at least one integer digit, two decimals, a minus only when the value
// shows as negative (a negative that rounds to zero reads "0.00").
QString formatLabel(float value);

// Texts of the labels under the graph (X values, 8 of them) and left of it
// (Y values, 15 of them), accumulated in single precision as they are drawn.
QStringList horizontalLabels(const Scaling& s);
QStringList verticalLabels(const Scaling& s);

// Pixel of a point on a plot of width w and height h (usable square), truncated.
QPoint pixel(const Scaling& s, float x, float y, int w, int h);
// The same, moved onto the plot's nearest edge when it lies beyond it.
QPoint edgePixel(const Scaling& s, float x, float y, int w, int h);

// Joins the points in order with one-pixel lines (both ends drawn) straight into a
// 32-bit image; pixels outside the image are skipped. Far faster than QPainter for
// the short segments of a long calibration run.
void drawPolyline(QImage& image, const QPolygon& points, QRgb colour);
// The same under what is drawn already: only pixels where the image still shows
// `blank` (its picture before anything was drawn; a null image stands for
// transparent) are drawn, as if the line had been drawn first.
void drawPolylineUnder(QImage& image, const QPolygon& points, QRgb colour, const QImage& blank);
// Boxes that together hold every pixel either draws for the points: one for each few
// points in a row, so that a long curve is not held in its one big box.
QRegion coveringBoxes(const QPolygon& points);

Scaling scaleOfRanges(double xMin, double xMax, double yMin, double yMax);

template <typename Keep>
Scaling scale(const float* x, const float* y, int n, Keep keep)
{
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    bool any = false;
    for (int k = 0; k < n; ++k) {
        if (!keep(k)) continue;
        if (!any) {
            xMin = xMax = x[k];
            yMin = yMax = y[k];
            any = true;
            continue;
        }
        xMin = std::min(xMin, double(x[k]));
        xMax = std::max(xMax, double(x[k]));
        yMin = std::min(yMin, double(y[k]));
        yMax = std::max(yMax, double(y[k]));
    }
    return any ? scaleOfRanges(xMin, xMax, yMin, yMax) : scale(x, y, n);
}

}  // namespace calgraph
