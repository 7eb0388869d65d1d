#pragma once
// The deviation curve of a compass swing: deviation (magnetic - compass, east up)
// against compass heading from 0 to 360, the taken points, the fitted curve, a zero
// line and the band of the limit; a kept earlier set is drawn in grey beneath. The same
// drawing goes into the PDF report.
#include <QWidget>

#include <vector>

#include "swingfit.h"

class QPainter;

struct DeviationCurveData {
    std::vector<swing::Point> points;
    swing::Fit fit;  // drawn when it has points
    std::vector<swing::Point> beforePoints;
    swing::Fit beforeFit;
    double limitDegrees = 3;
};

// Draws the curve into `area` of any paint device.
void paintDeviationCurve(QPainter& g, const QRectF& area, const DeviationCurveData& data);

// The deviation's range the graph shows: the limit band and every point fit in it,
// rounded out to whole steps.
double deviationCurveSpan(const DeviationCurveData& data);

class DeviationCurve : public QWidget {
public:
    explicit DeviationCurve(QWidget* parent = nullptr);
    void setData(const DeviationCurveData& data);
    const DeviationCurveData& data() const { return mData; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DeviationCurveData mData;
};
