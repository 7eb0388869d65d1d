/*
 * Keeps the Calibration tab's labels and ellipse overlay in step with the point store. refresh
 * takes in the points through a RunningAnalysis and re-analyses only when something changed, then
 * showLabels writes what the phase calls for. started, stopped and finished set the phase before
 * refreshing, so the new phase decides how deep the analysis goes. reset empties the running state
 * and bumps the counters by which the graph and an export tell that the analysis or the store
 * changed.
 */
#include "calibrationreport.h"

#include <QLabel>
#include <QImage>
#include <cmath>
#include <numbers>

CalibrationReport::CalibrationReport(QLabel* guidance, QLabel* result, QObject* parent)
    : QObject(parent), mGuidance(guidance), mResult(result)
{
    showLabels();
}

void CalibrationReport::reset()
{
    mRunning.clear();
    mUnreadable = 0;
    mFed = 0;
    mAnalysedAt = -1;
    mAnalysedFully = false;
    mAnalysis = calanalysis::Analysis();
    // Both counters move, so a frame built from the old analysis or an export of the old points is
    // seen to be stale.
    ++mAnalyses;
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
    mFed = n;
    // While the points come in only the guidance and the overlay are shown: the worst
    // heading error waits for the result.
    const bool fully = mPhase != Phase::Collecting;
    // Re-analysed when new points arrived, or when the phase now wants the worst heading error and
    // the last analysis left it out: stopping with no new point still runs one full analysis.
    if (mAnalysedAt != mFed || (fully && !mAnalysedFully)) {
        mAnalysis = mRunning.analyse(x, y, n, fully);
        ++mAnalyses;
        mAnalysedAt = mFed;
        mAnalysedFully = fully;
    }
    // The unreadable count is kept here, outside the running analysis, so it is laid over every
    // fresh analysis.
    mAnalysis.unreadable = mUnreadable;
    showLabels();
}

void CalibrationReport::unreadableSentence()
{
    mAnalysis.unreadable = ++mUnreadable;
    showLabels();
}

void CalibrationReport::setFieldCheck(fieldcheck::Unit unit, std::optional<double> expectedNanotesla)
{
    mUnit = unit;
    mExpectedNanotesla = expectedNanotesla;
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
        if (const QString check = fieldcheck::text(mAnalysis, mUnit, mExpectedNanotesla); !check.isEmpty())
            result += QLatin1Char('\n') + check;
        break;
    }
    // Set only when the text differs, as this runs at every paint.
    if (mGuidance->text() != guidance) mGuidance->setText(guidance);
    if (mResult->text() != result) mResult->setText(result);
    mShownResult = result;
}

QRegion CalibrationReport::paintOverlay(QImage& image, const QImage& blank, const calgraph::Scaling& s, int w,
                                        int h) const
{
    QRegion drawn;
    if (!mAnalysis.enoughData()) return drawn;
    const calanalysis::Ellipse& e = mAnalysis.fit.ellipse;
    // The trace's own mapping, truncated to whole pixels, and its line drawing. A fit of
    // a short arc can be far larger than the graph: only the stretches near it are
    // drawn, so no line runs over millions of pixels outside.
    const double xStep = w / calgraph::kDivisions, yStep = h / calgraph::kDivisions;
    // A margin as wide as the graph on each side, the same one that calgraph::pixel clamps trace
    // points into.
    auto near = [&](QPointF p) { return p.x() > -w && p.x() < 2 * w && p.y() > -h && p.y() < 2 * h; };
    auto pixel = [&](double x, double y) {
        return QPointF(std::trunc((x - s.xMin) / s.xScale * xStep), std::trunc(h - (y - s.yMin) / s.yScale * yStep));
    };
    const QRgb colour = overlayColour().rgb();
    constexpr int kSegments = 256;
    const double phi = e.tiltDegrees * std::numbers::pi / 180;
    const double cp = std::cos(phi), sp = std::sin(phi);
    QPolygon run;
    // k runs to kSegments inclusive, so the last point repeats the first and closes the curve.
    // Consecutive near points gather in a run, which is drawn as soon as a point falls outside or
    // the loop ends: a curve leaving the margin and coming back becomes separate pieces.
    for (int k = 0; k <= kSegments; ++k) {
        const double t = 2 * std::numbers::pi * k / kSegments;
        // Axes first, then turned by the tilt into data coordinates: a tilt of 90 degrees lays the
        // major axis along Y.
        const double u = e.major * std::cos(t), v = e.minor * std::sin(t);
        const QPointF p = pixel(e.centreX + cp * u - sp * v, e.centreY + sp * u + cp * v);
        if (near(p)) run.append(p.toPoint());
        if (!near(p) || k == kSegments) {
            if (run.size() > 1) {
                calgraph::drawPolylineUnder(image, run, colour, blank);
                drawn += calgraph::coveringBoxes(run);
            }
            run.clear();
        }
    }
    const QPointF centre = pixel(e.centreX, e.centreY);
    if (near(centre)) {
        const QPoint c = centre.toPoint();
        constexpr int arm = 6;
        calgraph::drawPolylineUnder(image, QPolygon({c - QPoint(arm, 0), c + QPoint(arm, 0)}), colour, blank);
        calgraph::drawPolylineUnder(image, QPolygon({c - QPoint(0, arm), c + QPoint(0, arm)}), colour, blank);
        // Every pixel of both arms lies within arm pixels of the centre.
        drawn += QRect(c - QPoint(arm, arm), c + QPoint(arm, arm));
    }
    return drawn;
}
