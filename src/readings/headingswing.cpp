#include "headingswing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

#include "../link/clock.h"
#include "../sim/turntable.h"
#include "../ui/prompter.h"
#include "headingmath.h"
#include "readingformat.h"
#include "tabfield.h"
#include "tableexport.h"
#include "../ui/pacedlabel.h"

namespace {

const int kReferenceCounts[] = {4, 8, 12, 24, 36};
constexpr int kFreeRow = 5;
constexpr int kDefaultReferencesRow = 1;  // 8
const double kLimits[] = {1, 2, 3, 5, 10};
const double kSteadiness[] = {0.5, 1, 2};  // degrees of standard deviation a take may show
constexpr int kDefaultLimitRow = 2;  // 3 degrees

QString signedDegrees(double value, int decimals = 1)
{
    // No "-0.0": a value that rounds to zero has no sign.
    const double shown = std::round(value * std::pow(10, decimals)) / std::pow(10, decimals);
    return (shown > 0 ? QStringLiteral("+") : QString()) + QString::number(shown == 0 ? 0 : shown, 'f', decimals) +
           QChar(0x00B0);
}

QString degreesText(double value, int decimals = 1) { return QString::number(value, 'f', decimals) + QChar(0x00B0); }

template <typename T>
T* make(QWidget* page, const char* name, const QRect& geometry)
{
    auto* control = new T(page);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(geometry);
    return control;
}

}  // namespace

HeadingSwing::HeadingSwing(QWidget* page, int tabIndex, const Clock* clock, Prompter* prompter, Hooks hooks,
                           QObject* parent)
    : QObject(parent), mPage(page), mTabIndex(tabIndex), mClock(clock), mPrompter(prompter), mHooks(std::move(hooks))
{
    QFont small = page->font();
    small.setPixelSize(11);

    mHeading = make<QLabel>(page, "StaticSwingHeading", {10, 36, 330, 72});
    // A heading at the line's rate is read, not watched: about ten a second.
    mPacedHeading = new PacedLabel(mHeading);
    QFont big = page->font();
    big.setPixelSize(60);
    big.setBold(true);
    mHeading->setFont(big);
    mHeading->setAlignment(Qt::AlignCenter);
    mHeading->setText(readingformat::unshownText(false));

    mGo = make<QPushButton>(page, "PushSwingGo", {10, 112, 80, 24});
    mGo->setText(QStringLiteral("Go"));
    mTurntable = make<QCheckBox>(page, "CheckSwingTurntable", {110, 112, 200, 24});
    mTurntable->setText(QStringLiteral("Simulated turntable"));
    mTurntable->setVisible(false);

    auto* referencesLabel = make<QLabel>(page, "StaticSwingReferencesLabel", {10, 142, 80, 24});
    referencesLabel->setText(QStringLiteral("References:"));
    mReferences = make<QComboBox>(page, "PopupSwingReferences", {90, 142, 120, 24});
    for (int n : kReferenceCounts) mReferences->addItem(QStringLiteral("%1 headings").arg(n));
    mReferences->addItem(QStringLiteral("Free"));
    mReferences->setCurrentIndex(kDefaultReferencesRow);
    mReference = make<QLineEdit>(page, "EditSwingReference", {220, 142, 90, 24});
    mReference->setEnabled(false);

    mNext = make<QLabel>(page, "StaticSwingNext", {10, 170, 340, 22});
    mTake = make<QPushButton>(page, "PushSwingTake", {10, 196, 80, 24});
    mTake->setText(QStringLiteral("Take"));
    mKeep = make<QPushButton>(page, "PushSwingKeep", {100, 196, 120, 24});
    mKeep->setText(QStringLiteral("Keep as before"));
    mClear = make<QPushButton>(page, "PushSwingClear", {230, 196, 80, 24});
    mClear->setText(QStringLiteral("Clear"));
    mMessage = make<QLabel>(page, "StaticSwingMessage", {10, 222, 340, 32});
    mMessage->setWordWrap(true);
    QPalette warning = mMessage->palette();
    warning.setColor(QPalette::WindowText, QColor(180, 30, 20));
    mMessage->setPalette(warning);

    auto* limitLabel = make<QLabel>(page, "StaticSwingLimitLabel", {10, 256, 50, 24});
    limitLabel->setText(QStringLiteral("Limit:"));
    mLimit = make<QComboBox>(page, "PopupSwingLimit", {60, 256, 80, 24});
    for (double limit : kLimits) mLimit->addItem(QStringLiteral("\u00B1%1\u00B0").arg(limit));
    mLimit->setCurrentIndex(kDefaultLimitRow);
    auto* steadyLabel = make<QLabel>(page, "StaticSwingSteadinessLabel", {180, 256, 80, 24});
    steadyLabel->setText(QStringLiteral("Hold within:"));
    mSteadiness = make<QComboBox>(page, "PopupSwingSteadiness", {260, 256, 80, 24});
    for (double sd : kSteadiness) mSteadiness->addItem(QStringLiteral("%1\u00B0").arg(sd));
    connect(mSteadiness, &QComboBox::currentIndexChanged, this,
            [this](int row) { mStabilityLimit = kSteadiness[std::clamp(row, 0, int(std::size(kSteadiness)) - 1)]; });

    mList = make<QTreeWidget>(page, "ListSwingPoints", {10, 286, 340, 202});
    mList->setFont(small);
    mList->setColumnCount(6);
    mList->setHeaderLabels({QStringLiteral("Reference"), QStringLiteral("Reading"), QStringLiteral("SD"),
                            QStringLiteral("Readings"), QStringLiteral("Deviation"), QStringLiteral("Residual")});
    mList->setRootIsDecorated(false);
    mList->setSelectionMode(QAbstractItemView::SingleSelection);
    mList->header()->setSectionResizeMode(QHeaderView::Fixed);
    const int widths[] = {64, 54, 44, 54, 60, 54};
    for (int c = 0; c < 6; ++c) mList->setColumnWidth(c, widths[c]);

    mCurve = make<DeviationCurve>(page, "CanvasDeviationCurve", {360, 38, 504, 236});
    mCurve->setFont(small);
    mResult = make<QLabel>(page, "StaticSwingResult", {360, 282, 504, 204});
    mResult->setFont(small);
    mResult->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mResult->setWordWrap(true);
    mResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // For true north: the declination the headings carry, and where it came from.
    mNorth = make<QLabel>(page, "StaticSwingNorth", {360, 488, 504, 30});
    mNorth->setFont(small);
    mNorth->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mNorth->setWordWrap(true);
    mNorth->setTextInteractionFlags(Qt::TextSelectableByMouse);

    mExport = make<QPushButton>(page, "PushSwingExport", {10, 494, 90, 24});
    mExport->setText(QStringLiteral("Export..."));
    mReport = make<QPushButton>(page, "PushSwingReport", {110, 494, 90, 24});
    mReport->setText(QStringLiteral("Report..."));

    connect(mGo, &QPushButton::clicked, this, &HeadingSwing::PushSwingGo_Action);
    connect(mTake, &QPushButton::clicked, this, &HeadingSwing::PushSwingTake_Action);
    connect(mClear, &QPushButton::clicked, this, &HeadingSwing::PushSwingClear_Action);
    connect(mKeep, &QPushButton::clicked, this, &HeadingSwing::PushSwingKeep_Action);
    connect(mExport, &QPushButton::clicked, this, &HeadingSwing::PushSwingExport_Action);
    connect(mReport, &QPushButton::clicked, this, &HeadingSwing::PushSwingReport_Action);
    connect(mReferences, &QComboBox::currentIndexChanged, this, &HeadingSwing::PopupSwingReferences_Change);
    connect(mLimit, &QComboBox::currentIndexChanged, this, &HeadingSwing::refresh);
    // Enter takes wherever the focus is on the tab (in the reference field too); Delete
    // removes the selected point of the list.
    for (QWidget* child : page->findChildren<QWidget*>()) child->installEventFilter(this);
    mWatchdog.setInterval(100);
    connect(&mWatchdog, &QTimer::timeout, this, [this] { advanceTake(std::nullopt); });

    moduleControlsChanged(false);
    chooseNext();
    refresh();
    showNorth();
}

void HeadingSwing::showNorth()
{
    const QString text = mHooks.trueNorth ? mHooks.trueNorth() : QString();
    if (mNorth->text() != text) mNorth->setText(text);
}

bool HeadingSwing::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (mTake->isEnabled()) PushSwingTake_Action();
        return true;
    }
    if (watched == mList && (key == Qt::Key_Delete || key == Qt::Key_Backspace)) {
        DeleteSelectedPoint();
        return true;
    }
    return false;
}

// ------------------------------------------------------------------ stream and unit

double HeadingSwing::turn() const { return mMils ? headingmath::kMilsTurn : headingmath::kDegreesTurn; }

double HeadingSwing::elapsedSeconds() const { return double(mClock->ticks() - mPhaseStart) / 60.0; }

QString HeadingSwing::headingText(double degrees) const
{
    return readingformat::headingText(float(degrees * turn() / 360.0), mMils);
}

void HeadingSwing::PushSwingGo_Action()
{
    if (!mRunning) {
        mGo->setText(QStringLiteral("Stop"));
        mRunning = true;
        mMils = mHooks.mils && mHooks.mils();
        showMessage({});
        if (mHooks.setStream) mHooks.setStream(true);
    } else {
        mGo->setText(QStringLiteral("Go"));
        mRunning = false;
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
    if (!mRunning) return;
    mRunning = false;
    mGo->setText(QStringLiteral("Go"));
    if (taking()) {
        endTake();
        showMessage(QStringLiteral("The take was cancelled: the headings stopped."));
    }
    showNext();
}

void HeadingSwing::tabLeft(int index)
{
    if (index == mTabIndex && mRunning) PushSwingGo_Action();
}

void HeadingSwing::tabEntered(int index)
{
    if (index != mTabIndex) return;
    showNorth();
    if (mHooks.mils && mHooks.mils() != mMils && !mRunning) {
        mMils = !mMils;
        mShownHeading.clear();
        mPacedHeading->setText(readingformat::unshownText(mMils));
        fillList();
        showNext();
    }
    showTurntable();
}

void HeadingSwing::moduleControlsChanged(bool enabled)
{
    mModuleControls = enabled;
    mGo->setEnabled(enabled);
    mTake->setEnabled(enabled);
    showTurntable();
}

void HeadingSwing::showTurntable()
{
    const bool offered = mHooks.turntable && mHooks.turntable() != nullptr;
    mTurntable->setVisible(offered);
    mTurntable->setEnabled(offered && mModuleControls);
}

void HeadingSwing::add(float heading, bool mils)
{
    if (!mRunning) return;
    ++mHeadingCount;
    if (mils != mMils) {
        // Readings of two units cannot be averaged together.
        mMils = mils;
        if (taking()) {
            endTake();
            showMessage(QStringLiteral("The take was cancelled: the module's unit changed."));
        }
        fillList();
        showNext();
    }
    // A heading outside the module's range is no reading (nor is -1, the module's "no
    // heading"): not shown in the big digits, where it would not fit, and not taken;
    // one out of range is counted and named when the take ends.
    const bool reading = readingformat::inRange(heading, mils);
    // Set only when it changes: at the line's rate most headings repeat the last.
    QString text = reading ? readingformat::headingText(heading, mils) : readingformat::unshownText(mils);
    if (text != mShownHeading) {
        mPacedHeading->setText(text);
        mShownHeading = std::move(text);
    }
    if (!reading) {
        // The take's clock still runs: a stream of nothing but such values ends it.
        if (taking()) advanceTake(std::nullopt);
        if (mPhase == Phase::Taking && heading != -1.0f) ++mOutOfRange;
        return;
    }
    if (taking()) advanceTake(double(heading));
}

// ------------------------------------------------------------------------ references

bool HeadingSwing::freeReferences() const { return mReferences->currentIndex() == kFreeRow; }

std::vector<double> HeadingSwing::references() const
{
    const int row = mReferences->currentIndex();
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
    const double value = QLocale::c().toDouble(text, &ok);
    const double full = turn();
    if (text.isEmpty() || !ok || !std::isfinite(value) || value < 0 || value > full) {
        *error = QStringLiteral("The reference \"%1\" is not a heading from 0 to %2: type the heading the module "
                                "points to, in %3.")
                     .arg(text, QString::number(full), mMils ? QStringLiteral("mils") : QStringLiteral("degrees"));
        return std::nullopt;
    }
    return headingmath::wrapped(value * 360.0 / full, headingmath::kDegreesTurn);
}

void HeadingSwing::chooseNext()
{
    const std::vector<double> refs = references();
    mNextReference.reset();
    if (refs.empty()) return;
    auto taken = [&](double r) {
        return std::any_of(mPoints.begin(), mPoints.end(), [&](const swing::Point& p) { return std::fabs(p.reference - r) < 1e-6; });
    };
    // The first reference after the last taken one that has no point yet; when every
    // one has, the next one round, to be taken again.
    size_t start = 0;
    if (mPhase == Phase::Idle && !mPoints.empty()) {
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
        text = QStringLiteral("Type the reference heading and press Take");
    else if (mNextReference)
        text = QStringLiteral("Turn to %1 and press Take").arg(headingText(*mNextReference));
    if (!mRunning && mPhase == Phase::Idle) text += QStringLiteral(" (press Go first)");
    mNext->setText(text);
}

void HeadingSwing::showMessage(const QString& text) { mMessage->setText(text); }

// ----------------------------------------------------------------------------- taking

void HeadingSwing::PushSwingTake_Action()
{
    if (taking()) return;
    showMessage({});
    double reference = 0;
    if (freeReferences()) {
        QString error;
        const auto typed = typedReference(&error);
        if (!typed) {
            showMessage(error);
            return;
        }
        reference = *typed;
    } else {
        if (!mNextReference) chooseNext();
        if (!mNextReference) return;
        reference = *mNextReference;
    }
    if (!mRunning) {
        showMessage(QStringLiteral("No headings are coming: press Go first."));
        return;
    }
    mTakeReference = reference;
    mReadings.clear();
    mOutOfRange = 0;
    Turntable* turntable =
        !mTurntable->isHidden() && mTurntable->isChecked() && mHooks.turntable ? mHooks.turntable() : nullptr;
    if (turntable) {
        turntable->turnTo(reference);
        mPhase = Phase::Settling;
    } else {
        mPhase = Phase::Taking;
    }
    mPhaseStart = mClock->ticks();
    mWatchdog.start();
    showNext();
}

void HeadingSwing::advanceTake(std::optional<double> heading)
{
    if (mPhase == Phase::Settling) {
        if (elapsedSeconds() < kSettleSeconds) return;
        mPhase = Phase::Taking;
        mPhaseStart = mClock->ticks();
        showNext();
    }
    if (mPhase != Phase::Taking) return;
    if (elapsedSeconds() < kTakeSeconds) {
        if (heading) mReadings.push_back(*heading);
        return;
    }
    finishTake();
}

void HeadingSwing::endTake()
{
    mPhase = Phase::Idle;
    mWatchdog.stop();
}

void HeadingSwing::finishTake()
{
    endTake();
    const swing::TakeFigures figures = swing::takeFigures(mReadings, turn());
    mReadings.clear();
    const QString ignored = readingformat::outOfRangeText(mOutOfRange);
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
    const double spread = figures.standardDeviation * 360.0 / turn();
    if (!(spread <= mStabilityLimit)) {
        showMessage(QStringLiteral("Hold still: the heading moved %1 while taking")
                        .arg(std::isfinite(spread) ? degreesText(spread, spread < 1 ? 2 : 1) : QStringLiteral("all round")));
        showNext();
        return;
    }
    keepPoint(swing::makePoint(mTakeReference, figures, turn()));
    if (!ignored.isEmpty()) showMessage(ignored + u'.');
}

void HeadingSwing::keepPoint(const swing::Point& point)
{
    auto same = std::find_if(mPoints.begin(), mPoints.end(),
                             [&](const swing::Point& p) { return std::fabs(p.reference - point.reference) < 1e-6; });
    if (same != mPoints.end()) *same = point;
    else mPoints.push_back(point);
    std::sort(mPoints.begin(), mPoints.end(),
              [](const swing::Point& a, const swing::Point& b) { return a.reference < b.reference; });
    chooseNext();
    refresh();
}

void HeadingSwing::DeleteSelectedPoint()
{
    QTreeWidgetItem* item = mList->currentItem();
    if (!item) return;
    const int row = mList->indexOfTopLevelItem(item);
    if (row < 0 || row >= int(mPoints.size())) return;
    mPoints.erase(mPoints.begin() + row);
    chooseNext();
    refresh();
}

void HeadingSwing::PushSwingClear_Action()
{
    if (mPoints.empty()) return;
    if (!mPrompter->question(QStringLiteral("Remove all %1 points of the swing?").arg(mPoints.size()))) return;
    mPoints.clear();
    chooseNext();
    refresh();
}

void HeadingSwing::PushSwingKeep_Action()
{
    if (mPoints.empty()) {
        showMessage(QStringLiteral("There are no points to keep yet."));
        return;
    }
    // The kept set is what the next swing is compared with; the next swing starts afresh.
    mBefore = std::move(mPoints);
    mPoints.clear();
    mTakeReference = 0;
    chooseNext();
    refresh();
}

// ---------------------------------------------------------------------------- results

double HeadingSwing::limitDegrees() const
{
    const int row = std::clamp(mLimit->currentIndex(), 0, int(std::size(kLimits)) - 1);
    return kLimits[row];
}

swing::Fit HeadingSwing::fit() const { return swing::fitDeviation(mPoints); }
swing::Fit HeadingSwing::beforeFit() const { return swing::fitDeviation(mBefore); }

QString HeadingSwing::verdictText() const
{
    return swing::verdictText(swing::summarise(mPoints, fit(), limitDegrees()), limitDegrees());
}

QString HeadingSwing::resultText() const
{
    if (mPoints.empty()) {
        QString text = QStringLiteral("No points yet. Turn the module to each reference heading and press Take.");
        if (!mBefore.empty()) text += QStringLiteral("\nKept as before: %1 points.").arg(mBefore.size());
        return text;
    }
    const swing::Fit f = fit();
    const double limit = limitDegrees();
    const swing::Summary s = swing::summarise(mPoints, f, limit);
    QStringList lines;
    const bool enough = swing::enoughForFit(mPoints);
    if (!enough)
        lines << QStringLiteral("%1 points: the curve needs at least %2, in all four quadrants.")
                     .arg(mPoints.size())
                     .arg(swing::kMinPoints);
    for (int k = 0; k < swing::kCoefficients; ++k) {
        if (!f.determined[size_t(k)]) continue;
        const auto c = swing::Coefficient(k);
        lines << QStringLiteral("%1 %2  %3").arg(swing::coefficientName(c), signedDegrees(f.value[size_t(k)]),
                                                swing::coefficientMeaning(c));
    }
    const QString undetermined = swing::undeterminedText(f);
    if (!undetermined.isEmpty())
        lines << QStringLiteral("%1 cannot be determined from these points.").arg(undetermined);
    lines << QStringLiteral("Largest deviation %1 at %2, RMS %3")
                 .arg(signedDegrees(s.largest), headingText(s.largestAt), degreesText(s.rms));
    if (s.hasResiduals) {
        // Between the references the curve can go further than any point.
        const swing::CurvePeak peak = swing::curvePeak(f);
        lines << QStringLiteral("Largest of the curve %1 at %2; largest residual after the fit %3")
                     .arg(signedDegrees(peak.deviation), headingText(peak.heading), degreesText(s.largestResidual));
    }
    lines << swing::verdictText(s, limit);
    if (!mBefore.empty()) {
        const swing::Summary b = swing::summarise(mBefore, beforeFit(), limit);
        lines << QStringLiteral("Before \u2192 after: largest deviation %1 \u2192 %2, RMS %3 \u2192 %4")
                     .arg(degreesText(std::fabs(b.largest)), degreesText(std::fabs(s.largest)), degreesText(b.rms),
                          degreesText(s.rms));
    }
    return lines.join(QLatin1Char('\n'));
}

void HeadingSwing::fillList()
{
    mList->clear();
    const swing::Fit f = fit();
    const bool showResiduals = swing::enoughForFit(mPoints) && f.complete();
    const std::vector<double> r = swing::residuals(mPoints, f);
    QList<QTreeWidgetItem*> items;
    for (size_t i = 0; i < mPoints.size(); ++i) {
        const swing::Point& p = mPoints[i];
        auto* item = new QTreeWidgetItem(
            QStringList{headingText(p.reference), headingText(p.reading), degreesText(p.standardDeviation, 2),
                        QString::number(p.count), signedDegrees(p.deviation),
                        showResiduals ? signedDegrees(r[i]) : QString()});
        for (int c = 0; c < 6; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        items << item;
    }
    mList->addTopLevelItems(items);
}

void HeadingSwing::refresh()
{
    fillList();
    DeviationCurveData data;
    data.points = mPoints;
    data.limitDegrees = limitDegrees();
    if (swing::enoughForFit(mPoints)) data.fit = fit();
    data.beforePoints = mBefore;
    if (swing::enoughForFit(mBefore)) data.beforeFit = beforeFit();
    mCurve->setData(data);
    mResult->setText(resultText());
    mKeep->setEnabled(!mPoints.empty());
    mClear->setEnabled(!mPoints.empty());
    showNext();
}

// ----------------------------------------------------------------------------- export

void HeadingSwing::PushSwingExport_Action()
{
    exportList(mPage->window(), mPrompter, QStringLiteral("ZunoStudioSwing"), [this] {
        ExportedList list;
        list.headings = {QStringLiteral("Reference"), QStringLiteral("Reading"), QStringLiteral("SD"),
                         QStringLiteral("Readings"), QStringLiteral("Deviation"), QStringLiteral("Residual")};
        const auto points = std::make_shared<std::vector<swing::Point>>(mPoints);
        const swing::Fit f = fit();
        const bool withResiduals = swing::enoughForFit(mPoints) && f.complete();
        const auto r = std::make_shared<std::vector<double>>(swing::residuals(*points, f));
        list.rows = qsizetype(points->size());
        const bool mils = mMils;
        list.appendRow = [points, r, withResiduals, mils](qsizetype row, QByteArray& line) {
            const swing::Point& p = (*points)[size_t(row)];
            const double toUnit = mils ? 6400.0 / 360.0 : 1.0;
            auto field = [&](const QString& text) {
                tabfield::append(line, text);
                line += '\t';
            };
            field(readingformat::headingText(float(p.reference * toUnit), mils));
            field(readingformat::headingText(float(p.reading * toUnit), mils));
            field(QString::number(p.standardDeviation, 'f', 2));
            field(QString::number(p.count));
            field(QString::number(p.deviation, 'f', 2));
            field(withResiduals ? QString::number((*r)[size_t(row)], 'f', 2) : QString());
        };
        return list;
    });
}

void HeadingSwing::PushSwingReport_Action()
{
    QString path = mPrompter->saveFileName(QStringLiteral("ZunoStudioReport"));
    if (path.isEmpty()) return;
    // The usual ending is added only to a name where nothing is: whatever is at the
    // chosen name (a file the dialog offered to replace, a folder, a FIFO) is what is
    // written or refused, never a new file beside it.
    if (QFileInfo(path).suffix().isEmpty() && !QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        path += QStringLiteral(".pdf");
    QString error;
    if (!writeReport(path, &error))
        mPrompter->message(
            QStringLiteral("The file %1 could not be written: %2").arg(QDir::toNativeSeparators(path), error));
}
