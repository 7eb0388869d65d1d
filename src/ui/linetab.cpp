#include "linetab.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>

#include "link/linetap.h"
#include "linetrafficmodel.h"
#include "prompter.h"

namespace {
// New rows reach the table at most this often while the tab is shown.
constexpr int kRefreshMs = 100;

template <typename T, typename... Args>
T* make(QWidget* page, const char* name, QRect rect, Args&&... args)
{
    auto* control = new T(std::forward<Args>(args)..., page);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(rect);
    return control;
}

bool printable(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    return true;
}
}  // namespace

LineTab::LineTab(QWidget* page, int tabIndex, LineTap* tap, LineTabHooks hooks, QObject* parent)
    : QObject(parent), mTabIndex(tabIndex), mHooks(std::move(hooks))
{
    mModel = new LineTrafficModel(mTraffic, this);
    createControls(page);
    mRefreshTimer.setSingleShot(true);
    mRefreshTimer.setInterval(kRefreshMs);
    connect(&mRefreshTimer, &QTimer::timeout, this, &LineTab::refresh);
    if (tap) {
        connect(tap, &LineTap::sent, this, &LineTab::lineSent);
        connect(tap, &LineTap::received, this, &LineTab::lineReceived);
    }
    connect(&mRecorder, &LineRecorder::failed, this, [this](const QString& why) {
        const QString path = mRecorder.path();
        PushLineRecord->setText(QStringLiteral("Record…"));
        say(QStringLiteral("Recording stopped: %1 could not be written (%2).").arg(path, why));
        if (mHooks.prompter)
            mHooks.prompter->message(QStringLiteral("The recording to %1 has stopped: %2").arg(path, why));
    });
}

LineTab::~LineTab() = default;

void LineTab::createControls(QWidget* page)
{
    // Places in the tab's container, below the tab bar.
    CheckLinePause = make<QCheckBox>(page, "CheckLinePause", {17, 38, 80, 22}, QStringLiteral("Pause"));
    CheckLineHex = make<QCheckBox>(page, "CheckLineHex", {100, 38, 70, 22}, QStringLiteral("Hex"));
    make<QLabel>(page, "StaticLineFilter", {180, 38, 40, 22}, QStringLiteral("Filter"));
    EditLineFilter = make<QLineEdit>(page, "EditLineFilter", {222, 38, 230, 22});
    EditLineFilter->setPlaceholderText(QStringLiteral("rows containing…"));
    EditLineFilter->setClearButtonEnabled(true);
    StaticLineKept = make<QLabel>(page, "StaticLineKept", {462, 38, 398, 22});
    StaticLineKept->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    ListLineTraffic = make<QTreeView>(page, "ListLineTraffic", {17, 66, 843, 388});
    ListLineTraffic->setModel(mModel);
    ListLineTraffic->setRootIsDecorated(false);
    ListLineTraffic->setItemsExpandable(false);
    ListLineTraffic->setUniformRowHeights(true);
    ListLineTraffic->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListLineTraffic->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ListLineTraffic->header()->setStretchLastSection(false);
    ListLineTraffic->header()->setSectionResizeMode(QHeaderView::Interactive);
    const int widths[] = {100, 60, 80, 510, 70};
    for (int c = 0; c < LineTrafficModel::ColumnCount; ++c) ListLineTraffic->setColumnWidth(c, widths[c]);

    make<QLabel>(page, "StaticLineCommand", {17, 464, 70, 24}, QStringLiteral("Command"));
    EditLineCommand = make<QLineEdit>(page, "EditLineCommand", {90, 464, 430, 24});
    EditLineCommand->setPlaceholderText(QStringLiteral("a command for the module, e.g. id?"));
    EditLineCommand->installEventFilter(this);
    PushLineSend = make<QPushButton>(page, "PushLineSend", {530, 464, 90, 24}, QStringLiteral("Send"));
    PushLineRecord = make<QPushButton>(page, "PushLineRecord", {740, 464, 120, 24}, QStringLiteral("Record…"));
    StaticLineStatus = make<QLabel>(page, "StaticLineStatus", {17, 494, 843, 22});

    connect(PushLineSend, &QPushButton::clicked, this, &LineTab::PushLineSend_Action);
    connect(EditLineCommand, &QLineEdit::returnPressed, this, &LineTab::PushLineSend_Action);
    connect(PushLineRecord, &QPushButton::clicked, this, &LineTab::PushLineRecord_Action);
    connect(CheckLinePause, &QCheckBox::toggled, this, &LineTab::CheckLinePause_Action);
    connect(CheckLineHex, &QCheckBox::toggled, this, [this](bool hex) { mModel->setHex(hex); });
    connect(EditLineFilter, &QLineEdit::textChanged, this, [this](const QString& text) {
        mModel->setFilter(text);
        showKept();
    });
    showKept();
}

qint64 LineTab::now() const { return mHooks.nowMs ? mHooks.nowMs() : QDateTime::currentMSecsSinceEpoch(); }

void LineTab::lineSent(const QByteArray& bytes)
{
    const qint64 from = mTraffic.end();
    mTraffic.addSent(bytes, now());
    recordRowsFrom(from);
    scheduleRefresh();
}

void LineTab::lineReceived(const QByteArray& bytes)
{
    const qint64 from = mTraffic.end();
    mTraffic.addReceived(bytes, now());
    recordRowsFrom(from);
    scheduleRefresh();
}

void LineTab::recordRowsFrom(qint64 number)
{
    if (!mRecorder.recording()) return;
    for (qint64 n = qMax(number, mTraffic.first()); n < mTraffic.end(); ++n) {
        const LineTraffic::Row row = mTraffic.row(n);
        mRecorder.add(row.direction, row.bytes, row.timeMs);
    }
}

void LineTab::scheduleRefresh()
{
    // Hidden, the tab only keeps the rows.
    if (mShown && !mRefreshTimer.isActive()) mRefreshTimer.start();
}

void LineTab::refresh()
{
    const qint64 from = mTraffic.end();
    mTraffic.closeIncompleteLine(now());
    recordRowsFrom(from);
    if (!CheckLinePause->isChecked()) {
        QScrollBar* bar = ListLineTraffic->verticalScrollBar();
        const bool following = bar->value() >= bar->maximum();
        mModel->sync();
        if (following) ListLineTraffic->scrollToBottom();
    }
    showKept();
    // A line still incomplete is shown once it has waited long enough.
    if (mTraffic.hasIncompleteLine()) scheduleRefresh();
}

void LineTab::showKept()
{
    QStringList parts;
    if (CheckLinePause->isChecked() && mTraffic.end() > mModel->syncedTo())
        parts << QStringLiteral("Paused: %L1 new rows kept.").arg(mTraffic.end() - mModel->syncedTo());
    if (mTraffic.first() > 0)
        parts << QStringLiteral("%L1 older rows dropped: the newest %L2 are kept.")
                     .arg(mTraffic.first())
                     .arg(mTraffic.capacity());
    StaticLineKept->setText(parts.join(QLatin1Char(' ')));
}

void LineTab::CheckLinePause_Action()
{
    if (!CheckLinePause->isChecked() && mShown) refresh();
    showKept();
}

void LineTab::tabEntered(int index)
{
    if (index != mTabIndex) return;
    mShown = true;
    refresh();
    ListLineTraffic->scrollToBottom();
}

void LineTab::tabLeft(int index)
{
    if (index != mTabIndex) return;
    mShown = false;
    mRefreshTimer.stop();
    // As leaving the Test tab ends test mode: a module left streaming would swallow
    // what the next tab sends.
    if (mStreamStarted) {
        sendHalt();
        say(QStringLiteral("The stream started here was halted on leaving the tab."));
    }
}

void LineTab::linkChanged(bool up)
{
    if (!up) mStreamStarted = false;
}

void LineTab::sendHalt()
{
    mStreamStarted = false;
    if (mHooks.send) mHooks.send("h", !(mHooks.singleCharacterHalt && mHooks.singleCharacterHalt()));
}

void LineTab::PushLineSend_Action()
{
    const QString text = EditLineCommand->text();
    const QString mode = mHooks.runningMode ? mHooks.runningMode() : QString();
    if (!mode.isEmpty()) {
        say(QStringLiteral("Not sent: %1 is running and owns the line. Stop it first.").arg(mode));
        return;
    }
    if (!(mHooks.portOpen && mHooks.portOpen())) {
        say(QStringLiteral("Not sent: no port is open."));
        return;
    }
    if (!printable(text)) {
        say(QStringLiteral("Not sent: a command is printable ASCII text."));
        return;
    }
    const QByteArray command = text.toLatin1();
    mHistory.add(text);
    EditLineCommand->clear();
    if (command == "h") {
        sendHalt();
    } else {
        if (mHooks.send) mHooks.send(command, true);
        if (command.trimmed() == "go") mStreamStarted = true;
    }
    say(mStreamStarted ? QStringLiteral("Sent \"%1\". The module streams: leaving the tab halts it.").arg(text)
                       : QStringLiteral("Sent \"%1\".").arg(text));
}

void LineTab::PushLineRecord_Action()
{
    if (mRecorder.recording()) {
        stopRecording();
        return;
    }
    if (!mHooks.prompter) return;
    const QString path = mHooks.prompter->saveFileName(QStringLiteral("ZunoStudioSession"));
    if (path.isEmpty()) return;
    const qint64 start = now();
    const QString why = mRecorder.start(path, start, QDateTime::fromMSecsSinceEpoch(start));
    if (!why.isEmpty()) {
        mHooks.prompter->message(QStringLiteral("Can not record to %1: %2").arg(path, why));
        return;
    }
    PushLineRecord->setText(QStringLiteral("Stop"));
    say(QStringLiteral("Recording to %1.").arg(path));
}

void LineTab::stopRecording()
{
    // The line the module is in the middle of belongs to the recording too.
    const qint64 from = mTraffic.end();
    mTraffic.closeIncompleteLine(now(), true);
    recordRowsFrom(from);
    const QString path = mRecorder.path();
    const QString why = mRecorder.stop();
    PushLineRecord->setText(QStringLiteral("Record…"));
    if (!why.isEmpty()) {
        say(QStringLiteral("Recording to %1 failed at the end: %2").arg(path, why));
        if (mHooks.prompter) mHooks.prompter->message(QStringLiteral("The recording to %1 is incomplete: %2").arg(path, why));
        return;
    }
    say(QStringLiteral("Recording saved to %1.").arg(path));
    scheduleRefresh();
}

void LineTab::say(const QString& text) { StaticLineStatus->setText(text); }

bool LineTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditLineCommand && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up) {
            EditLineCommand->setText(mHistory.older(EditLineCommand->text()));
            return true;
        }
        if (key == Qt::Key_Down) {
            EditLineCommand->setText(mHistory.newer(EditLineCommand->text()));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
