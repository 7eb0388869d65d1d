// Arbitrary module bytes, cut at arbitrary points, into the real main window, while
// the user switches modes and settings between the pieces.
//
// The input is a byte stream. Bytes below 0xF0 are what the module sends; the
// sixteen bytes from 0xF0 up are marks of the harness (FF escapes a byte, so the
// module can send every byte value):
//
//   F0     the bytes so far arrive, and the dispatcher ticks
//   F1     click PushTestGo             F2   click PushDataLogGo
//   F3     click PushCalibrationStart   F4   click "Connect" (PushButton1)
//   F5 n   select tab n % 6             F6   the pending one-shot timers fire
//   F7 n   click button n of kButtons   F8 n m  select row m of pop-up menu n
//   F9 n   toggle row n % 3 of ListData
//   FA     the bytes so far are typed into EditDeclination, which then loses focus
//   FB     paint the graph, the reading and the table   FC   the next question is answered No
//   FD     the bytes so far arrive without a tick (two arrivals in one tick)
//   FE n   the bytes so far arrive again and again (a flood), then a tick
//   FF b   the byte b, sent by the module
//
// The window, the application and the ports are made once; every input starts from
// the same state (startInput), so that a finding replays on its own.
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fixedclock.h"
#include "link/portlist.h"
#include "readings/datalogmodel.h"
#include "readings/view3d_recording.h"
#include "settings/calibrationreport.h"
#include "scriptedport.h"
#include "scriptedprompter.h"
#include "ui/controls.h"
#include "windowparts.h"

namespace {

// Answers every question (Yes unless told otherwise) and every save dialog.
class AnsweringPrompter : public ScriptedPrompter {
public:
    bool question(const QString& text) override
    {
        shown << text;
        const bool yes = nextYes;
        nextYes = true;
        return yes;
    }
    QString saveFileName(const QString& defaultName) override
    {
        lastDefaultName = defaultName;
        return exportPath;
    }
    bool nextYes = true;
    QString exportPath;
};

// What the user can set on the window, taken once after start-up and put back before
// every input.
struct ControlState {
    QList<QPair<QAbstractButton*, bool>> checked;
    QList<QPair<QAbstractButton*, QString>> captions;
    QList<QPair<QComboBox*, int>> rows;
    QList<QPair<QLineEdit*, QString>> texts;
    QList<QPair<QWidget*, bool>> disabled;  // explicitly disabled, not through a parent
    QList<bool> dataRows;
};

// Exports are committed with an fsync, which a busy disk can take tens of milliseconds
// over: the scratch folder lives in memory where the system has such a place.
QString scratchTemplate()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    return QDir(base).filePath(QStringLiteral("fuzz_window-XXXXXX"));
}

struct World {
    QTemporaryDir folder{scratchTemplate()};
    PortList ports;
    ScriptedPort* port = nullptr;
    AnsweringPrompter prompter;
    FixedClock clock;
    RecordingView3D* view3D = nullptr;
    WdwMain* window = nullptr;
    ControlState start;
    QList<QAbstractButton*> buttons;
    QList<QComboBox*> popups;
};

World* world = nullptr;

[[noreturn]] void broken(const char* what)
{
    std::fprintf(stderr, "fuzz_window: %s\n", what);
    std::abort();
}

ControlState takeState(WdwMain& w)
{
    ControlState s;
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>()) {
        if (b->isCheckable()) s.checked << qMakePair(b, b->isChecked());
        s.captions << qMakePair(b, b->text());
    }
    for (QComboBox* c : w.findChildren<QComboBox*>()) s.rows << qMakePair(c, c->currentIndex());
    for (QLineEdit* e : w.findChildren<QLineEdit*>()) s.texts << qMakePair(e, e->text());
    for (QWidget* c : w.findChildren<QWidget*>()) s.disabled << qMakePair(c, c->testAttribute(Qt::WA_ForceDisabled));
    for (int r = 0; r < w.dataLoggerTab()->ListData->topLevelItemCount(); ++r) s.dataRows << w.dataLoggerTab()->ListData->topLevelItem(r)->isSelected();
    return s;
}

// Put back while the start-up and configuration-read guards keep the handlers from
// sending, opening or writing.
void putState(WdwMain& w, const ControlState& s)
{
    w.connectionTab()->mStartUp = true;
    w.link()->mReadConfiguration = true;
    w.connectionTab()->mSetModuleBaudRate = false;
    for (const auto& [button, on] : s.checked)
        if (on || !qobject_cast<QRadioButton*>(button)) button->setChecked(on);
    for (const auto& [button, caption] : s.captions) button->setText(caption);
    for (const auto& [popup, row] : s.rows) popup->setCurrentIndex(row);
    for (const auto& [edit, text] : s.texts) edit->setText(text);
    for (const auto& [widget, off] : s.disabled) widget->setEnabled(!off);
    for (int r = 0; r < s.dataRows.size(); ++r) w.dataLoggerTab()->ListData->topLevelItem(r)->setSelected(s.dataRows[r]);
    w.connectionTab()->mStartUp = false;
}

void makeWorld()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_window";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);

    world = new World;
    World& x = *world;
    if (!x.folder.isValid()) broken("no scratch folder");
    x.port = static_cast<ScriptedPort*>(x.ports.add(std::make_unique<ScriptedPort>("ttyFUZZ")));
    x.clock.fixNow(QDateTime(QDate(2024, 5, 1), QTime(12, 0, 0)));
    x.clock.fixTicks(123456);
    x.prompter.exportPath = QDir(x.folder.path()).filePath("export");
    {
        QFile prefs(QDir(x.folder.path()).filePath("DravikStudio.pref"));
        if (!prefs.open(QIODevice::WriteOnly)) broken("cannot write the preferences file");
        prefs.write("SERIALPORT:0\nBAUDRATE:8\nCONTRAST:FALSE\nAUTOSCROLL:TRUE\nDATA:0,1,2,\n");
    }

    WdwMainEnvironment env;
    env.ports = &x.ports;
    env.prompter = &x.prompter;
    env.clock = &x.clock;
    env.preferencesFolder = x.folder.path();
    const View3DFactory recording = recordingView3DFactory(true);
    env.view3DFactory = [recording](QWidget* parent) {
        std::unique_ptr<View3D> view = recording(parent);
        world->view3D = static_cast<RecordingView3D*>(view.get());
        return view;
    };
    x.window = new WdwMain(env);
    WdwMain& w = *x.window;
    x.start = takeState(w);
    x.buttons = {w.configurationTab()->RadioMagnetic, w.configurationTab()->RadioTrue, w.configurationTab()->RadioCompassDegrees, w.configurationTab()->RadioCompassMils,
                 w.configurationTab()->RadioTemperatureCelsius, w.configurationTab()->RadioTemperatureFahrenheit, w.configurationTab()->CheckSingleCharacterHalt,
                 w.configurationTab()->CheckDamping, w.configurationTab()->RadioVaroMode, w.configurationTab()->RadioRawMode, w.configurationTab()->PushConfigurationDefault,
                 w.testTab()->CheckContrast, w.dataLoggerTab()->CheckDataLogAutoScroll, w.calibrationTab()->PushCalibrationClear, w.dataLoggerTab()->PushDataLogClear,
                 w.dataLoggerTab()->PushDataLogExport, w.systemLogTab()->PushSystemLogExport};
    // Not the port and computer rate: those rewrite the preferences file, which every
    // input starts from.
    x.popups = {w.connectionTab()->PopupModuleBaudRate, w.configurationTab()->PopupDampsize, w.configurationTab()->PopupAsicPeriod,
                w.calibrationTab()->PopupMagnetometerUnit};
}

// Every input meets the window as it is right after start-up with port 0 open.
void startInput()
{
    World& x = *world;
    WdwMain& w = *x.window;
    w.link()->mTestGoing = false;
    w.link()->mDataLogging = false;
    w.link()->mDataLoggingNow = false;
    w.link()->mUserCalibration = false;
    w.TabMain->setCurrentIndex(0);
    putState(w, x.start);
    w.link()->TimerEvent->stop();
    w.link()->TimerSerialActivity->stop();
    w.link()->mEvent = 0;
    w.link()->mInputStr.clear();
    w.calibrationTab()->mUserCalDataX.clear();
    w.calibrationTab()->mUserCalDataY.clear();
    w.calibrationTab()->mUserCalDataCount = 0;
    w.calibrationReport()->reset();  // the figures go with the points
    w.link()->mModuleID.clear();
    w.link()->m3AxisModule = false;
    w.link()->mError = false;
    w.link()->mOldError = false;
    w.testTab()->mHeading = w.testTab()->mPitch = w.testTab()->mRoll = 0;
    w.dataLogModel()->clearRows();
    w.dataLoggerTab()->UpdateDataLoggerListBox();
    w.WdwMain_Open();
    w.systemLogTab()->ListSystemLog->clear();
    x.port->takeWritten();
    x.port->forgetOpenings();
    if (x.view3D) x.view3D->forgetCalls();
    x.prompter.shown.clear();
    x.prompter.nextYes = true;
    QFile::remove(x.prompter.exportPath);
}

void tick()
{
    WdwMain& w = *world->window;
    QCoreApplication::sendPostedEvents();
    w.link()->TimerSerialControl_Action();
    // Every complete line is handled within the tick, and what stays is bounded.
    if (w.link()->mInputStr.contains('\r')) broken("a complete line stayed in the receive buffer");
    if (w.link()->mInputStr.size() > 64 * 1024) broken("the receive buffer grew beyond 64 KiB");
    if (w.calibrationTab()->mUserCalDataCount < 0 || w.calibrationTab()->mUserCalDataCount > w.calibrationTab()->mUserCalDataX.size() ||
        w.calibrationTab()->mUserCalDataX.size() != w.calibrationTab()->mUserCalDataY.size())
        broken("the calibration point store lost its shape");
}

void arrive(const QByteArray& bytes)
{
    if (!bytes.isEmpty()) world->port->deliver(bytes);
    QCoreApplication::sendPostedEvents();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!world) makeWorld();
    World& x = *world;
    WdwMain& w = *x.window;
    startInput();

    const auto* p = data;
    const auto* const end = data + size;
    const auto next = [&]() -> uint8_t { return p != end ? *p++ : 0; };
    QByteArray pending;
    while (p != end) {
        const uint8_t c = *p++;
        if (c < 0xF0) {
            pending += char(c);
            continue;
        }
        switch (c) {
        case 0xF0:
            arrive(pending);
            pending.clear();
            tick();
            break;
        case 0xF1: w.testTab()->PushTestGo->click(); break;
        case 0xF2: w.dataLoggerTab()->PushDataLogGo->click(); break;
        case 0xF3: w.calibrationTab()->PushCalibrationStart->click(); break;
        case 0xF4: w.connectionTab()->PushButton1->click(); break;
        case 0xF5: {
            const int tab = next() % 6;
            if (w.TabMain->isTabEnabled(tab)) w.TabMain->setCurrentIndex(tab);
            break;
        }
        case 0xF6:
            if (w.link()->TimerEvent->isActive()) w.link()->TimerEvent_Action();
            if (w.link()->TimerSerialActivity->isActive()) w.link()->TimerSerialActivity_Action();
            break;
        case 0xF7: x.buttons[next() % x.buttons.size()]->click(); break;
        case 0xF8: {
            QComboBox* popup = x.popups[next() % x.popups.size()];
            const int row = next();
            if (popup->isEnabled() && popup->count() > 0) popup->setCurrentIndex(row % popup->count());
            break;
        }
        case 0xF9: {
            QTreeWidgetItem* item = w.dataLoggerTab()->ListData->topLevelItem(next() % 3);
            if (item && w.dataLoggerTab()->ListData->isEnabled()) item->setSelected(!item->isSelected());
            break;
        }
        case 0xFA:
            if (w.configurationTab()->EditDeclination->isEnabled()) {
                w.configurationTab()->EditDeclination->setText(QString::fromLatin1(pending));
                w.configurationTab()->EditDeclination_LostFocus();
            }
            pending.clear();
            break;
        case 0xFB:
        {
            // What draws the module's numbers: the graph, the reading, and what the
            // table would show (read from its model: painting the view is slow).
            (void)w.calibrationTab()->CanvasUserCalGraph->grab();
            (void)w.testTab()->CanvasReadingBackground->grab();
            QAbstractItemModel* table = w.dataLoggerTab()->ListDataLog->model();
            for (int c = 0; c < table->columnCount(); ++c) (void)table->headerData(c, Qt::Horizontal);
            for (int r = qMax(0, table->rowCount() - 40); r < table->rowCount(); ++r)
                for (int c = 0; c < table->columnCount(); ++c) (void)table->index(r, c).data();
            break;
        }
        case 0xFC: x.prompter.nextYes = false; break;
        case 0xFD:
            arrive(pending);
            pending.clear();
            break;
        case 0xFE: {
            // Up to 96 KiB: enough to pass the receive buffer's limit.
            const int times = 1 + next() * 64;
            qsizetype sent = 0;
            for (int i = 0; i < times && !pending.isEmpty() && sent < 96 * 1024; ++i) {
                arrive(pending);
                sent += pending.size();
                if (i % 16 == 15) tick();
            }
            pending.clear();
            tick();
            break;
        }
        case 0xFF: pending += char(next()); break;
        }
    }
    arrive(pending);
    tick();
    return 0;
}
