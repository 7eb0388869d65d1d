#pragma once
// The "Accuracy" tab: a compass swing. The user points the module at known magnetic
// headings and takes the heading at each (averaged over two seconds); the deviations
// (magnetic - compass, easterly positive) are fitted against the compass heading, with
// the exact coefficients where the points determine them, and judged against a limit
// on any heading. An earlier set can be kept to compare before and after; the points
// and the deviation card go out as text, the whole record as a PDF report. With the
// simulated module a turntable turns it to each reference.
//
// A swing belongs to the module it was taken on: each set keeps the module's identity
// and the times of its takes, and points of two modules are never mixed.
//
// The stream of headings is the Test tab's test mode: the window starts and stops it
// through the hooks and hands every heading it brings to add() while this tab runs it.
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

#include "../link/moduleidentity.h"
#include "../prefs/swingdetailsfile.h"
#include "deviationcurve.h"
#include "swingverdict.h"

class Clock;
class Prompter;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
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
        // Who answers on the link now: a new set is tied to it.
        std::function<ModuleIdentity()> moduleIdentity;
        // The Calibration tab's last result (lines), or empty when there is none.
        std::function<QString()> calibration;
        // The module's north reference: for true north one sentence with the declination
        // in force and where it came from; empty for magnetic north.
        std::function<QString()> trueNorth;
        // A line for the System Log.
        std::function<void(const QString&)> log;
        // The folder the swing's details are kept in between runs; none: not kept.
        QString preferencesFolder;
    };

    // One swing: its points, the module they came from.
    struct Set {
        std::vector<swing::Point> points;  // by magnetic heading
        ModuleIdentity module;
        bool ended = false;  // the module changed: Take starts a new set
        QDateTime firstTake() const;
        QDateTime lastTake() const;
    };

    // Places the tab's controls on `page`, the container of tab `tabIndex`.
    HeadingSwing(QWidget* page, int tabIndex, const Clock* clock, Prompter* prompter, Hooks hooks,
                 QObject* parent = nullptr);

    static constexpr double kTakeSeconds = 2;
    static constexpr double kSettleSeconds = 1;  // after the turntable turned
    static constexpr int kMinReadings = 5;
    // Degrees of standard deviation a take may show: enough for a module lying still
    // with its own noise, too little for one being turned.
    static constexpr double kDefaultStabilityLimit = 1;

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
    // Another module may answer now: a set of another module's points is ended.
    void moduleChanged(const ModuleIdentity& now);

    void setStabilityLimit(double degrees) { mStabilityLimit = degrees; }
    double stabilityLimit() const { return mStabilityLimit; }

    const std::vector<swing::Point>& points() const { return mSet.points; }
    const std::vector<swing::Point>& beforePoints() const { return mBefore.points; }
    const Set& currentSet() const { return mSet; }
    const Set& beforeSet() const { return mBefore; }
    swing::Fit fit() const;
    swing::Fit beforeFit() const;
    swing::Summary summary() const;
    double limitDegrees() const;
    double cardStep() const;
    QString resultText() const;
    QString verdictText() const;
    const prefs::SwingDetails& details() const { return mDetails; }
    // Writes the report; false with a reason when the file could not be written (an
    // earlier file of that name is then left as it was).
    bool writeReport(const QString& path, QString* error) const;

    // Handlers.
    void PushSwingGo_Action();
    void PushSwingTake_Action();
    void PushSwingClear_Action();
    void PushSwingKeep_Action();
    void PushSwingExport_Action();
    void PushSwingExportCard_Action();
    void PushSwingReport_Action();
    void PushSwingDetails_Action();
    void PopupSwingReferences_Change();
    void PopupSwingLimit_Change();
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
    void showLive(bool live);
    void refresh();
    void fillList();
    void fillCoefficients();
    void showTurntable();
    void log(const QString& text) const;
    void saveDetails();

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
    QDoubleSpinBox* mCustomLimit = nullptr;
    QComboBox* mSteadiness = nullptr;
    QComboBox* mCardStep = nullptr;
    QTreeWidget* mList = nullptr;
    DeviationCurve* mCurve = nullptr;
    QTreeWidget* mCoefficients = nullptr;
    QLabel* mResult = nullptr;
    QLabel* mNorth = nullptr;
    QPushButton* mExport = nullptr;
    QPushButton* mExportCard = nullptr;
    QPushButton* mReport = nullptr;
    QPushButton* mDetailsButton = nullptr;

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

    Set mSet;
    Set mBefore;
    std::optional<double> mNextReference;  // degrees
    prefs::SwingDetails mDetails;
};
