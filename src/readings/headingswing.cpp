/*
 * Runs a compass swing on its tab. It builds the controls, follows the heading stream while Go is
 * on, and turns each Take into a deviation point. A take passes through Settling (only with the
 * simulated turntable) and Taking. Both arriving headings and a 100 ms watchdog drive it, so it
 * ends on time even when no heading comes. finishTake checks the count and steadiness before
 * keepPoint stores the point by magnetic reference. mSet holds the current swing's points and
 * mBefore the kept earlier ones; refresh redraws the list, coefficients, curve and result from
 * them, and chooseNext picks the reference asked for next.
 */
#include "headingswing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

#include "../link/clock.h"
#include "../sim/turntable.h"
#include "../ui/glyphpicturelabel.h"
#include "../ui/pacedlabel.h"
#include "../ui/prompter.h"
#include "headingmath.h"
#include "readingformat.h"

namespace {

// The rows of the References box in order. The row after the last, kFreeRow (5), is Free, where
// each reference is typed.
const int kReferenceCounts[] = {4, 8, 12, 24, 36};
constexpr int kFreeRow = 5;
constexpr int kDefaultReferencesRow = 1;  // 8
// Indexed by the Hold within row. The chosen value becomes mStabilityLimit, which finishTake
// compares with a take's standard deviation in degrees.
const double kSteadiness[] = {0.5, 1, 2, 5};  // degrees of standard deviation a take may show
constexpr int kDefaultSteadinessRow = 1;
constexpr int kDefaultCardStepRow = 1;  // 15 degrees
constexpr double kDefaultCustomLimit = 1;
// The big heading is drawn in kLive while readings in range come in and in kNotLive otherwise;
// fillList also greys an ended set's points with kNotLive.
const QColor kLive(0, 0, 0);
const QColor kNotLive(150, 150, 150);

QString degreesText(double value, int decimals = 1) { return QString::number(value, 'f', decimals) + QChar(0x00B0); }

// Every control is made as a child of the tab page, with a fixed position and its object name.
template <typename T>
T* make(QWidget* page, const char* name, const QRect& geometry)
{
    auto* control = new T(page);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(geometry);
    return control;
}

}  // namespace

// The earliest valid take time among the set's points, or an invalid QDateTime when no point has
// one.
QDateTime HeadingSwing::Set::firstTake() const
{
    QDateTime first;
    for (const swing::Point& p : points)
        if (p.takenAt.isValid() && (!first.isValid() || p.takenAt < first)) first = p.takenAt;
    return first;
}

// The latest valid take time, found the same way as firstTake.
QDateTime HeadingSwing::Set::lastTake() const
{
    QDateTime last;
    for (const swing::Point& p : points)
        if (p.takenAt.isValid() && (!last.isValid() || p.takenAt > last)) last = p.takenAt;
    return last;
}

// Lays out the tab by fixed geometry and wires each control. It ends by reading the stored details
// and showing the first state. The event filter goes on each child that exists when the loop runs,
// after every control below has been made.
HeadingSwing::HeadingSwing(QWidget* page, int tabIndex, const Clock* clock, Prompter* prompter, Hooks hooks,
                           QObject* parent)
    : QObject(parent), mPage(page), mTabIndex(tabIndex), mClock(clock), mPrompter(prompter), mHooks(std::move(hooks))
{
    QFont small = page->font();
    small.setPixelSize(11);

    mHeading = make<GlyphPictureLabel>(page, "StaticSwingHeading", {10, 34, 330, 68});
    mHeading->setToolTip(QStringLiteral("The compass heading now; grey when no heading is coming in"));
    // A heading at the line's rate is read, not watched: about ten a second.
    mPacedHeading = new PacedLabel(mHeading);
    QFont big = page->font();
    big.setPixelSize(60);
    big.setBold(true);
    mHeading->setFont(big);
    mHeading->setAlignment(Qt::AlignCenter);
    mHeading->setText(readingformat::unshownText(false));
    showLive(false);

    mGo = make<QPushButton>(page, "PushSwingGo", {10, 104, 80, 24});
    mGo->setText(QStringLiteral("Go"));
    mGo->setToolTip(QStringLiteral("Start or stop the module's headings, as the Test tab's Go does"));
    mTurntable = make<QCheckBox>(page, "CheckSwingTurntable", {110, 104, 200, 24});
    mTurntable->setText(QStringLiteral("Simulated turntable"));
    mTurntable->setToolTip(
        QStringLiteral("Turn the simulated module to each magnetic reference before a take, and let it settle"));
    // Hidden until showTurntable finds a turntable hook that returns one.
    mTurntable->setVisible(false);

    auto* referencesLabel = make<QLabel>(page, "StaticSwingReferencesLabel", {10, 132, 80, 24});
    referencesLabel->setText(QStringLiteral("References:"));
    mReferences = make<QComboBox>(page, "PopupSwingReferences", {90, 132, 120, 24});
    for (int n : kReferenceCounts) mReferences->addItem(QStringLiteral("%1 headings").arg(n));
    mReferences->addItem(QStringLiteral("Free"));
    mReferences->setCurrentIndex(kDefaultReferencesRow);
    mReferences->setToolTip(QStringLiteral("Magnetic headings evenly spaced from north, or Free: type each one"));
    mReference = make<QLineEdit>(page, "EditSwingReference", {220, 132, 90, 24});
    // Enabled only while Free is chosen, by PopupSwingReferences_Change.
    mReference->setEnabled(false);
    mReference->setToolTip(QStringLiteral("The magnetic heading the module points to, for Free references"));

    mNext = make<QLabel>(page, "StaticSwingNext", {10, 158, 345, 22});
    mTake = make<QPushButton>(page, "PushSwingTake", {10, 182, 80, 24});
    mTake->setText(QStringLiteral("Take"));
    mTake->setToolTip(QStringLiteral("Average the next %1 seconds of headings at this reference (Enter does the same)")
                          .arg(kTakeSeconds));
    mKeep = make<QPushButton>(page, "PushSwingKeep", {100, 182, 120, 24});
    mKeep->setText(QStringLiteral("Keep as before"));
    mKeep->setToolTip(QStringLiteral("Keep these points as the initial swing and start the residual swing afresh"));
    mClear = make<QPushButton>(page, "PushSwingClear", {230, 182, 80, 24});
    mClear->setText(QStringLiteral("Clear"));
    mClear->setToolTip(QStringLiteral("Remove all points of this swing (asks first)"));
    mMessage = make<QLabel>(page, "StaticSwingMessage", {10, 208, 345, 44});
    mMessage->setWordWrap(true);
    mMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mMessage->setFont(small);
    QPalette warning = mMessage->palette();
    warning.setColor(QPalette::WindowText, QColor(180, 30, 20));
    mMessage->setPalette(warning);

    auto* limitLabel = make<QLabel>(page, "StaticSwingLimitLabel", {10, 254, 45, 24});
    limitLabel->setText(QStringLiteral("Limit:"));
    mLimit = make<QComboBox>(page, "PopupSwingLimit", {55, 254, 235, 24});
    mLimit->setFont(small);
    // The presets fill the first rows in order and Custom comes last, so the row equal to the
    // preset count is Custom (see PopupSwingLimit_Change and limitDegrees).
    for (const swing::LimitPreset& preset : swing::limitPresets()) mLimit->addItem(preset.name);
    mLimit->addItem(QStringLiteral("Custom"));
    mLimit->setToolTip(QStringLiteral("The largest deviation allowed on any heading, and where that figure comes from"));
    mCustomLimit = make<QDoubleSpinBox>(page, "EditSwingCustomLimit", {294, 254, 61, 24});
    mCustomLimit->setRange(0.1, 45);
    mCustomLimit->setDecimals(1);
    mCustomLimit->setSingleStep(0.5);
    mCustomLimit->setSuffix(QStringLiteral("\u00B0"));
    mCustomLimit->setValue(kDefaultCustomLimit);
    // Enabled only while Custom is chosen; its value still counts for any row outside the presets.
    mCustomLimit->setEnabled(false);
    mCustomLimit->setToolTip(QStringLiteral("Your own limit, for Custom"));

    auto* steadyLabel = make<QLabel>(page, "StaticSwingSteadinessLabel", {10, 282, 80, 24});
    steadyLabel->setText(QStringLiteral("Hold within:"));
    mSteadiness = make<QComboBox>(page, "PopupSwingSteadiness", {90, 282, 70, 24});
    for (double sd : kSteadiness) mSteadiness->addItem(QStringLiteral("%1\u00B0").arg(sd));
    mSteadiness->setCurrentIndex(kDefaultSteadinessRow);
    mSteadiness->setToolTip(
        QStringLiteral("The standard deviation a take may show: a take that moved more is refused"));
    connect(mSteadiness, &QComboBox::currentIndexChanged, this,
            [this](int row) { mStabilityLimit = kSteadiness[std::clamp(row, 0, int(std::size(kSteadiness)) - 1)]; });
    auto* stepLabel = make<QLabel>(page, "StaticSwingCardStepLabel", {180, 282, 80, 24});
    stepLabel->setText(QStringLiteral("Card every:"));
    mCardStep = make<QComboBox>(page, "PopupSwingCardStep", {260, 282, 70, 24});
    for (double step : swing::kCardSteps) mCardStep->addItem(QStringLiteral("%1\u00B0").arg(step));
    mCardStep->setCurrentIndex(kDefaultCardStepRow);
    mCardStep->setToolTip(QStringLiteral("The step of the deviation card in the report and the card export"));

    mList = make<QTreeWidget>(page, "ListSwingPoints", {10, 310, 345, 180});
    mList->setFont(small);
    mList->setColumnCount(6);
    mList->setHeaderLabels({QStringLiteral("Magnetic"), QStringLiteral("Compass"), QStringLiteral("SD"),
                            QStringLiteral("Readings"), QStringLiteral("Deviation"), QStringLiteral("Residual")});
    mList->setRootIsDecorated(false);
    mList->setSelectionMode(QAbstractItemView::SingleSelection);
    mList->header()->setSectionResizeMode(QHeaderView::Fixed);
    const int widths[] = {58, 56, 44, 54, 62, 62};
    for (int c = 0; c < 6; ++c) mList->setColumnWidth(c, widths[c]);
    mList->setToolTip(QStringLiteral("The points: magnetic reference, compass reading, the take's spread and count, "
                                     "deviation = magnetic - compass (E: compass reads low), and its distance from "
                                     "the fitted curve. Delete removes the selected point."));

    mCurve = make<DeviationCurve>(page, "CanvasDeviationCurve", {360, 36, 504, 184});
    mCurve->setFont(small);
    // Two lines a row where the words need them: nothing is cut.
    mCoefficients = make<QTreeWidget>(page, "ListSwingCoefficients", {360, 224, 504, 150});
    mCoefficients->setWordWrap(true);
    mCoefficients->setUniformRowHeights(false);
    mCoefficients->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mCoefficients->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mCoefficients->setFont(small);
    mCoefficients->setColumnCount(4);
    mCoefficients->setHeaderLabels(
        {QString(), QStringLiteral("Value"), QStringLiteral("Std. error"), QStringLiteral("Meaning: what to do")});
    mCoefficients->setRootIsDecorated(false);
    mCoefficients->setSelectionMode(QAbstractItemView::NoSelection);
    mCoefficients->header()->setSectionResizeMode(QHeaderView::Fixed);
    mCoefficients->header()->setStretchLastSection(true);
    const int coefficientWidths[] = {20, 58, 64};
    // Only the first three columns get a fixed width; the meaning column stretches to fill the
    // rest.
    for (int c = 0; c < 3; ++c) mCoefficients->setColumnWidth(c, coefficientWidths[c]);
    mCoefficients->setToolTip(
        QStringLiteral("The approximate coefficients, fitted against the compass heading: deviation = A + B sin C + "
                       "C cos C + D sin 2C + E cos 2C"));
    mResult = make<QLabel>(page, "StaticSwingResult", {360, 378, 504, 112});
    mResult->setFont(small);
    mResult->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mResult->setWordWrap(true);
    mResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // For true north: the declination the headings carry, and where it came from.
    mNorth = make<QLabel>(page, "StaticSwingNorth", {360, 490, 504, 30});
    mNorth->setFont(small);
    mNorth->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mNorth->setWordWrap(true);
    mNorth->setTextInteractionFlags(Qt::TextSelectableByMouse);

    mExport = make<QPushButton>(page, "PushSwingExport", {10, 494, 82, 24});
    mExport->setText(QStringLiteral("Export..."));
    mExport->setToolTip(QStringLiteral("Write the points as tab-separated text"));
    mExportCard = make<QPushButton>(page, "PushSwingExportCard", {96, 494, 96, 24});
    mExportCard->setText(QStringLiteral("Export Card..."));
    mExportCard->setToolTip(QStringLiteral("Write the deviation card by compass heading as tab-separated text"));
    mReport = make<QPushButton>(page, "PushSwingReport", {196, 494, 76, 24});
    mReport->setText(QStringLiteral("Report..."));
    mReport->setToolTip(QStringLiteral("Write the swing record as a PDF, to be signed"));
    mDetailsButton = make<QPushButton>(page, "PushSwingDetails", {276, 494, 79, 24});
    mDetailsButton->setText(QStringLiteral("Details..."));
    mDetailsButton->setToolTip(
        QStringLiteral("Installation, compass position, place, adjuster, reference method and next swing due, "
                       "for the report"));

    connect(mGo, &QPushButton::clicked, this, &HeadingSwing::PushSwingGo_Action);
    connect(mTake, &QPushButton::clicked, this, &HeadingSwing::PushSwingTake_Action);
    connect(mClear, &QPushButton::clicked, this, &HeadingSwing::PushSwingClear_Action);
    connect(mKeep, &QPushButton::clicked, this, &HeadingSwing::PushSwingKeep_Action);
    connect(mExport, &QPushButton::clicked, this, &HeadingSwing::PushSwingExport_Action);
    connect(mExportCard, &QPushButton::clicked, this, &HeadingSwing::PushSwingExportCard_Action);
    connect(mReport, &QPushButton::clicked, this, &HeadingSwing::PushSwingReport_Action);
    connect(mDetailsButton, &QPushButton::clicked, this, &HeadingSwing::PushSwingDetails_Action);
    connect(mReferences, &QComboBox::currentIndexChanged, this, &HeadingSwing::PopupSwingReferences_Change);
    connect(mLimit, &QComboBox::currentIndexChanged, this, &HeadingSwing::PopupSwingLimit_Change);
    connect(mCustomLimit, &QDoubleSpinBox::valueChanged, this, &HeadingSwing::refresh);
    connect(mCardStep, &QComboBox::currentIndexChanged, this, &HeadingSwing::refresh);
    // Enter takes wherever the focus is on the tab (in the reference field too); Delete
    // removes the selected point of the list.
    for (QWidget* child : page->findChildren<QWidget*>()) child->installEventFilter(this);
    // While a take runs, the watchdog advances it every 100 ms with no heading. A silent module's
    // take is therefore still ended once its time is up.
    mWatchdog.setInterval(100);
    connect(&mWatchdog, &QTimer::timeout, this, [this] { advanceTake(std::nullopt); });

    // Details are read only when a preferences folder is given; otherwise mDetails keeps its
    // default.
    if (!mHooks.preferencesFolder.isEmpty()) mDetails = prefs::readSwingDetails(mHooks.preferencesFolder);
    // The controls start as if no module were there: Go and Take are disabled until
    // moduleControlsChanged(true).
    moduleControlsChanged(false);
    chooseNext();
    refresh();
    showNorth();
}

void HeadingSwing::showNorth()
{
    // An empty text, whether there is no hook or the hook returns one, is read by fillCoefficients
    // as magnetic north.
    const QString text = mHooks.trueNorth ? mHooks.trueNorth() : QString();
    // Only a change of text redoes the coefficients and the result, because both word A and the
    // references by it.
    if (mNorth->text() == text) return;
    mNorth->setText(text);
    fillCoefficients();
    mResult->setText(resultText());
}

bool HeadingSwing::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses are looked at; every other event goes on to the watched widget.
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter is swallowed even when Take is disabled, so it never reaches the edits or buttons
        // on the tab.
        if (mTake->isEnabled()) PushSwingTake_Action();
        return true;
    }
    // Delete and Backspace act only in the points list; in the reference field they edit as usual.
    if (watched == mList && (key == Qt::Key_Delete || key == Qt::Key_Backspace)) {
        DeleteSelectedPoint();
        return true;
    }
    return false;
}

void HeadingSwing::log(const QString& text) const
{
    if (mHooks.log) mHooks.log(text);
}

// ------------------------------------------------------------------ stream and unit

double HeadingSwing::turn() const { return mMils ? headingmath::kMilsTurn : headingmath::kDegreesTurn; }

// Clock ticks are counted sixty a second: 300 ticks since mPhaseStart are 5 seconds.
double HeadingSwing::elapsedSeconds() const { return double(mClock->ticks() - mPhaseStart) / 60.0; }

QString HeadingSwing::headingText(double degrees) const { return swing::headingText(degrees, mMils); }

void HeadingSwing::showLive(bool live)
{
    QPalette palette = mHeading->palette();
    const QColor colour = live ? kLive : kNotLive;
    // Returns when the colour is already right, so headings at the line's rate do not set the
    // palette each time.
    if (palette.color(QPalette::WindowText) == colour) return;
    palette.setColor(QPalette::WindowText, colour);
    mHeading->setPalette(palette);
}

void HeadingSwing::PushSwingGo_Action()
{
    if (!mRunning) {
        mGo->setText(QStringLiteral("Stop"));
        mRunning = true;
        // The unit is read from the hook at Go; no hook or a false answer means degrees.
        mMils = mHooks.mils && mHooks.mils();
        // A message about an ended set (points of a previous module) stays; any other message is
        // cleared.
        if (!mSet.ended) showMessage({});
        if (mHooks.setStream) mHooks.setStream(true);
    } else {
        mGo->setText(QStringLiteral("Go"));
        mRunning = false;
        showLive(false);
        // Stopping mid-take cancels it. endTake drops back to Idle and stops the watchdog; the
        // gathered readings stay until the next Take clears them.
        if (taking()) {
            endTake();
            showMessage(QStringLiteral("The take was cancelled: the headings stopped."));
        }
        if (mHooks.setStream) mHooks.setStream(false);
    }
    showNext();
}

void HeadingSwing::streamEnded()
{
    // Unlike Stop, this does not call setStream; otherwise it cancels a take and resets Go the
    // same way.
    showLive(false);
    // What was said of the last take is of no use on another link.
    if (taking()) {
        endTake();
        showMessage(QStringLiteral("The take was cancelled: the headings stopped."));
    } else if (!mSet.ended) {
        showMessage({});
    }
    if (mRunning) {
        mRunning = false;
        mGo->setText(QStringLiteral("Go"));
    }
    showNext();
}

void HeadingSwing::moduleChanged(const ModuleIdentity& now)
{
    // Points of a module that had not told who it is are nobody's to mark.
    if (mSet.points.empty() || mSet.ended || mSet.module.isEmpty() || mSet.module == now) return;
    // The set is marked ended, not cleared. Its points stay listed, greyed at the next refresh,
    // until a Take starts a new set.
    if (taking()) endTake();
    mSet.ended = true;
    showLive(false);
    showMessage(QStringLiteral("These points are from the previous module: %1. Take starts a new swing.")
                    .arg(mSet.module.describe()));
    showNext();
}

void HeadingSwing::tabLeft(int index)
{
    // Leaving the tab while headings run stops them as Go would, cancelling any take.
    if (index == mTabIndex && mRunning) PushSwingGo_Action();
}

void HeadingSwing::tabEntered(int index)
{
    if (index != mTabIndex) return;
    showNorth();
    // The unit follows the module here only while stopped; while running, add switches it from
    // each heading's own unit.
    if (mHooks.mils && mHooks.mils() != mMils && !mRunning) {
        mMils = !mMils;
        // Emptying the shown text makes the next heading set the label again, even if its text
        // matches the old one.
        mShownHeading.clear();
        mPacedHeading->setText(readingformat::unshownText(mMils));
        refresh();
    }
    showTurntable();
}

void HeadingSwing::moduleControlsChanged(bool enabled)
{
    mModuleControls = enabled;
    mGo->setEnabled(enabled);
    mTake->setEnabled(enabled);
    if (!enabled) showLive(false);
    showTurntable();
}

void HeadingSwing::showTurntable()
{
    // Offered only when the hook exists and returns a turntable; it can be checked only while the
    // module controls are enabled.
    const bool offered = mHooks.turntable && mHooks.turntable() != nullptr;
    mTurntable->setVisible(offered);
    mTurntable->setEnabled(offered && mModuleControls);
}

void HeadingSwing::add(float heading, bool mils)
{
    // Headings are ignored while Go is off, and only those that arrive while running are counted.
    if (!mRunning) return;
    ++mHeadingCount;
    if (mils != mMils) {
        // Readings of two units cannot be averaged together.
        mMils = mils;
        if (taking()) {
            endTake();
            showMessage(QStringLiteral("The take was cancelled: the module's unit changed."));
        }
        refresh();
    }
    // A heading outside the module's range is no reading (nor is -1, the module's "no
    // heading"): not shown in the big digits, where it would not fit, and not taken;
    // one out of range is counted and named when the take ends.
    const bool reading = readingformat::inRange(heading, mils);
    // Set only when it changes: at the line's rate most headings repeat the last.
    QString text = reading ? swing::headingText(double(heading) * 360.0 / turn(), mils)
                           : readingformat::unshownText(mils);
    if (text != mShownHeading) {
        mPacedHeading->setText(text);
        mShownHeading = std::move(text);
    }
    showLive(reading);
    if (!reading) {
        // The take's clock still runs: a stream of nothing but such values ends it.
        if (taking()) advanceTake(std::nullopt);
        // Only a value other than -1 counts as out of range, and only while Taking; values that
        // arrive during Settling are not counted.
        if (mPhase == Phase::Taking && heading != -1.0f) ++mOutOfRange;
        return;
    }
    // The heading goes in as the module sent it, unconverted; the take's figures are worked in
    // turn() units.
    if (taking()) advanceTake(double(heading));
}

// ------------------------------------------------------------------------ references

bool HeadingSwing::freeReferences() const { return mReferences->currentIndex() == kFreeRow; }

std::vector<double> HeadingSwing::references() const
{
    const int row = mReferences->currentIndex();
    // Free and an empty box (-1) give no references, so chooseNext leaves mNextReference empty.
    if (row < 0 || row >= kFreeRow) return {};
    return swing::evenReferences(kReferenceCounts[row]);
}

void HeadingSwing::PopupSwingReferences_Change()
{
    mReference->setEnabled(freeReferences());
    chooseNext();
    showNext();
}

std::optional<double> HeadingSwing::typedReference(QString* error) const
{
    const QString text = mReference->text().trimmed();
    bool ok = false;
    // Read with the C locale, so the decimal mark is a point whatever the system's locale.
    const double value = QLocale::c().toDouble(text, &ok);
    const double full = turn();
    // Both 0 and a full turn are accepted; the full turn wraps to 0 below.
    if (text.isEmpty() || !ok || !std::isfinite(value) || value < 0 || value > full) {
        *error = QStringLiteral("The reference \"%1\" is not a heading from 0 to %2: type the magnetic heading the "
                                "module points to, in %3.")
                     .arg(text, QString::number(full), mMils ? QStringLiteral("mils") : QStringLiteral("degrees"));
        return std::nullopt;
    }
    // Returned in degrees, whatever the unit: 1600 mils gives 90.
    return headingmath::wrapped(value * 360.0 / full, headingmath::kDegreesTurn);
}

void HeadingSwing::chooseNext()
{
    const std::vector<double> refs = references();
    mNextReference.reset();
    if (refs.empty()) return;
    // An ended set's points count as none, so start stays 0 and the new swing begins at the first
    // reference.
    const std::vector<swing::Point>& points = mSet.ended ? std::vector<swing::Point>{} : mSet.points;
    auto taken = [&](double r) {
        return std::any_of(points.begin(), points.end(),
                           [&](const swing::Point& p) { return std::fabs(p.magnetic - r) < 1e-6; });
    };
    // The first reference after the last taken one that has no point yet; when every
    // one has, the next one round, to be taken again.
    size_t start = 0;
    // Only while Idle: the search starts after the reference of the last take. If that was the
    // third of eight, the fourth is tried first, wrapping after the eighth.
    if (mPhase == Phase::Idle && !points.empty()) {
        for (size_t i = 0; i < refs.size(); ++i)
            if (std::fabs(refs[i] - mTakeReference) < 1e-6) start = (i + 1) % refs.size();
    }
    for (size_t k = 0; k < refs.size(); ++k) {
        const double r = refs[(start + k) % refs.size()];
        if (!taken(r)) {
            mNextReference = r;
            return;
        }
    }
    // Every reference has a point, so the one after the last take is offered again; keepPoint then
    // replaces its point.
    mNextReference = refs[start];
}

void HeadingSwing::showNext()
{
    QString text;
    if (mPhase == Phase::Settling)
        text = QStringLiteral("Turning to %1...").arg(headingText(mTakeReference));
    else if (mPhase == Phase::Taking)
        text = QStringLiteral("Taking at %1: hold still...").arg(headingText(mTakeReference));
    else if (freeReferences())
        text = QStringLiteral("Type the heading and press Take");
    else if (mNextReference)
        text = QStringLiteral("Turn to %1 and press Take").arg(headingText(*mNextReference));
    // Only while stopped and idle; a take under way has its own text.
    if (!mRunning && mPhase == Phase::Idle) text += QStringLiteral(" (press Go first)");
    mNext->setText(text);
}

void HeadingSwing::showMessage(const QString& text) { mMessage->setText(text); }

// ----------------------------------------------------------------------------- taking

void HeadingSwing::PushSwingTake_Action()
{
    // Presses during Settling or Taking are ignored.
    if (taking()) return;
    if (!mSet.ended) showMessage({});
    double reference = 0;
    // The reference is worked out before Go is checked, so a bad typed value is reported even
    // while stopped.
    if (freeReferences()) {
        QString error;
        const auto typed = typedReference(&error);
        if (!typed) {
            showMessage(error);
            return;
        }
        reference = *typed;
    } else {
        // chooseNext runs again when nothing is chosen; with no reference rows it stays empty and
        // Take does nothing.
        if (!mNextReference) chooseNext();
        if (!mNextReference) return;
        reference = *mNextReference;
    }
    if (!mRunning) {
        showMessage(QStringLiteral("No headings are coming: press Go first."));
        return;
    }
    if (mSet.ended) {
        // Another module's points are not added to: this is a new swing.
        mSet = {};
        showMessage({});
        refresh();
    }
    mTakeReference = reference;
    mReadings.clear();
    mOutOfRange = 0;
    // The turntable is used only when its box is shown and checked and the hook returns one. The
    // take then waits kSettleSeconds before its readings count.
    Turntable* turntable =
        !mTurntable->isHidden() && mTurntable->isChecked() && mHooks.turntable ? mHooks.turntable() : nullptr;
    if (turntable) {
        turntable->turnTo(reference);
        mPhase = Phase::Settling;
    } else {
        mPhase = Phase::Taking;
    }
    // mPhaseStart marks the start of the phase; advanceTake sets it again when Settling ends, so
    // Taking is timed from then.
    mPhaseStart = mClock->ticks();
    mWatchdog.start();
    showNext();
}

void HeadingSwing::advanceTake(std::optional<double> heading)
{
    if (mPhase == Phase::Settling) {
        // Headings that arrive while settling are dropped; none is kept until Taking begins.
        if (elapsedSeconds() < kSettleSeconds) return;
        mPhase = Phase::Taking;
        mPhaseStart = mClock->ticks();
        showNext();
    }
    if (mPhase != Phase::Taking) return;
    // A heading that comes once the time is up is not kept; it only ends the take.
    if (elapsedSeconds() < kTakeSeconds) {
        if (heading) mReadings.push_back(*heading);
        return;
    }
    finishTake();
}

void HeadingSwing::endTake()
{
    // Back to Idle without judging the readings; finishTake calls this first and then judges them.
    mPhase = Phase::Idle;
    mWatchdog.stop();
}

void HeadingSwing::finishTake()
{
    endTake();
    const swing::TakeFigures figures = swing::takeFigures(mReadings, turn());
    mReadings.clear();
    const QString ignored = readingformat::outOfRangeText(mOutOfRange);
    // Below kMinReadings the take is refused. The message tells apart none in range with some left
    // out, none at all, and too few.
    if (figures.count < kMinReadings) {
        if (figures.count == 0 && !ignored.isEmpty())
            showMessage(QStringLiteral("No headings in range came in %1 seconds: %2.").arg(kTakeSeconds).arg(ignored));
        else if (figures.count == 0)
            showMessage(QStringLiteral("No headings came in %1 seconds: is the module streaming?").arg(kTakeSeconds));
        else
            showMessage(QStringLiteral("Too few headings: %1 in %2 seconds, at least %3 are needed.%4")
                            .arg(figures.count)
                            .arg(kTakeSeconds)
                            .arg(kMinReadings)
                            .arg(ignored.isEmpty() ? QString() : QStringLiteral(" %1.").arg(ignored)));
        showNext();
        return;
    }
    // The spread is judged in degrees whatever the unit: a standard deviation of 17.8 mils gives
    // 1.0.
    const double spread = figures.standardDeviation * 360.0 / turn();
    // Written as !(<=) so that a NaN spread is refused too; a spread that is not finite is worded
    // "all round".
    if (!(spread <= mStabilityLimit)) {
        showMessage(QStringLiteral("Hold still: the heading moved %1 (standard deviation) while taking, more than "
                                   "the %2 of Hold within.")
                        .arg(std::isfinite(spread) ? degreesText(spread, 2) : QStringLiteral("all round"),
                             degreesText(mStabilityLimit, 2)));
        showNext();
        return;
    }
    swing::Point point = swing::makePoint(mTakeReference, figures, turn());
    point.takenAt = mClock->now();
    // The module is recorded with the first point only; moduleChanged compares later modules with
    // it.
    if (mSet.points.empty()) mSet.module = mHooks.moduleIdentity ? mHooks.moduleIdentity() : ModuleIdentity{};
    keepPoint(point);
    // An accepted take still names the out-of-range headings it left out.
    if (!ignored.isEmpty()) showMessage(ignored + u'.');
}

void HeadingSwing::keepPoint(const swing::Point& point)
{
    std::vector<swing::Point>& points = mSet.points;
    // A point within 1e-6 of the same magnetic reference replaces the old one, so retaking a
    // heading adds no second point.
    auto same = std::find_if(points.begin(), points.end(),
                             [&](const swing::Point& p) { return std::fabs(p.magnetic - point.magnetic) < 1e-6; });
    if (same != points.end()) *same = point;
    else points.push_back(point);
    // Kept sorted by magnetic reference. fillList adds rows in this order, so a list row's index
    // is its point's index, which DeleteSelectedPoint relies on.
    std::sort(points.begin(), points.end(),
              [](const swing::Point& a, const swing::Point& b) { return a.magnetic < b.magnetic; });
    chooseNext();
    refresh();
}

void HeadingSwing::DeleteSelectedPoint()
{
    QTreeWidgetItem* item = mList->currentItem();
    if (!item) return;
    const int row = mList->indexOfTopLevelItem(item);
    // Rows outside the points, such as none selected (-1), remove nothing.
    if (row < 0 || row >= int(mSet.points.size())) return;
    mSet.points.erase(mSet.points.begin() + row);
    // Removing the last point resets the whole set, with its module and ended flag.
    if (mSet.points.empty()) mSet = {};
    chooseNext();
    refresh();
}

void HeadingSwing::PushSwingClear_Action()
{
    if (mSet.points.empty()) return;
    const QString question = mSet.points.size() == 1
                                 ? QStringLiteral("Remove the 1 point of the swing?")
                                 : QStringLiteral("Remove all %1 of the swing?").arg(swing::pointsText(qsizetype(mSet.points.size())));
    // Nothing is removed unless the prompter's question is answered yes.
    if (!mPrompter->question(question)) return;
    mSet = {};
    showMessage({});
    chooseNext();
    refresh();
}

void HeadingSwing::PushSwingKeep_Action()
{
    if (mSet.points.empty()) {
        showMessage(QStringLiteral("There are no points to keep yet."));
        return;
    }
    // The kept set is what the next swing is compared with; the next swing starts afresh.
    mBefore = std::move(mSet);
    // The kept copy is never marked ended, whatever the set was.
    mBefore.ended = false;
    mSet = {};
    mTakeReference = 0;
    showMessage({});
    chooseNext();
    refresh();
}

// ---------------------------------------------------------------------------- results

void HeadingSwing::PopupSwingLimit_Change()
{
    // Custom is the row after the last preset, so its index equals the preset count.
    mCustomLimit->setEnabled(mLimit->currentIndex() == int(swing::limitPresets().size()));
    refresh();
}

double HeadingSwing::limitDegrees() const
{
    const std::vector<swing::LimitPreset> presets = swing::limitPresets();
    const int row = mLimit->currentIndex();
    // Any other row, Custom or -1, takes the spin box's value.
    if (row >= 0 && row < int(presets.size())) return presets[size_t(row)].degrees;
    return mCustomLimit->value();
}

double HeadingSwing::cardStep() const
{
    // The row is clamped, so -1 gives the first card step.
    return swing::kCardSteps[std::clamp(mCardStep->currentIndex(), 0, int(std::size(swing::kCardSteps)) - 1)];
}

swing::Fit HeadingSwing::fit() const { return swing::fitDeviation(mSet.points); }
swing::Fit HeadingSwing::beforeFit() const { return swing::fitDeviation(mBefore.points); }
swing::Summary HeadingSwing::summary() const { return swing::summarise(mSet.points, fit(), limitDegrees()); }

QString HeadingSwing::verdictText() const { return swing::verdictText(summary(), limitDegrees(), mMils); }

QString HeadingSwing::resultText() const
{
    QStringList lines{swing::conventionText()};
    // For true north the references must be true headings too, and A holds the
    // declination besides any mounting offset.
    if (mHooks.trueNorth && !mHooks.trueNorth().isEmpty())
        lines << QStringLiteral("True north: the references must be true headings; A includes the declination.");
    if (mSet.points.empty()) {
        lines << QStringLiteral("No points yet. Turn the module to each magnetic reference and press Take.");
        if (!mBefore.points.empty())
            lines << QStringLiteral("Kept as before: %1.").arg(swing::pointsText(qsizetype(mBefore.points.size())));
        return lines.join(QLatin1Char('\n'));
    }
    const swing::Fit f = fit();
    const double limit = limitDegrees();
    const swing::Summary s = swing::summarise(mSet.points, f, limit);
    // An empty text means every coefficient could be determined, and no line is added.
    const QString undetermined = swing::undeterminedText(f);
    if (!undetermined.isEmpty())
        lines << QStringLiteral("%1 cannot be determined from these points.").arg(undetermined);
    lines << QStringLiteral("%1; largest deviation %2 at %3, RMS %4")
                 .arg(swing::pointsText(s.points), swing::deviationText(s.largest), headingText(s.largestAt),
                      degreesText(s.rms));
    // Without residuals the fit has no spare point to be checked against.
    if (s.hasResiduals)
        lines << QStringLiteral("Largest residual after the fit %1 (%2 curve)")
                     .arg(degreesText(s.largestResidual),
                          f.exactCurve ? QStringLiteral("exact") : QStringLiteral("approximate"));
    else
        lines << QStringLiteral("No spare point: the fit cannot be checked.");
    if (s.earned) {
        // Between the points the curve can go further than any of them.
        lines << QStringLiteral("Largest of the curve %1 at compass %2")
                     .arg(swing::deviationText(s.peak.deviation), headingText(s.peak.compass));
        lines << swing::verdictText(s, limit, mMils);
    } else {
        lines << s.notEarned;
    }
    // The kept set is judged with the limit chosen now, so changing the limit can change whether
    // before and after are compared.
    const swing::Summary b = swing::summarise(mBefore.points, beforeFit(), limit);
    if (s.earned && b.earned)
        lines << QStringLiteral("Before \u2192 after: on any heading %1 \u2192 %2, RMS %3 \u2192 %4")
                     .arg(degreesText(b.onAnyHeading), degreesText(s.onAnyHeading), degreesText(b.rms),
                          degreesText(s.rms));
    else if (!mBefore.points.empty())
        lines << QStringLiteral("Kept as before: %1.").arg(swing::pointsText(qsizetype(mBefore.points.size())));
    const QString refusal = swing::cardRefusal(s, limit);
    // The refusal is shown only for an earned summary; an unearned one already said why above.
    if (s.earned && !refusal.isEmpty()) lines << refusal;
    return lines.join(QLatin1Char('\n'));
}

void HeadingSwing::fillList()
{
    mList->clear();
    const swing::Fit f = fit();
    // Without a spare point every residual is nothing by construction: none is shown.
    const bool showResiduals = f.ok() && f.spare() > 0;
    const std::vector<double> r = swing::residuals(mSet.points, f);
    QList<QTreeWidgetItem*> items;
    for (size_t i = 0; i < mSet.points.size(); ++i) {
        const swing::Point& p = mSet.points[i];
        auto* item = new QTreeWidgetItem(
            QStringList{headingText(p.magnetic), headingText(p.compass), degreesText(p.standardDeviation, 2),
                        QString::number(p.count), swing::deviationText(p.deviation),
                        showResiduals ? swing::deviationText(r[i]) : QString()});
        for (int c = 0; c < 6; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        // Points of an ended set are greyed in every column, in the colour the big heading has
        // when not live.
        if (mSet.ended)
            for (int c = 0; c < 6; ++c) item->setForeground(c, kNotLive);
        items << item;
    }
    mList->addTopLevelItems(items);
}

void HeadingSwing::fillCoefficients()
{
    mCoefficients->clear();
    const swing::Fit f = fit();
    // True north is read from the shown north text, so showNorth sets it before calling this.
    const bool trueNorth = !mNorth->text().isEmpty();
    QList<QTreeWidgetItem*> items;
    for (int k = 0; k < swing::kCoefficients; ++k) {
        const auto c = swing::Coefficient(k);
        const bool known = f.ok() && f.determined[size_t(k)];
        QString meaning = swing::coefficientMeaning(c) + QStringLiteral(": ") + swing::coefficientAction(c);
        if (c == swing::A && trueNorth)
            meaning = QStringLiteral("constant: the declination, and any mounting or heading offset");
        auto* item = new QTreeWidgetItem(
            QStringList{swing::coefficientName(c), known ? swing::deviationText(f.approximate[size_t(k)]) : QStringLiteral("-"),
                        known && f.spare() > 0 ? QStringLiteral("\u00B1") + degreesText(f.approximateError[size_t(k)], 2)
                                               : QString(),
                        meaning});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(3, meaning);
        // The rows' height as their words wrap in the column (the view asks before it is shown).
        const int width = mCoefficients->width() - 4 - mCoefficients->columnWidth(0) - mCoefficients->columnWidth(1) -
                          mCoefficients->columnWidth(2);
        // A box 1000 pixels tall is only room enough for the wrapped text; only the height it
        // needs is used.
        const QRect needed = mCoefficients->fontMetrics().boundingRect(QRect(0, 0, width - 8, 1000),
                                                                       Qt::TextWordWrap, meaning);
        item->setSizeHint(3, QSize(width, needed.height() + 2));
        if (known && f.exactCurve)
            item->setToolTip(1, QStringLiteral("Exact coefficient %1 = %2").arg(swing::coefficientName(c)).arg(f.exact[size_t(k)], 0, 'f', 4));
        items << item;
    }
    mCoefficients->addTopLevelItems(items);
}

void HeadingSwing::refresh()
{
    fillList();
    fillCoefficients();
    DeviationCurveData data;
    data.points = mSet.points;
    data.limitDegrees = limitDegrees();
    const swing::Fit f = fit();
    // A fit goes to the curve only when its summary is earned; otherwise data.fit keeps its
    // default, and the same holds for the kept set.
    if (swing::summarise(mSet.points, f, data.limitDegrees).earned) data.fit = f;
    data.beforePoints = mBefore.points;
    const swing::Fit bf = beforeFit();
    if (swing::summarise(mBefore.points, bf, data.limitDegrees).earned) data.beforeFit = bf;
    mCurve->setData(data);
    mResult->setText(resultText());
    // Keep and Clear have nothing to act on without points.
    mKeep->setEnabled(!mSet.points.empty());
    mClear->setEnabled(!mSet.points.empty());
    showNext();
}

void HeadingSwing::saveDetails()
{
    // With no preferences folder the details are not written and stay only in memory.
    if (mHooks.preferencesFolder.isEmpty()) return;
    const QString why = prefs::writeSwingDetails(mHooks.preferencesFolder, mDetails);
    // A failure is only logged; mDetails stays as it is in memory.
    if (!why.isEmpty()) log(QStringLiteral("The swing's details could not be kept: %1").arg(why));
}
