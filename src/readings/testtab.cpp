#include "testtab.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "../link/linkservice.h"
#include "../link/modeswitch.h"
#include "../link/outgoingcommands.h"
#include "../ui/controls.h"
#include "../ui/layoutkit.h"
#include "../ui/pacedlabel.h"
#include "../ui/textwidths.h"
#include "../ui/prompter.h"
#include "headingchart.h"
#include "headingevaluation.h"
#include "headingfigureslabel.h"
#include "orientation.h"
#include "readingformat.h"

using namespace layout;

namespace {
// Where the 3D view lives while the tab is shown, in content coordinates.
constexpr QRect kView3DShown(479, 155, 378, 414);

void setTextColour(QLabel* label, const QColor& colour)
{
    // Active and inactive only: a disabled label keeps the theme's greyed text.
    QPalette palette = label->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, colour);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, colour);
    label->setPalette(palette);
}
}  // namespace

TestTab::TestTab(QWidget* page, const TabServices& services, const View3DFactory& view3DFactory, Hooks hooks,
                 QObject* parent)
    : QObject(parent), mServices(services), mLink(*services.link), mHooks(std::move(hooks)),
      mTestSwitch(std::make_unique<ModeSwitch>()), mHeadingWidths(std::make_unique<TextWidths>())
{
    createControls(page, view3DFactory);
    setTextColour(StaticReadingHeadingValue, readingColour(false, false));
    // The numbers that follow every sentence are read, not watched: about ten a second.
    mPacedReadingHeading = new PacedLabel(StaticReadingHeadingValue);
    mPacedReadingHeading->setFit([this](const QString& text) { return fittedHeading(text); });
    connect(PushTestGo, &QPushButton::clicked, this, [this] { PushTestGo_Action(); });
    connect(CanvasReadingBackground, &Canvas::paint, this, &TestTab::CanvasReadingBackground_Paint);
    connect(CheckContrast, &QCheckBox::toggled, this, [this](bool) { CheckContrast_Action(); });
}

TestTab::~TestTab() = default;

void TestTab::createControls(QWidget* tab, const View3DFactory& view3DFactory)
{
    const QWidget* content = mServices.content;
    GroupReadings = make<QGroupBox>(content, tab, "GroupReadings", {38, 125, 410, 300}, "Current Reading");
    PushTestGo = make<QPushButton>(content, GroupReadings, "PushTestGo", {209, 388, 69, 20}, "Go");
    Group3DModel = make<QGroupBox>(content, tab, "Group3DModel", {464, 124, 410, 460}, "3D Model");
    if (view3DFactory) mView3D = view3DFactory(Group3DModel);
    View3DHelicopter = mView3D ? mView3D->widget() : new QWidget(Group3DModel);
    View3DHelicopter->setParent(Group3DModel);
    View3DHelicopter->setObjectName(QStringLiteral("View3DHelicopter"));
    setContentGeometry(content, View3DHelicopter, {480, 158, 378, 414});
    CanvasReadingBackground = make<Canvas>(content, tab, "CanvasReadingBackground", {54, 155, 378, 221});
    // Its paint handler fills every pixel of it, so nothing behind it is painted first:
    // the heading changes up to 30 times a second.
    CanvasReadingBackground->setAttribute(Qt::WA_OpaquePaintEvent);
    CheckContrast = make<QCheckBox>(content, GroupReadings, "CheckContrast", {54, 388, 80, 20}, "Contrast");
    StaticReadingHeading = label(content, CanvasReadingBackground, "StaticReadingHeading", "Heading",
                                 {193, 169, 100, 28}, Qt::AlignHCenter);
    StaticReadingHeading->setFont(systemFont(24, true));
    StaticReadingHeadingValue = readingLabel(content, CanvasReadingBackground, "StaticReadingHeadingValue", "000.0",
                                             {123, 201, 240, 80}, Qt::AlignHCenter);
    StaticReadingHeadingValue->setFont(systemFont(80, true));
    // Below the current reading: how good the heading is, as a chart and figures.
    // Its Reset at its lower right, where it covers none of the figures below.
    auto* chart = make<HeadingChart>(content, tab, "CanvasHeadingChart", {38, 433, 334, 96});
    // The whole width: three-digit headings in both columns of figures, in the system's
    // font, need it.
    auto* statistics = make<HeadingFiguresLabel>(content, tab, "StaticHeadingStatistics", {38, 533, 410, 70});
    statistics->setFont(QApplication::font());
    blackText(statistics);
    auto* reset = make<QPushButton>(content, tab, "PushHeadingReset", {379, 509, 69, 20}, "Reset");
    mHeadingEvaluation = new HeadingEvaluation(mServices.clock, chart, statistics, reset, this);
}

// ---------------------------------------------------------------- the link's replies

void TestTab::testHeading(float heading)
{
    mHeading = heading;
    if (mHooks.takenElsewhere && mHooks.takenElsewhere(heading)) return;
    mPitch = 0;
    mRoll = 0;
    const bool mils = mHooks.mils();
    // A heading outside the module's range is no reading: the model does not turn to
    // it (-1, the module's "no heading", is passed on as it always was).
    if (heading == -1.0f || readingformat::inRange(heading, mils)) {
        const float degrees = mils ? float(double(mHeading) * 360.0 / 6400.0) : mHeading;
        Update3DModel(degrees, mPitch, mRoll);
    }
    setReadingLive(true);
    UpdateCurrentReading();
    mHeadingEvaluation->add(mHeading, mils);
}

void TestTab::setModuleControlsEnabled(bool enabled)
{
    GroupReadings->setEnabled(enabled);
    Group3DModel->setEnabled(enabled);
}

void TestTab::linkChanged()
{
    PushTestGo->setText(QStringLiteral("Go"));
    setReadingLive(false);
    // A new line: switches of the old one no longer say what the module does.
    mTestSwitch->leave();
}

void TestTab::leave()
{
    // Ended as its Stop button ends it: a module left streaming would freeze the
    // digits behind a "Go" and swallow what the next tab sends.
    if (mLink.mTestGoing) PushTestGo_Action();
    PushTestGo->setText(QStringLiteral("Go"));
    // Off here, whatever the module does: a switch given up later changes nothing.
    mTestSwitch->leave();
}

void TestTab::parkView()
{
    if (!View3DHelicopter) return;
    const QRect group = contentGeometry(mServices.content, Group3DModel);
    setContentGeometry(mServices.content, View3DHelicopter,
                       QRect(group.left() + group.width() - 2, group.top() + group.height() - 2, 1, 1));
}

void TestTab::enter()
{
    if (View3DHelicopter) setContentGeometry(mServices.content, View3DHelicopter, kView3DShown);
    if (mView3D) {
        mView3D->setBackgroundColor(WindowBackgroundColour());
        mView3D->redraw();
    }
}

void TestTab::takeContrastPreference(bool contrast)
{
    // Set from here, the box raises its handler as a user change does.
    CheckContrast->setChecked(contrast);
}

bool TestTab::contrast() const
{
    return CheckContrast->isChecked();
}

// ---------------------------------------------------------------- test mode

std::function<void()> TestTab::shown()
{
    return [this, going = mLink.mTestGoing, caption = PushTestGo->text()] {
        mLink.mTestGoing = going;
        PushTestGo->setText(caption);
    };
}

// Only starts and stops; the steps up to "go" follow the module's replies in the
// dispatcher, one per acknowledgement. A start or stop given up on a held line did not
// happen: the button shows what the module is doing.
void TestTab::PushTestGo_Action()
{
    const bool on = !mLink.mTestGoing;
    ModeSwitch::Show before = shown();
    PushTestGo->setText(on ? QStringLiteral("Stop") : QStringLiteral("Go"));
    mLink.mTestGoing = on;
    ModeSwitch::Show after = shown();
    SetTestMode(on, mTestSwitch->switched(std::move(before), std::move(after), [this, on, mils = mHooks.mils()] {
        if (on)
            mHeadingEvaluation->start(mils);
        else
            mHeadingEvaluation->stop();
    }));
}

void TestTab::SetTestMode(bool on)
{
    SetTestMode(on, CommandFate());
}

void TestTab::SetTestMode(bool on, const CommandFate& fate)
{
    const bool singleCharacterHalt = mHooks.singleCharacterHalt();
    mLink.mTestGoing = on;
    // Stopped, the last heading is history; started, it is until a new one comes.
    setReadingLive(false);
    // Logged once the last command has left: a switch given up is not claimed.
    CommandFate last = fate;
    last.sent = [this, on, sent = fate.sent] {
        mServices.log(on ? QStringLiteral("Started test mode.") : QStringLiteral("Stopped test mode."));
        if (sent) sent();
    };
    if (on) {
        mLink.SendHalt(!singleCharacterHalt);
        mLink.SendData("", true);  // completes a halt sent as a single byte
        mLink.SendData("ec=e", true, last);
    } else {
        mLink.SendHalt(!singleCharacterHalt, last);
    }
}

// ---------------------------------------------------------------- the current reading

void TestTab::UpdateCurrentReading()
{
    // mHeading is a reading from now on.
    mHadReading = true;
    showHeading(mHooks.mils());
}

void TestTab::showHeading(bool mils)
{
    const bool shown = mHadReading && (mHeading == -1.0f || readingformat::inRange(mHeading, mils));
    mHeadingMils = mils;
    mPacedReadingHeading->setText(shown ? readingformat::headingText(mHeading, mils)
                                        : readingformat::unshownText(mils));
}

QString TestTab::fittedHeading(const QString& text)
{
    // A cut-off number would read as a different heading. A reading as wide as the
    // usual "000.0" is always shown, whatever the font makes of the display.
    const QFont& font = StaticReadingHeadingValue->font();
    const int room = std::max(StaticReadingHeadingValue->width(), mHeadingWidths->advance(font, QStringLiteral("000.0")));
    return mHeadingWidths->advance(font, text) > room ? readingformat::unshownText(mHeadingMils) : text;
}

void TestTab::CanvasReadingBackground_Paint(QPainter& g)
{
    if (CheckContrast->isChecked()) {
        g.fillRect(0, 0, 378, 221, QColor(180, 180, 180));
        g.fillRect(5, 5, 368, 211, QColor(0, 0, 0));
    } else {
        g.fillRect(0, 0, 378, 221, WindowBackgroundColour());
    }
}

void TestTab::StaticReadingHeadingValue_Open()
{
    // "System" names the platform's own interface font; where no family of that name
    // is installed (Linux has none), the system's general font stands in. Size and
    // weight stay as laid out.
    QFont font = StaticReadingHeadingValue->font();
    font.setFamilies({QStringLiteral("System"), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()});
    StaticReadingHeadingValue->setFont(font);
    // No heading yet: nothing that could be read as one (the layout's "000.0" would be
    // north). Set only now: the font was fitted to the layout's widest reading.
    if (!mHadReading) StaticReadingHeadingValue->setText(readingformat::unshownText(false));
}

void TestTab::CheckContrast_Action()
{
    CanvasReadingBackground->repaint();
    const bool contrast = CheckContrast->isChecked();
    setTextColour(StaticReadingHeadingValue, readingColour(mReadingLive, contrast));
    setTextColour(StaticReadingHeading, readingColour(true, contrast));
    showHeading(mHooks.mils());  // redrawn as it was: a reading, or none yet
}

QColor TestTab::readingColour(bool live, bool contrast)
{
    if (!live) return QColor(128, 128, 128);  // readable on the window's grey and on black
    return contrast ? QColor(255, 255, 0) : QColor(0, 0, 0);
}

void TestTab::setReadingLive(bool live)
{
    if (live == mReadingLive) return;
    mReadingLive = live;
    setTextColour(StaticReadingHeadingValue, readingColour(live, CheckContrast->isChecked()));
}

QColor TestTab::WindowBackgroundColour() const
{
    if (mWindowBackgroundColour.isValid()) return mWindowBackgroundColour;
    // The colour the reading canvas and the 3D view sit on: the tab panel, which the
    // style may paint lighter than the window, under the tint the style may give a
    // group box's inside. Both are drawn alone, without the controls on them, and
    // read in the middle of GroupReadings.
    QWidget* panel = mServices.tabPanel;
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(panel->window()->palette().color(QPalette::Active, QPalette::Window));
    const QPoint middle = GroupReadings->rect().center();
    const QPoint onPanel = GroupReadings->mapTo(panel, middle);
    panel->render(&pixel, QPoint(0, 0), QRegion(QRect(onPanel, QSize(1, 1))), QWidget::DrawWindowBackground);
    GroupReadings->render(&pixel, QPoint(0, 0), QRegion(QRect(middle, QSize(1, 1))), QWidget::RenderFlags());
    mWindowBackgroundColour = pixel.pixelColor(0, 0);
    return mWindowBackgroundColour;
}

// ---------------------------------------------------------------- the 3D view

void TestTab::View3DHelicopter_Open()
{
    if (!mView3D || !mView3D->hasObjectGroup()) {
        if (mServices.prompter) mServices.prompter->message(QStringLiteral("You need to install QuickDraw 3D or Quesa!"));
        return;
    }
    const QByteArray model = Helicopter();

    m3DModel = mView3D->createObject(model);
    mView3D->setScale(m3DModel, 5.0f);
    mView3D->setPositionY(m3DModel, 2.0f);
    mView3D->appendObject(m3DModel);

    mArrowModel = mView3D->createObject(model);
    mView3D->setScale(mArrowModel, 3.0f);
    mView3D->setPositionY(mArrowModel, -2.0f);
    mView3D->appendObject(mArrowModel);

    mView3D->setCameraPositionZ(-10.0f);
    mView3D->yawCamera(3.14);  // faces the models

    mView3D->yaw(m3DModel, 3.14);
    mView3D->pitch(mArrowModel, -1.57);

    mView3D->setBackgroundColor(WindowBackgroundColour());
    mView3D->redraw();
}

void TestTab::Update3DModel(float heading, float pitch, float roll)
{
    // Without the 3D facility nothing was built and there is nothing to turn.
    if (!mView3D || m3DModel < 0 || mArrowModel < 0) return;
    const orientation::Attitude a = orientation::attitudeFor(heading, pitch, roll);

    mView3D->setOrientation(m3DModel, 0, 1, 0, a.heading);
    mView3D->pitch(m3DModel, a.pitch);
    mView3D->roll(m3DModel, a.roll);

    mView3D->setOrientation(mArrowModel, 0, 0, 1, a.arrow);
    mView3D->pitch(mArrowModel, a.arrowTip);

    mView3D->setBackgroundColor(WindowBackgroundColour());
    mView3D->redraw();
}

QByteArray TestTab::Helicopter()
{
    if (mHelicopterText.isEmpty()) {
        QFile resource(QStringLiteral(":/helicopter.obj"));
        if (resource.open(QIODevice::ReadOnly)) mHelicopterText = resource.readAll();
    }
    return mHelicopterText;
}
