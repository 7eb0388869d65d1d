#pragma once
// The "Test" tab: test mode's Go and Stop, the live heading in big digits over a
// canvas, the turning 3D model, and below them how good the heading is
// (HeadingEvaluation). The "Accuracy" tab runs the same stream through SetTestMode.
#include <QByteArray>
#include <QColor>
#include <QObject>
#include <functional>
#include <memory>

#include "../ui/tabservices.h"
#include "view3d.h"

class Canvas;
class HeadingEvaluation;
class ModeSwitch;
class PacedLabel;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPainter;
class QPushButton;
class TextWidths;
struct CommandFate;

class TestTab : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The halt is the single byte "h" while this is true.
        std::function<bool()> singleCharacterHalt;
        // Headings are in mils while this is true.
        std::function<bool()> mils;
        // Another user of test mode's stream (the swing) takes this heading: true
        // when it did, and nothing of this tab is drawn for it.
        std::function<bool(float heading)> takenElsewhere;
    };
    TestTab(QWidget* page, const TabServices& services, const View3DFactory& view3DFactory, Hooks hooks,
            QObject* parent = nullptr);
    ~TestTab() override;

    // ------------------------------------------------------------ the link's replies
    void testHeading(float heading);
    void setModuleControlsEnabled(bool enabled);
    // The link changed: test mode reads stopped.
    void linkChanged();

    // ------------------------------------------------------------ the tab's comings and goings
    // The tab is left: test mode ends as its Stop ends it.
    void leave();
    // A 3D view can draw over its siblings, so while the tab is hidden it is parked as
    // a single pixel in the inner bottom-right corner of its group box.
    void parkView();
    // The tab is shown: the view back in place, redrawn on the window's colour.
    void enter();
    // The display preference ("CONTRAST:").
    void takeContrastPreference(bool contrast);
    bool contrast() const;
    // The window's palette or style changed: the colour behind the groups is found again.
    void forgetBackgroundColour() { mWindowBackgroundColour = QColor(); }

    View3D* view3D() const { return mView3D.get(); }
    HeadingEvaluation* headingEvaluation() const { return mHeadingEvaluation; }

    // ------------------------------------------------------------ shared state
    View3D::Object m3DModel = -1;
    View3D::Object mArrowModel = -1;
    float mHeading = 0;
    float mPitch = 0;
    float mRoll = 0;

    // ------------------------------------------------------------ controls
    QGroupBox* GroupReadings = nullptr;
    QPushButton* PushTestGo = nullptr;
    QGroupBox* Group3DModel = nullptr;
    QWidget* View3DHelicopter = nullptr;  // the 3D view's widget (mView3D->widget())
    Canvas* CanvasReadingBackground = nullptr;
    QCheckBox* CheckContrast = nullptr;
    QLabel* StaticReadingHeading = nullptr;
    QLabel* StaticReadingHeadingValue = nullptr;

    // ------------------------------------------------------------ handlers
    void PushTestGo_Action();
    // Test mode's own part of Go and Stop: the flag, the commands and the log line.
    void SetTestMode(bool on);
    // The same, told when the switch's last command has left or was given up.
    void SetTestMode(bool on, const CommandFate& fate);
    void UpdateCurrentReading();
    void CanvasReadingBackground_Paint(QPainter& g);
    void StaticReadingHeadingValue_Open();
    void CheckContrast_Action();
    void View3DHelicopter_Open();
    void Update3DModel(float heading, float pitch, float roll);
    QByteArray Helicopter();
    // The window colour behind the group boxes (the pixel at 38, 125). Worked out by
    // drawing the panel, so it is kept until the palette, the style or the window's
    // showing changes it.
    QColor WindowBackgroundColour() const;
    // Whether the big digits show a heading as it comes in now. Not live (stopped, the
    // port changed or lost, not yet a reading since Go) they are greyed; before the
    // first reading ever they read "---.-".
    bool readingLive() const { return mReadingLive; }
    // The digits' colour: live, with and without the contrast option, and not live.
    static QColor readingColour(bool live, bool contrast);

private:
    void setReadingLive(bool live);
    void createControls(QWidget* page, const View3DFactory& view3DFactory);
    // The big digits for the heading now, in the unit given.
    void showHeading(bool mils);
    QString fittedHeading(const QString& text);  // the text, or the unshown one when too wide
    // What the tab shows of the mode now, to be put back as it is.
    std::function<void()> shown();

    TabServices mServices;
    LinkService& mLink;
    Hooks mHooks;
    std::unique_ptr<View3D> mView3D;
    HeadingEvaluation* mHeadingEvaluation = nullptr;
    // The big digits follow every sentence at a pace a reader can follow.
    PacedLabel* mPacedReadingHeading = nullptr;
    std::unique_ptr<ModeSwitch> mTestSwitch;
    std::unique_ptr<TextWidths> mHeadingWidths;  // the headings measured
    bool mHeadingMils = false;                    // the unit of the heading last set
    QByteArray mHelicopterText;  // the model text, read once
    mutable QColor mWindowBackgroundColour;  // invalid until worked out
    bool mReadingLive = false;
    bool mHadReading = false;  // a heading has been shown since the program started
};
