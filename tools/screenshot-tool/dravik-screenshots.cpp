// Shows the main window as the application does and writes one screenshot per tab,
// one of the reading display with contrast and one of the About window, into a folder. Run under a display (tools/screenshots
// starts Xvfb). The serial-port list holds one scripted port, so no real port is
// ever listed or opened; with --simulated it holds the simulated module instead, and
// a user calibration is pictured while it collects and once it is stopped, with the
// declination look-up before it (its dialog, the Configuration tab after "Use") and the
// field check after it, and the Accuracy tab for true north.
//
//   dravik-screenshots OUTPUT_FOLDER [--simulated]
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QEventLoop>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "windowparts.h"
#include "link/portlist.h"
#include "link/systemclock.h"
#include "readings/view3d_gl.h"
#include "settings/declinationlookup.h"
#include "scriptedport.h"
#include "scriptedprompter.h"
#include "sim/simulatedport.h"
#include "ui/app.h"
#include "ui/linetab.h"

namespace {
void pause(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool save(QWidget* window, const QString& path)
{
    const QPixmap shot = window->screen()->grabWindow(window->winId());
    if (shot.isNull() || !shot.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

bool waitFor(const std::function<bool()>& condition, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds) return false;
        pause(50);
    }
    return true;
}
}  // namespace

int main(int argc, char** argv)
{
    App app(argc, argv);
    const bool simulated = argc == 3 && QByteArray(argv[2]) == "--simulated";
    if (argc != 2 && !simulated) {
        std::fprintf(stderr, "usage: dravik-screenshots OUTPUT_FOLDER [--simulated]\n");
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    out.mkpath(QStringLiteral("."));

    SystemClock clock;
    ScriptedPrompter prompter;
    PortList ports;
    if (simulated) ports.add(createSimulatedModulePort());
    else ports.add(std::make_unique<ScriptedPort>(QStringLiteral("ttyUSB0")));
    WdwMainEnvironment env;
    env.ports = &ports;
    env.clock = &clock;
    env.prompter = &prompter;
    env.preferencesFolder = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation);
    env.view3DFactory = createOpenGLView;

    std::unique_ptr<WdwMain> window = app.createMainWindow(env);
    window->move(20, 20);
    window->show();
    pause(500);
    bool ok = true;
    if (simulated) {
        // A first run has no port chosen: choose the simulated module, as a user would.
        window->connectionTab()->PopupSerialPort->setCurrentIndex(0);
        window->connectionTab()->PopupSerialPort_Change();
    }
    if (simulated && !waitFor([&] { return window->link()->mConnected && !window->link()->mReadConfiguration; }, 15000)) {
        std::fprintf(stderr, "the simulated module did not answer\n");
        ok = false;
    }
    for (int tab = 0; tab < window->TabMain->count(); ++tab) {
        window->TabMain->setCurrentIndex(tab);
        pause(400);
        const QString caption = window->TabMain->tabText(tab).remove(QLatin1Char(' '));
        ok = save(window.get(), out.filePath(QStringLiteral("tab%1-%2.png").arg(tab).arg(caption))) && ok;
    }
    // The reading display in its high-contrast look.
    window->TabMain->setCurrentIndex(3);
    window->testTab()->CheckContrast->setChecked(true);
    pause(300);
    ok = save(window.get(), out.filePath(QStringLiteral("tab3-Test-contrast.png"))) && ok;
    window->testTab()->CheckContrast->setChecked(false);

    if (simulated && ok) {
        // The declination look-up: its dialog for a place, then "Use" on the
        // Configuration tab (through the scripted prompter: the dialog is not modal here).
        const fieldlookup::Entry berlin{QStringLiteral("52 31.2 N"), QStringLiteral("13 24.6 E"), QStringLiteral("35"),
                                        fieldlookup::dateText(clock.now().date())};
        {
            DeclinationLookup dialog(berlin, window.get());
            dialog.show();
            pause(400);
            ok = save(&dialog, out.filePath(QStringLiteral("lookup.png"))) && ok;
        }
        window->TabMain->setCurrentIndex(1);
        prompter.prepareLookup(QStringList{berlin.latitude, berlin.longitude, berlin.height});
        window->configurationTab()->PushDeclinationLookup->click();
        window->configurationTab()->RadioTrue->click();
        pause(400);
        ok = save(window.get(), out.filePath(QStringLiteral("tab1-Configuration-lookup.png"))) && ok;

        // A calibration: part of the turn, then a full turn and Stop.
        window->TabMain->setCurrentIndex(2);
        window->calibrationTab()->PushCalibrationStart->click();
        ok = waitFor([&] { return window->calibrationTab()->mUserCalDataCount >= 25; }, 15000) && ok;
        pause(400);
        ok = save(window.get(), out.filePath(QStringLiteral("tab2-Calibration-collecting.png"))) && ok;
        ok = waitFor([&] { return window->calibrationTab()->mUserCalDataCount >= 90; }, 30000) && ok;
        window->calibrationTab()->PushCalibrationStart->click();
        ok = waitFor([&] { return !window->link()->mUserCalibration; }, 15000) && ok;
        pause(400);
        ok = save(window.get(), out.filePath(QStringLiteral("tab2-Calibration-stopped.png"))) && ok;
        // The simulated module's field is in gauss: the check against the place looked up.
        window->calibrationTab()->PopupMagnetometerUnit->setCurrentIndex(1);
        pause(300);
        ok = save(window.get(), out.filePath(QStringLiteral("tab2-Calibration-field-check.png"))) && ok;
        // True north on the Accuracy tab: the declination in force and where it came from.
        for (int tab = 0; tab < window->TabMain->count(); ++tab)
            if (window->TabMain->tabText(tab) == QLatin1String("Accuracy")) window->TabMain->setCurrentIndex(tab);
        pause(300);
        ok = save(window.get(), out.filePath(QStringLiteral("tab6-Accuracy-true-north.png"))) && ok;

        // The Line tab: a query typed and answered, then a stream started there.
        for (int tab = 0; tab < window->TabMain->count(); ++tab)
            if (window->TabMain->tabText(tab) == QLatin1String("Line")) window->TabMain->setCurrentIndex(tab);
        LineTab* line = window->lineTab();
        for (const char* command : {"id?", "sn?", "go"}) {
            line->EditLineCommand->setText(QString::fromLatin1(command));
            line->PushLineSend->click();
            pause(300);
        }
        pause(700);
        ok = save(window.get(), out.filePath(QStringLiteral("tab-Line-streaming.png"))) && ok;
    }

    window->TabMain->setCurrentIndex(0);
    if (!simulated) {
        // The scripted port never answers: what a silent port looks like.
        window->connectionTab()->PopupSerialPort->setCurrentIndex(0);
        ok = waitFor([&] { return !window->connectionTab()->StaticFindModule->text().isEmpty(); }, 5000) && ok;
        pause(300);
        ok = save(window.get(), out.filePath(QStringLiteral("tab0-Connection-silent.png"))) && ok;
    }
    app.AppleAboutZunoStudio_Action();
    pause(400);
    if (WdwAbout* about = app.aboutWindow()) ok = save(about, out.filePath(QStringLiteral("about.png"))) && ok;

    app.setQuitHandler([] {});
    app.FileQuit_Action();
    window.reset();
    return ok ? 0 : 1;
}
