#pragma once
// The "Data Logger" tab: choosing the output words, starting and stopping the module's
// output, one table row per data sentence, clearing and exporting the table.
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <functional>
#include <memory>

#include "../link/moduleidentity.h"
#include "../prefs/preferences.h"
#include "../ui/tabservices.h"

class DataLogModel;
class ModeSwitch;
class PacedLabel;
class QCheckBox;
class QLabel;
class QPushButton;
class QTreeView;
class QTreeWidget;

class DataLoggerTab : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The halt is the single byte "h" while this is true.
        std::function<bool()> singleCharacterHalt;
        // The module writes its Varo sentences while this is true.
        std::function<bool()> varoMode;
    };
    DataLoggerTab(QWidget* page, const TabServices& services, Hooks hooks, QObject* parent = nullptr);
    ~DataLoggerTab() override;

    // ------------------------------------------------------------ the link's replies
    void dataLogSentence(QByteArrayView sentence) { UpdateDataLog(sentence); }
    void setModuleControlsEnabled(bool enabled);
    // The link changed: logging reads stopped.
    void linkChanged();
    // The tab is left: logging ends as its Stop ends it.
    void leave();
    // The display preferences ("AUTOSCROLL:", "DATA:").
    void takeDisplayPreferences(const prefs::DisplaySettings& display);
    // Who the program talks to now: rows logged from another are marked as the
    // previous module's, and are not logged on into.
    void moduleIs(const ModuleIdentity& now);
    // The rows of the output word list that are selected.
    QList<int> selectedWords() const;
    int wordCount() const;
    bool autoScroll() const;

    DataLogModel* dataLogModel() const { return mDataLogModel; }

    // ------------------------------------------------------------ controls
    QTreeView* ListDataLog = nullptr;
    QTreeWidget* ListData = nullptr;
    QPushButton* PushDataLogExport = nullptr;
    QPushButton* PushDataLogGo = nullptr;
    QLabel* StaticHeading = nullptr;
    QLabel* StaticDataLogHeading = nullptr;
    QPushButton* PushDataLogClear = nullptr;
    QCheckBox* CheckDataLogAutoScroll = nullptr;
    QLabel* StaticText8 = nullptr;
    // Over the log: the rows are the previous module's, when they are.
    QLabel* StaticDataLogModule = nullptr;

    // ------------------------------------------------------------ handlers
    void PushDataLogGo_Action();
    void UpdateDataLog(QByteArrayView sentence);
    void UpdateDataLoggerListBox();
    void ListData_Open();
    void ListData_Change();
    bool ListData_HeaderPressed(int column);
    bool ListDataLog_HeaderPressed(int column);
    void PushDataLogClear_Action();
    void PushDataLogExport_Action();

private:
    void createControls(QWidget* page);
    // What the tab shows of the mode now, to be put back as it is.
    std::function<void()> shown();
    // Logging stops when a row cannot be stored: the module is halted and the user told.
    void stopForMemory();
    // Starts or stops logging; `logLine` is logged once the commands have left.
    void switchLogging(bool on, const QString& logLine);
    // Rows of another module are not logged on into: the user clears them first (false:
    // the user kept them, logging does not start).
    bool readyForThisModule();
    void showRowsModule();

    TabServices mServices;
    LinkService& mLink;
    Hooks mHooks;
    DataLogModel* mDataLogModel = nullptr;
    // The heading of the last sentence, at a pace a reader can follow.
    PacedLabel* mPacedDataLogHeading = nullptr;
    std::unique_ptr<ModeSwitch> mDataLogSwitch;
    ModuleIdentity mRowsModule;     // the module the rows came from
    ModuleIdentity mCurrentModule;  // the module the program talks to now
};
