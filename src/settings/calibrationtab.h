#pragma once
// The "Calibration" tab: starting and stopping the module's user calibration, the X/Y
// points it sends drawn on the graph as they come, what the points say about the
// calibration (CalibrationReport), clearing the module's calibration and exporting the
// points.
#include <QImage>
#include <QObject>
#include <QVector>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "../link/moduleidentity.h"
#include "../ui/tabservices.h"
#include "fieldcheck.h"

class Canvas;
class CalibrationReport;
class CalibrationTrace;
class ModeSwitch;
class Pace;
class QComboBox;
class QFrame;
class QLabel;
class QPainter;
class QPushButton;
namespace calgraph { struct Scaling; }

class CalibrationTab : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The halt is the single byte "h" while this is true.
        std::function<bool()> singleCharacterHalt;
        // The magnetic model's horizontal field H (nT) at the user's place today; none
        // while no place is known. The field check compares the fitted field with it.
        std::function<std::optional<double>()> expectedHorizontalField;
    };
    // Repaints of the graph while points stream in: each at most 83 ms after its point.
    static constexpr int kUserCalGraphPerSecond = 12;
    CalibrationTab(QWidget* page, const TabServices& services, Hooks hooks, QObject* parent = nullptr);
    ~CalibrationTab() override;

    // ------------------------------------------------------------ the link's replies
    void calibrationStarted();
    void calibrationStopped();
    void calibrationPoint(float x, float y);
    void unreadableSentence();
    // Module "20" has no user calibration.
    void moduleIdentified(bool module20);
    void setModuleControlsEnabled(bool enabled);
    // The link changed: the calibration reads stopped.
    void linkChanged();
    // The tab is left after its calibration was stopped: a stop given up on a held line
    // no longer puts "Stop" back behind the user's back.
    void leave();

    // What the calibration result says, as shown.
    QString resultText() const;
    // The unit or the place changed: the field check is worked out again.
    void refreshFieldCheck();
    // Who the program talks to now: points collected from another are marked as the
    // previous module's.
    void moduleIs(const ModuleIdentity& now);
    fieldcheck::Unit magnetometerUnit() const;
    CalibrationReport* calibrationReport() const { return mCalibrationReport; }
    CalibrationTrace* calibrationTrace() const { return mCalibrationTrace.get(); }

    // ------------------------------------------------------------ shared state
    qint32 mUserCalDataCount = 0;
    QVector<float> mUserCalDataX;
    QVector<float> mUserCalDataY;

    // ------------------------------------------------------------ controls
    QPushButton* PushCalibrationClear = nullptr;
    QPushButton* PushCalibrationStart = nullptr;
    Canvas* Canvas2 = nullptr;
    Canvas* CanvasUserCalGraph = nullptr;
    QLabel* StaticText41 = nullptr;
    QLabel* StaticText45 = nullptr;
    std::array<QFrame*, 31> Separator{};  // Separator[1] .. Separator[30]; [0] unused
    std::array<QLabel*, 15> UserCalGraphX{};
    std::array<QLabel*, 8> UserCalGraphY{};
    QLabel* StaticCalibrationGuidance = nullptr;
    QLabel* StaticCalibrationResult = nullptr;
    QPushButton* PushCalibrationExport = nullptr;
    QLabel* StaticMagnetometerUnit = nullptr;
    QComboBox* PopupMagnetometerUnit = nullptr;
    // Over the graph: the points are the previous module's, when they are.
    QLabel* StaticCalibrationModule = nullptr;

    // ------------------------------------------------------------ handlers
    void PushCalibrationStart_Action();
    void PushCalibrationClear_Action();
    void PushCalibrationExport_Action();
    void CanvasUserCalGraph_Paint(QPainter& g);
    bool CalibrationBackdropCurrent() const;
    void UpdateCalibrationBackdrop();

private:
    void createControls(QWidget* page);
    // The report, the trace and the scale's labels brought up to the points stored;
    // false while there is no trace to draw.
    bool followPoints();
    // The trace's next frame with the fitted ellipse under it, drawn where they
    // changed; null without memory for it.
    QImage* buildUserCalFrame();
    bool userCalFrameDue() const;
    void paintTraceWithoutImage(QPainter& g, const float* x, const float* y, int n, const calgraph::Scaling& s);
    // The stored points, as far as both arrays hold them.
    qsizetype storedPoints() const;
    // What the tab shows of the calibration now, to be put back as it is.
    std::function<void()> shown();
    void showPointsModule();

    TabServices mServices;
    LinkService& mLink;
    Hooks mHooks;
    CalibrationReport* mCalibrationReport = nullptr;
    std::unique_ptr<CalibrationTrace> mCalibrationTrace;  // the graph's line, kept drawn
    std::unique_ptr<ModeSwitch> mCalibrationSwitch;
    ModuleIdentity mPointsModule;   // the module the points came from
    ModuleIdentity mCurrentModule;  // the module the program talks to now
    Pace* mUserCalGraphPace = nullptr;  // repaints of the graph as points come
    bool mTakingCalibrationBackdrop = false;
    bool mCalibrationBackdropDue = false;
    quint64 mFramedAnalysis = 0;  // the report's analysis the frame shows
    qint64 mCalibrationBackdropLook = 0;  // palette the backdrop was taken with
};
