#include "calibrationreport.h"

#include <QLabel>
#include <QLineF>
#include <QPainter>
#include <cmath>
#include <numbers>
#include <vector>

CalibrationReport::CalibrationReport(QLabel* guidance, QLabel* result, QObject* parent)
    : QObject(parent), mGuidance(guidance), mResult(result)
{
    showLabels();
}

void CalibrationReport::reset()
{
    mSums.clear();
    mFed = 0;
    mAnalysedAt = -1;
    mAnalysis = calanalysis::Analysis();
    ++mGeneration;
    if (mPhase == Phase::Stopped) mPhase = Phase::Idle;  // Clear empties the result
    showLabels();
}

void CalibrationReport::started(const float* x, const float* y, qsizetype n)
{
    mPhase = Phase::Collecting;
    refresh(x, y, n);
}

void CalibrationReport::stopped(const float* x, const float* y, qsizetype n)
{
    mPhase = Phase::Stopped;
    refresh(x, y, n);
}

QString CalibrationReport::finished(const float* x, const float* y, qsizetype n)
{
    mPhase = Phase::Stopped;
    refresh(x, y, n);
    return calanalysis::logText(mAnalysis);
}

void CalibrationReport::refresh(const float* x, const float* y, qsizetype n)
{
    // Fewer points than taken in: the store was emptied without a word to us.
    if (n < mFed) reset();
    for (; mFed < n; ++mFed) mSums.add(x[mFed], y[mFed]);
    if (mAnalysedAt != mFed) {
        mAnalysis = calanalysis::analyse(mSums, x, y, mFed);
        mAnalysedAt = mFed;
    }
    showLabels();
}

void CalibrationReport::showLabels()
{
    QString guidance, result;
    switch (mPhase) {
    case Phase::Idle: break;
    case Phase::Collecting: guidance = calanalysis::guidanceText(mAnalysis); break;
    case Phase::Stopped:
        guidance = calanalysis::stoppedText(mAnalysis);
        result = calanalysis::resultText(mAnalysis);
        break;
    }
    if (mGuidance->text() != guidance) mGuidance->setText(guidance);
    if (mResult->text() != result) mResult->setText(result);
}

void CalibrationReport::paintOverlay(QPainter& g, const calgraph::Scaling& s, int w, int h) const
{
    if (!mAnalysis.enoughData()) return;
    const calanalysis::Ellipse& e = mAnalysis.fit.ellipse;
    // The trace's own mapping, without its truncation to whole pixels.
    const double xStep = w / calgraph::kDivisions, yStep = h / calgraph::kDivisions;
    auto pixel = [&](double x, double y) {
        return QPointF((x - s.xMin) / s.xScale * xStep, h - (y - s.yMin) / s.yScale * yStep);
    };
    // A fit of a short arc can be far larger than the graph: only the segments near
    // it are drawn, so no coordinate gets too large for the raster engine.
    const QRectF near(-w, -h, 3.0 * w, 3.0 * h);
    constexpr int kSegments = 256;
    const double phi = e.tiltDegrees * std::numbers::pi / 180;
    const double cp = std::cos(phi), sp = std::sin(phi);
    std::vector<QLineF> lines;
    lines.reserve(kSegments + 2);
    QPointF previous;
    for (int k = 0; k <= kSegments; ++k) {
        const double t = 2 * std::numbers::pi * k / kSegments;
        const double u = e.major * std::cos(t), v = e.minor * std::sin(t);
        const QPointF p = pixel(e.centreX + cp * u - sp * v, e.centreY + sp * u + cp * v);
        if (k > 0 && near.contains(previous) && near.contains(p)) lines.emplace_back(previous, p);
        previous = p;
    }
    const QPointF c = pixel(e.centreX, e.centreY);
    if (near.contains(c)) {
        constexpr double arm = 6;
        lines.emplace_back(c - QPointF(arm, 0), c + QPointF(arm, 0));
        lines.emplace_back(c - QPointF(0, arm), c + QPointF(0, arm));
    }
    g.save();
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setPen(QPen(overlayColour(), 1));
    g.drawLines(lines.data(), int(lines.size()));
    g.restore();
}
