#include "calibrationtab.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <charconv>

#include "../link/identitywatch.h"
#include "../link/linkservice.h"
#include "../link/modeswitch.h"
#include "../link/outgoingcommands.h"
#include "../readings/tableexport.h"
#include "../ui/controls.h"
#include "../ui/layoutkit.h"
#include "../ui/pace.h"
#include "../ui/prompter.h"
#include "calibrationgraphmath.h"
#include "calibrationreport.h"
#include "calibrationtrace.h"

using namespace layout;

namespace {
// The shortest text that reads back as the same single-precision value.
void appendReading(QByteArray& line, float value)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    line.append(text, end - text);
}
}  // namespace

CalibrationTab::CalibrationTab(QWidget* page, const TabServices& services, Hooks hooks, QObject* parent)
    : QObject(parent), mServices(services), mLink(*services.link), mHooks(std::move(hooks)),
      mCalibrationTrace(std::make_unique<CalibrationTrace>()), mCalibrationSwitch(std::make_unique<ModeSwitch>())
{
    createControls(page);
    connect(PushCalibrationClear, &QPushButton::clicked, this, [this] { PushCalibrationClear_Action(); });
    connect(PushCalibrationExport, &QPushButton::clicked, this, [this] { PushCalibrationExport_Action(); });
    connect(PushCalibrationStart, &QPushButton::clicked, this, [this] { PushCalibrationStart_Action(); });
    connect(CanvasUserCalGraph, &Canvas::paint, this, &CalibrationTab::CanvasUserCalGraph_Paint);
    // Points come some two hundred a second; the trace, the fitted ellipse and the
    // figures are painted at a pace the eye follows, each paint taking every point since.
    // The figures and the scale's labels are brought up first, so that the one frame
    // that paints the graph paints them too (set from inside the paint, they took a
    // frame of their own).
    // The frame is made here, before the paint, so that only the box of what changed in
    // it (the new stretch of trace, the ellipse where it was and is) is painted again:
    // one rectangle, as a region of many costs the window system a copy, and the
    // program a wake-up, for each.
    mUserCalGraphPace = new Pace(this, kUserCalGraphPerSecond, [this] {
        // Hidden, no frame is made: the paint on showing makes it.
        if (followPoints() && CanvasUserCalGraph->isVisible() && buildUserCalFrame())
            CanvasUserCalGraph->update(mCalibrationTrace->takeChanged().boundingRect());
        else
            CanvasUserCalGraph->clearBackdropAndRepaint();
    });
    connect(PopupMagnetometerUnit, &QComboBox::currentIndexChanged, this, [this] { refreshFieldCheck(); });
    refreshFieldCheck();
}

CalibrationTab::~CalibrationTab() = default;

void CalibrationTab::createControls(QWidget* tab)
{
    const QWidget* content = mServices.content;
    PushCalibrationClear = make<QPushButton>(content, tab, "PushCalibrationClear", {114, 127, 69, 20}, "Clear");
    PushCalibrationStart = make<QPushButton>(content, tab, "PushCalibrationStart", {33, 127, 69, 20}, "Start");
    Canvas2 = make<Canvas>(content, tab, "Canvas2", {347, 141, 449, 449});
    // The grid: 14 x 14 cells of 32 pixels, one-pixel lines. The graph canvas lies
    // above the lines in Canvas2 and paints without erasing, so they show through.
    const int horizontal[] = {27, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 28};
    for (int row = 0; row < 14; ++row) {
        const int left = row == 13 ? 347 : 348;  // the layout's own irregularity
        Separator[size_t(horizontal[row])] =
            separator(content, Canvas2, horizontal[row], {left, 141 + 32 * row, 448, 1});
    }
    const int vertical[] = {25, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 26};
    for (int column = 0; column < 14; ++column) {
        const int top = column == 1 ? 142 : 141;
        Separator[size_t(vertical[column])] =
            separator(content, Canvas2, vertical[column], {347 + 32 * column, top, 1, 448});
    }
    CanvasUserCalGraph = make<Canvas>(content, Canvas2, "CanvasUserCalGraph", {347, 141, 449, 449});
    Separator[30] = separator(content, CanvasUserCalGraph, 30, {347, 589, 448, 1});
    Separator[29] = separator(content, CanvasUserCalGraph, 29, {795, 142, 1, 448});
    // The axis captions name the data each label row shows: Y values run up the
    // column on the left, X values along the row under the graph.
    StaticText41 = label(content, tab, "StaticText41", "Y", {252, 127, 23, 20}, Qt::AlignRight);
    StaticText41->setFont(QApplication::font());
    StaticText45 = label(content, tab, "StaticText45", "X", {859, 590, 20, 20});
    StaticText45->setFont(QApplication::font());
    for (int i = 0; i < int(UserCalGraphX.size()); ++i) {
        auto* axis = label(content, tab, "", "---", {279, 578 - 32 * i, 56, i <= 4 ? 11 : 13}, Qt::AlignRight);
        axis->setObjectName(QStringLiteral("UserCalGraphX[%1]").arg(i));
        axis->setFont(systemFont(10));
        UserCalGraphX[size_t(i)] = axis;
    }
    for (int i = 0; i < int(UserCalGraphY.size()); ++i) {
        auto* axis = label(content, tab, "", "---", {347 + 64 * i, 599, 56, 11});
        axis->setObjectName(QStringLiteral("UserCalGraphY[%1]").arg(i));
        axis->setFont(systemFont(10));
        UserCalGraphY[size_t(i)] = axis;
    }
    // What the points say about the calibration, in the free space left of the graph.
    // Room for the guidance's longest lines wrapped ("Keep turning slowly: 150° of 360°
    // covered" takes two); the result ends above the magnetometer's unit.
    StaticCalibrationGuidance = label(content, tab, "StaticCalibrationGuidance", "", {33, 160, 236, 60});
    StaticCalibrationResult = label(content, tab, "StaticCalibrationResult", "", {33, 226, 236, 312});
    for (QLabel* text : {StaticCalibrationGuidance, StaticCalibrationResult}) {
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        text->setWordWrap(true);
        // Read at length: never smaller than the system's own font.
        text->setFont(QApplication::font());
    }
    mCalibrationReport = new CalibrationReport(StaticCalibrationGuidance, StaticCalibrationResult, this);
    PushCalibrationExport = make<QPushButton>(content, tab, "PushCalibrationExport", {33, 570, 69, 20}, "Export");
    // The unit of X and Y, for the field check at the end of the result: below it, in
    // the free space left of the graph.
    StaticMagnetometerUnit = label(content, tab, "StaticMagnetometerUnit", "Magnetometer unit", {33, 544, 124, 20});
    PopupMagnetometerUnit = popup(content, tab, "PopupMagnetometerUnit", {159, 544, 110, 20}, fieldcheck::unitNames(), 0);
    // Above the graph, clear of the Y scale's top label.
    StaticCalibrationModule = label(content, tab, "StaticCalibrationModule", "", {347, 121, 533, 18});
}

fieldcheck::Unit CalibrationTab::magnetometerUnit() const
{
    return fieldcheck::unitOfRow(PopupMagnetometerUnit->currentIndex());
}

void CalibrationTab::refreshFieldCheck()
{
    const fieldcheck::Unit unit = magnetometerUnit();
    // The model is asked only when the unit lets the check say anything.
    std::optional<double> expected;
    if (fieldcheck::nanoteslaPerUnit(unit) && mHooks.expectedHorizontalField) expected = mHooks.expectedHorizontalField();
    mCalibrationReport->setFieldCheck(unit, expected);
}

qsizetype CalibrationTab::storedPoints() const
{
    return std::min({qsizetype(mUserCalDataCount), mUserCalDataX.size(), mUserCalDataY.size()});
}

QString CalibrationTab::resultText() const
{
    return mCalibrationReport->resultText().trimmed();
}

// ---------------------------------------------------------------- the link's replies

void CalibrationTab::calibrationStarted()
{
    mUserCalDataCount = 0;
    mCalibrationReport->reset();
    mPointsModule = mCurrentModule;
    showPointsModule();
}

void CalibrationTab::moduleIs(const ModuleIdentity& now)
{
    mCurrentModule = now;
    showPointsModule();
}

void CalibrationTab::showPointsModule()
{
    const bool points = storedPoints() > 0;
    setElidedText(StaticCalibrationModule,
                  points ? previousModuleNote(QStringLiteral("These points"), mPointsModule, mCurrentModule) : QString());
}

void CalibrationTab::calibrationStopped()
{
    // The day may have turned since the place was looked up.
    refreshFieldCheck();
    mServices.log(mCalibrationReport->finished(mUserCalDataX.constData(), mUserCalDataY.constData(), mUserCalDataCount));
}

void CalibrationTab::calibrationPoint(float x, float y)
{
    const qsizetype n = mUserCalDataCount;
    mUserCalDataX.resize(n + 1);
    mUserCalDataY.resize(n + 1);
    mUserCalDataX[n] = x;
    mUserCalDataY[n] = y;
    mUserCalDataCount = qint32(n + 1);
    mUserCalGraphPace->ask();
}

void CalibrationTab::unreadableSentence()
{
    mCalibrationReport->unreadableSentence();
}

void CalibrationTab::moduleIdentified(bool module20)
{
    PushCalibrationStart->setEnabled(!module20);
    PushCalibrationClear->setEnabled(!module20);
}

void CalibrationTab::setModuleControlsEnabled(bool enabled)
{
    PushCalibrationStart->setEnabled(enabled);
    PushCalibrationClear->setEnabled(enabled);
}

void CalibrationTab::linkChanged()
{
    PushCalibrationStart->setText(QStringLiteral("Start"));
    // A new line: switches of the old one no longer say what the module does.
    mCalibrationSwitch->leave();
}

void CalibrationTab::leave()
{
    mCalibrationSwitch->leave();
}

// ---------------------------------------------------------------- handlers

std::function<void()> CalibrationTab::shown()
{
    return [this, calibrating = mLink.mUserCalibration, haltSent = mLink.mCalibrationHaltSent,
            caption = PushCalibrationStart->text()] {
        mLink.mUserCalibration = calibrating;
        mLink.mCalibrationHaltSent = haltSent;
        PushCalibrationStart->setText(caption);
    };
}

// One button for both halves; the flag decides, not the caption: in the Stopping
// state the caption already reads "Start" but a press stops again. The log line and
// the report wait for the commands to leave; a half given up on a held line did not
// happen, and the button shows what the module is doing.
void CalibrationTab::PushCalibrationStart_Action()
{
    ModeSwitch::Show before = shown();
    if (!mLink.mUserCalibration) {
        PushCalibrationStart->setText(QStringLiteral("Stop"));
        mLink.mUserCalibration = true;
        mLink.mCalibrationHaltSent = false;
        const CommandFate fate = mCalibrationSwitch->switched(std::move(before), shown(), [this] {
            mServices.log(QStringLiteral("Started user calibration."));
            mCalibrationReport->started(mUserCalDataX.constData(), mUserCalDataY.constData(), storedPoints());
        });
        mLink.SendData("em=e", true);
        mLink.SendData("mpcal=e", true, fate);
    } else {
        PushCalibrationStart->setText(QStringLiteral("Start"));
        mLink.mCalibrationHaltSent = true;
        const CommandFate fate = mCalibrationSwitch->switched(std::move(before), shown(), [this] {
            mServices.log(QStringLiteral("Stopped user calibration."));
            refreshFieldCheck();
            mCalibrationReport->stopped(mUserCalDataX.constData(), mUserCalDataY.constData(), storedPoints());
        });
        mLink.SendHalt(!mHooks.singleCharacterHalt(), fate, HaltFor::CalibrationStop);
    }
}

void CalibrationTab::PushCalibrationClear_Action()
{
    // The module's stored calibration goes at once and cannot be had back.
    if (!mServices.prompter->question(QStringLiteral("Erase the calibration stored in the module?"))) return;
    mServices.log(QStringLiteral("Clearing calibration"));
    mLink.SendData("cc", true);
    mUserCalDataCount = 0;
    mCalibrationReport->reset();
    mPointsModule = {};
    showPointsModule();
    CanvasUserCalGraph->clearBackdropAndRepaint();
}

// The collected points as tab-separated text: index, X, Y.
void CalibrationTab::PushCalibrationExport_Action()
{
    exportList(mServices.content->window(), mServices.prompter, QStringLiteral("ZunoStudioCalibration"), [this] {
        ExportedList list;
        list.headings = {QStringLiteral("Index"), QStringLiteral("X"), QStringLiteral("Y")};
        list.rows = storedPoints();
        list.appendRow = [this](qsizetype row, QByteArray& line) {
            line += QByteArray::number(row);
            line += '\t';
            appendReading(line, mUserCalDataX.at(row));
            line += '\t';
            appendReading(line, mUserCalDataY.at(row));
            line += '\t';
        };
        const quint64 generation = mCalibrationReport->generation();
        list.stillThere = [this, generation] { return mCalibrationReport->generation() == generation; };
        return list;
    });
}

// ---------------------------------------------------------------- the graph

// The panel and the grid behind the graph, as they are painted, taken once (again
// when the size or the palette changes). The graph draws its trace on them and paints
// opaque, so the thirty grid lines and the panel under it are not painted again for
// every frame.
bool CalibrationTab::CalibrationBackdropCurrent() const
{
    const QImage& backdrop = mCalibrationTrace->backdrop();
    return !backdrop.isNull() && backdrop.size() == CanvasUserCalGraph->size() &&
           mCalibrationBackdropLook == mServices.tabPanel->palette().cacheKey();
}

void CalibrationTab::UpdateCalibrationBackdrop()
{
    if (CalibrationBackdropCurrent()) return;
    QWidget* panel = mServices.tabPanel;
    const QSize size = CanvasUserCalGraph->size();
    const qint64 look = panel->palette().cacheKey();
    QImage backdrop(size, QImage::Format_RGB32);
    if (backdrop.isNull()) return;  // no memory: the canvas stays see-through
    backdrop.fill(panel->window()->palette().color(QPalette::Window));
    const QRect area(CanvasUserCalGraph->mapTo(panel, QPoint(0, 0)), size);
    mTakingCalibrationBackdrop = true;
    panel->render(&backdrop, QPoint(0, 0), QRegion(area), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    mTakingCalibrationBackdrop = false;
    mCalibrationTrace->setBackdrop(backdrop);
    mCalibrationBackdropLook = look;
    CanvasUserCalGraph->setAttribute(Qt::WA_OpaquePaintEvent);
    CanvasUserCalGraph->update();
}

void CalibrationTab::CanvasUserCalGraph_Paint(QPainter& g)
{
    // The backdrop being taken: the grid without the graph.
    if (mTakingCalibrationBackdrop) return;
    // Taken from the event loop: painting other widgets from inside a paint is refused.
    if (!CalibrationBackdropCurrent() && !mCalibrationBackdropDue) {
        mCalibrationBackdropDue = true;
        QTimer::singleShot(0, this, [this] {
            mCalibrationBackdropDue = false;
            UpdateCalibrationBackdrop();
        });
    }
    // Opaque once the backdrop is there: without a trace it is the backdrop alone.
    auto backdropAlone = [&] {
        if (!mCalibrationTrace->backdrop().isNull()) g.drawImage(0, 0, mCalibrationTrace->backdrop());
    };

    const int n = mUserCalDataCount;
    if (!followPoints()) return backdropAlone();
    const float* x = mUserCalDataX.constData();
    const float* y = mUserCalDataY.constData();
    const calgraph::Scaling& s = mCalibrationTrace->scaling();

    // The frame is the grid with the lines on it (transparent but for the lines when no
    // backdrop could be taken). Made by the pace unless something else changed it
    // since (a new backdrop, a new size): what then changed beyond this paint is
    // painted next.
    const QImage* frame = userCalFrameDue() ? buildUserCalFrame() : &mCalibrationTrace->lastFrame();
    if (!frame || frame->isNull()) {
        backdropAlone();
        paintTraceWithoutImage(g, x, y, n, s);
        return;
    }
    g.drawImage(0, 0, *frame);
    if (const QRegion left = mCalibrationTrace->takeChanged() - CanvasUserCalGraph->paintingRegion(); !left.isEmpty())
        CanvasUserCalGraph->update(left.boundingRect());
}

bool CalibrationTab::userCalFrameDue() const
{
    return mCalibrationTrace->frameStale() || mCalibrationTrace->lastFrame().isNull() ||
           mCalibrationReport->analyses() != mFramedAnalysis;
}

// The fitted ellipse lies under the trace, which keeps every one of its pixels.
QImage* CalibrationTab::buildUserCalFrame()
{
    QImage& frame = mCalibrationTrace->frame();
    if (frame.isNull()) return nullptr;
    const int w = CanvasUserCalGraph->width() - 1;
    const int h = CanvasUserCalGraph->height() - 1;
    mCalibrationTrace->drewOver(mCalibrationReport->paintOverlay(frame, mCalibrationTrace->blank(),
                                                                 mCalibrationTrace->scaling(), w, h));
    mFramedAnalysis = mCalibrationReport->analyses();
    return &frame;
}

bool CalibrationTab::followPoints()
{
    const int n = mUserCalDataCount;
    // Readers use only the points below the count; the arrays may be longer.
    if (mUserCalDataX.size() < n || mUserCalDataY.size() < n) return false;
    const float* x = mUserCalDataX.constData();
    const float* y = mUserCalDataY.constData();
    // The figures follow the points at the pace the graph is painted.
    mCalibrationReport->refresh(x, y, n);
    if (n < 2) return false;

    // The points far outside the bulk leave the scale to the others and are marked at
    // the edge, off the trace. The trace is kept drawn from frame to frame.
    mCalibrationTrace->update(x, y, n, mCalibrationReport->generation(), mCalibrationReport->screen(),
                              CanvasUserCalGraph->size());
    const calgraph::Scaling& s = mCalibrationTrace->scaling();
    const QStringList below = calgraph::horizontalLabels(s);
    for (int i = 0; i < calgraph::kHorizontalLabels; ++i) UserCalGraphY[size_t(i)]->setText(below[i]);
    const QStringList left = calgraph::verticalLabels(s);
    for (int i = 0; i < calgraph::kVerticalLabels; ++i) UserCalGraphX[size_t(i)]->setText(left[i]);
    return true;
}

// Without memory for the images: the line and the outliers straight onto the canvas.
void CalibrationTab::paintTraceWithoutImage(QPainter& g, const float* x, const float* y, int n,
                                            const calgraph::Scaling& s)
{
    const int w = CanvasUserCalGraph->width() - 1;
    const int h = CanvasUserCalGraph->height() - 1;
    const calanalysis::Screen& screen = mCalibrationReport->screen();
    QPolygon line, outliers;
    for (int k = 0; k < n; ++k) {
        if (!screen.active || screen.keeps(x[k], y[k]))
            line.append(calgraph::pixel(s, x[k], y[k], w, h));
        else
            outliers.append(calgraph::edgePixel(s, x[k], y[k], w, h));
    }
    g.setPen(QPen(QColor(0, 0, 255), 0));
    g.drawPolyline(line);
    g.setPen(QPen(CalibrationReport::outlierColour(), 0));
    g.drawPoints(outliers);
}
