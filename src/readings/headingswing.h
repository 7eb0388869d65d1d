#pragma once
// The "Accuracy" tab: a compass swing. The user points the module at known reference
// headings and takes the heading at each (averaged over two seconds); the deviations are
// fitted with the five-coefficient curve and judged against a limit, an earlier set can
// be kept to compare before and after, and the points go out as text or as a one-page
// PDF report. With the simulated module a turntable turns it to each reference.
//
// The stream of headings is the Test tab's test mode: the window starts and stops it
// through the hooks and hands every heading it brings to add() while this tab runs it.
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

#include "deviationcurve.h"
#include "swingmath.h"

class Clock;
class Prompter;
class QCheckBox;
class QComboBox;
class QLabel;
class PacedLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QWidget;
class Turntable;

class HeadingSwing : public QObject {
public:
    struct Hooks {
        // Starts (true) or stops (false) the module's heading stream as the Test tab's
        // Go and Stop do: the same commands, halt and log lines.
        std::function<void(bool on)> setStream;
        // The module's heading unit now.
        std::function<bool()> mils;
        // The simulated module's turntable, or nullptr when the port is another.
        std::function<Turntable*()> turntable;
        // Board and module identity, for the report.
        std::function<QString()> identity;
        // The Calibration tab's last result (lines), or empty when there is none.
        std::function<QString()> calibration;
        // The module's north reference: for true north one sentence with the declination
        // in force and where it came from; empty for magnetic north.
        std::function<QString()> trueNorth;
    };

    // Places the tab's controls on `page`, the container of tab `tabIndex`.
    HeadingSwing(QWidget* page, int tabIndex, const Clock* clock, Prompter* prompter, Hooks hooks,
                 QObject* parent = nullptr);

    static constexpr double kTakeSeconds = 2;
    static constexpr double kSettleSeconds = 1;  // after the turntable turned
    static constexpr int kMinReadings = 5;
    static constexpr double kDefaultStabilityLimit = 0.5;  // degrees of standard deviation

    // A heading of the stream, as the module sent it. Only taken while this tab runs
    // the stream.
    void add(float heading, bool mils);
    bool running() const { return mRunning; }
    bool taking() const { return mPhase != Phase::Idle; }
    // Headings taken in since the window opened (a figure for the benchmarks).
    qint64 headingCount() const { return mHeadingCount; }

    // The window's tab changes and link: leaving the tab stops the stream as Stop does;
    // a link that ended or was reopened has ended the stream without a word to the
    // module; the module controls follow the link.
    void tabLeft(int index);
    void tabEntered(int index);
    void streamEnded();
    void moduleControlsChanged(bool enabled);
    // The north reference or the declination changed: the tab shows it again.
    void showNorth();

    void setStabilityLimit(double degrees) { mStabilityLimit = degrees; }

    const std::vector<swing::Point>& points() const { return mPoints; }
    const std::vector<swing::Point>& beforePoints() const { return mBefore; }
    swing::Fit fit() const;
    swing::Fit beforeFit() const;
    double limitDegrees() const;
    QString resultText() const;
    QString verdictText() const;
    // Writes the one-page report; false with a reason when the file could not be written
    // (an earlier file of that name is then left as it was).
    bool writeReport(const QString& path, QString* error) const;

    // Handlers.
    void PushSwingGo_Action();
    void PushSwingTake_Action();
    void PushSwingClear_Action();
    void PushSwingKeep_Action();
    void PushSwingExport_Action();
    void PushSwingReport_Action();
    void PopupSwingReferences_Change();
    void DeleteSelectedPoint();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Phase { Idle, Settling, Taking };
    double turn() const;
    double elapsedSeconds() const;
    std::vector<double> references() const;  // degrees; empty for "Free"
    bool freeReferences() const;
    std::optional<double> typedReference(QString* error) const;
    QString headingText(double degrees) const;
    void advanceTake(std::optional<double> heading);
    void finishTake();
    void endTake();
    void keepPoint(const swing::Point& point);
    void chooseNext();
    void showNext();
    void showMessage(const QString& text);
    void refresh();
    void fillList();
    void showTurntable();

    QWidget* mPage;
    int mTabIndex;
    const Clock* mClock;
    Prompter* mPrompter;
    Hooks mHooks;

    QLabel* mHeading = nullptr;
    PacedLabel* mPacedHeading = nullptr;  // owned by mHeading
    QPushButton* mGo = nullptr;
    QCheckBox* mTurntable = nullptr;
    QComboBox* mReferences = nullptr;
    QLineEdit* mReference = nullptr;
    QLabel* mNext = nullptr;
    QPushButton* mTake = nullptr;
    QPushButton* mClear = nullptr;
    QPushButton* mKeep = nullptr;
    QLabel* mMessage = nullptr;
    QComboBox* mLimit = nullptr;
    QComboBox* mSteadiness = nullptr;
    QTreeWidget* mList = nullptr;
    DeviationCurve* mCurve = nullptr;
    QLabel* mResult = nullptr;
    QLabel* mNorth = nullptr;
    QPushButton* mExport = nullptr;
    QPushButton* mReport = nullptr;

    bool mRunning = false;
    qint64 mHeadingCount = 0;
    bool mMils = false;
    bool mModuleControls = false;
    QString mShownHeading;
    Phase mPhase = Phase::Idle;
    qint64 mPhaseStart = 0;  // ticks
    double mTakeReference = 0;
    std::vector<double> mReadings;
    qint64 mOutOfRange = 0;  // headings out of the module's range during the take
    QTimer mWatchdog;  // ends a take that no heading ends
    double mStabilityLimit = kDefaultStabilityLimit;

    std::vector<swing::Point> mPoints;  // by reference
    std::vector<swing::Point> mBefore;
    std::optional<double> mNextReference;  // degrees
};
