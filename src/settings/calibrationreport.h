#pragma once
// What the Calibration tab tells the user about the points: while they come in, the
// fitted ellipse and its centre under the trace and a line of guidance; once stopped,
// the figures and a verdict. The running sums take each point once; the analysis is
// brought up to date when the graph is painted, that is at the display's pace.
#include <QObject>

#include <optional>

#include "calibrationanalysis.h"
#include "calibrationgraphmath.h"
#include "fieldcheck.h"

class QImage;
class QLabel;

class CalibrationReport : public QObject {
public:
    CalibrationReport(QLabel* guidance, QLabel* result, QObject* parent);

    // The point store was emptied (Clear, or the module began a calibration).
    void reset();
    // Start was pressed: guidance from now on.
    void started(const float* x, const float* y, qsizetype n);
    // Stop was pressed: the figures and the verdict are shown, and follow the points
    // that still arrive until the module has halted.
    void stopped(const float* x, const float* y, qsizetype n);
    // The module ended the calibration: the final figures; returns the system log line.
    QString finished(const float* x, const float* y, qsizetype n);
    // Takes in the points not yet seen and updates the labels.
    void refresh(const float* x, const float* y, qsizetype n);
    // A sentence whose X or Y was no finite number arrived: it gave no point.
    void unreadableSentence();
    // What the field check compares the fitted field with: the magnetometer's unit and
    // the model's horizontal field at the user's place (nT), none while no place is
    // known. The result gains the check's lines (fieldcheck::text) when it says anything.
    void setFieldCheck(fieldcheck::Unit unit, std::optional<double> expectedNanotesla);
    // The fitted ellipse and a cross at its centre, on the graph's scale (w by h usable),
    // drawn into the graph's off-screen image under the trace already there (blank:
    // the image without the trace, see calgraph::drawPolylineUnder). Returns boxes that
    // hold every pixel it drew.
    QRegion paintOverlay(QImage& image, const QImage& blank, const calgraph::Scaling& s, int w, int h) const;

    const calanalysis::Analysis& analysis() const { return mAnalysis; }
    // Changes whenever the analysis, and with it the overlay, may have changed.
    quint64 analyses() const { return mAnalyses; }
    // Which points the figures, the coverage and the graph's scale leave out.
    const calanalysis::Screen& screen() const { return mRunning.screen(); }
    // Changes whenever the point store is emptied.
    quint64 generation() const { return mGeneration; }
    // The result as shown now: empty until a calibration has stopped.
    const QString& resultText() const { return mShownResult; }

    static QColor overlayColour() { return QColor(230, 100, 0); }
    // Of the points left out, drawn at the graph's edge.
    static QColor outlierColour() { return QColor(220, 0, 140); }

private:
    enum class Phase { Idle, Collecting, Stopped };
    void showLabels();

    QLabel* mGuidance;
    QLabel* mResult;
    QString mShownResult;
    Phase mPhase = Phase::Idle;
    calanalysis::RunningAnalysis mRunning;
    qint64 mUnreadable = 0;
    fieldcheck::Unit mUnit = fieldcheck::Unit::Unknown;
    std::optional<double> mExpectedNanotesla;
    qsizetype mFed = 0;           // points of the store taken in
    qsizetype mAnalysedAt = -1;   // mFed when mAnalysis was worked out
    bool mAnalysedFully = false;  // with the worst heading error, which only the result shows
    calanalysis::Analysis mAnalysis;
    quint64 mAnalyses = 1;
    quint64 mGeneration = 0;
};
