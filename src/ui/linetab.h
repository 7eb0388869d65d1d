#pragma once
// The "Line" tab: the traffic of the line both ways with its times, a command field
// that sends what the user types as the window sends its own commands, and the
// recording of a session to a file. It never sees the window: the window hands it the
// few calls it needs, and it hears the line through the port catalog's tap.
#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>

#include "commandhistory.h"
#include "link/linerecorder.h"
#include "link/linetraffic.h"

class LineTap;
class LineTrafficModel;
class Prompter;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class QWidget;

struct LineTabHooks {
    // Sends a command as the window sends its own (with a carriage return on request).
    std::function<void(const QByteArray& command, bool carriageReturn)> send;
    // The halt is the single byte "h" while this is true.
    std::function<bool()> singleCharacterHalt;
    // The mode that owns the line now ("test mode", ...), or an empty text.
    std::function<QString()> runningMode;
    std::function<bool()> portOpen;
    // Milliseconds since the epoch, by the window's clock.
    std::function<qint64()> nowMs;
    Prompter* prompter = nullptr;
};

class LineTab : public QObject {
    Q_OBJECT
public:
    // page: the tab's container; tabIndex: the tab's index in the window's tab panel.
    LineTab(QWidget* page, int tabIndex, LineTap* tap, LineTabHooks hooks, QObject* parent = nullptr);
    ~LineTab() override;

    int tabIndex() const { return mTabIndex; }
    // The window's tab changes and the link's state.
    void tabEntered(int index);
    void tabLeft(int index);
    void linkChanged(bool up);

    void PushLineSend_Action();
    void PushLineRecord_Action();
    void CheckLinePause_Action();

    const LineTraffic& traffic() const { return mTraffic; }
    LineTrafficModel* model() const { return mModel; }
    LineRecorder& recorder() { return mRecorder; }
    const CommandHistory& history() const { return mHistory; }
    // A "go" sent from here started a stream that is still running.
    bool streamStarted() const { return mStreamStarted; }

    // Controls, named as their object names.
    QTreeView* ListLineTraffic = nullptr;
    QCheckBox* CheckLinePause = nullptr;
    QLineEdit* EditLineFilter = nullptr;
    QCheckBox* CheckLineHex = nullptr;
    QLabel* StaticLineKept = nullptr;
    QLineEdit* EditLineCommand = nullptr;
    QPushButton* PushLineSend = nullptr;
    QPushButton* PushLineRecord = nullptr;
    QLabel* StaticLineStatus = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls(QWidget* page);
    void lineSent(const QByteArray& bytes);
    void lineReceived(const QByteArray& bytes);
    void recordRowsFrom(qint64 number);
    void scheduleRefresh();
    void refresh();
    void showKept();
    void sendHalt();
    void stopRecording();
    void say(const QString& text);
    qint64 now() const;

    int mTabIndex;
    LineTabHooks mHooks;
    LineTraffic mTraffic;
    LineTrafficModel* mModel = nullptr;
    LineRecorder mRecorder;
    CommandHistory mHistory;
    bool mShown = false;
    bool mStreamStarted = false;
    QTimer mRefreshTimer;
};
