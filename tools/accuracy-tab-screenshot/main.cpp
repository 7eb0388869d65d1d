// A whole compass swing on the "Accuracy" tab with the built-in simulated module on its
// turntable, as a user would run it: a swing of eight headings, "Keep as before", a
// calibration on the Calibration tab, a second swing. Saves a picture of the window
// and the PDF report. Run under a display; tools/screenshot-accuracy-tab starts Xvfb.
//
//     accuracy-tab-screenshot OUTDIR
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <functional>

#include "link/portlist.h"
#include "link/systemclock.h"
#include "readings/headingswing.h"
#include "sim/simulatedport.h"
#include "ui/prompter.h"
#include "link/linkservice.h"
#include "readings/dataloggertab.h"
#include "readings/systemlogtab.h"
#include "readings/testtab.h"
#include "settings/calibrationtab.h"
#include "settings/configurationtab.h"
#include "ui/connectiontab.h"
#include "ui/controls.h"
#include "ui/wdwmain.h"
#include "../common/eventwait.h"

namespace {
// Nobody is there to answer: messages go to the terminal, questions are answered No,
// the report goes to the chosen file.
class TerminalPrompter : public Prompter {
public:
    QString reportPath;
    void message(const QString& text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    bool question(const QString& text) override
    {
        std::fprintf(stderr, "question: %s (No)\n", qPrintable(text));
        return false;
    }
    QString saveFileName(const QString&) override { return reportPath; }
    QString devicePath(const QStringList&) override { return {}; }
    std::optional<fieldlookup::Entry> lookUpDeclination(const fieldlookup::Entry&) override { return {}; }
};
}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outDir);

    QTemporaryDir prefs;
    {
        QFile file(prefs.filePath("DravikStudio.pref"));
        if (!file.open(QIODevice::WriteOnly)) return 1;
        file.write("SERIALPORT:0\nBAUDRATE:8\nCONTRAST:FALSE\nAUTOSCROLL:FALSE\nDATA:\n");
    }
    PortList ports;
    ports.add(createSimulatedModulePort());
    SystemClock clock;
    TerminalPrompter prompter;
    prompter.reportPath = QDir(outDir).filePath(QStringLiteral("accuracy-report.pdf"));
    WdwMainEnvironment env;
    env.ports = &ports;
    env.prompter = &prompter;
    env.clock = &clock;
    env.preferencesFolder = prefs.path();
    WdwMain window(env);
    window.move(0, 0);
    window.show();

    if (!waitFor([&] { return window.link()->mConnected && !window.link()->mReadConfiguration; }, 15000)) {
        std::fprintf(stderr, "the simulated module did not finish the configuration read\n");
        return 1;
    }
    HeadingSwing& swing = *window.headingSwing();
    auto button = [&](const char* name) { return window.findChild<QPushButton*>(QString::fromLatin1(name)); };
    int accuracy = -1;
    for (int i = 0; i < window.TabMain->count(); ++i)
        if (window.TabMain->tabText(i) == QLatin1String("Accuracy")) accuracy = i;
    window.TabMain->setCurrentIndex(accuracy);
    window.findChild<QCheckBox*>(QStringLiteral("CheckSwingTurntable"))->setChecked(true);

    auto swingOnce = [&] {
        button("PushSwingGo")->click();
        runFor(1000);
        for (int i = 0; i < 8; ++i) {
            button("PushSwingTake")->click();
            if (!waitFor([&] { return !swing.taking(); }, 10000)) return false;
            const QString message = window.findChild<QLabel*>(QStringLiteral("StaticSwingMessage"))->text();
            if (!message.isEmpty()) std::fprintf(stderr, "take %d: %s\n", i, qPrintable(message));
        }
        return true;
    };
    if (!swingOnce()) return 1;
    button("PushSwingKeep")->click();
    window.TabMain->setCurrentIndex(2);  // leaving the tab stops the stream
    window.calibrationTab()->PushCalibrationStart->click();
    runFor(9000);
    window.calibrationTab()->PushCalibrationStart->click();
    if (!waitFor([&] { return !window.link()->mUserCalibration; }, 10000)) return 1;
    runFor(500);
    window.TabMain->setCurrentIndex(accuracy);
    if (!swingOnce()) return 1;
    button("PushSwingGo")->click();
    runFor(500);

    const QString picture = QDir(outDir).filePath(QStringLiteral("accuracy-tab.png"));
    window.screen()->grabWindow(window.winId()).save(picture, "PNG");
    std::printf("%s\n", qPrintable(picture));
    button("PushSwingReport")->click();
    std::printf("%s\n", qPrintable(prompter.reportPath));
    std::printf("%s\n", qPrintable(window.findChild<QLabel*>(QStringLiteral("StaticSwingResult"))->text()));
    window.allowClose();
    return 0;
}
