#include "dataloggertab.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVarLengthArray>
#include <algorithm>
#include <memory>
#include <new>

#include "../link/clock.h"
#include "../link/identitywatch.h"
#include "../link/linkservice.h"
#include "../link/modeswitch.h"
#include "../ui/glyphcelldelegate.h"
#include "../ui/layoutkit.h"
#include "../ui/pacedlabel.h"
#include "../ui/prompter.h"
#include "../ui/steadybarstreeview.h"
#include "datalogfields.h"
#include "datalogmodel.h"
#include "tabfield.h"
#include "tableexport.h"

using DataLogFields::Column;
using namespace layout;

namespace {

// A QTreeView lays out every row on each insertion, which takes milliseconds once
// the log holds a million rows. New rows are therefore announced in batches, paced
// so that laying them out takes about a twentieth of the time at most.
constexpr qint64 kLayoutShare = 19;
constexpr int kLongestPublishDelay = 3000;
// Even a short table takes its new rows at most 5 times a second. Each batch repaints
// the whole visible table, which is most of the cost of logging. At the line's rate a
// batch is some 33 rows, more than the table shows at once and faster than anyone
// reads; at the module's usual rates a row waits a fifth of a second at most.
constexpr int kShortestPublishDelay = 200;

// Runs an action whenever a widget is shown.
class ShowWatcher : public QObject {
public:
    ShowWatcher(QWidget* widget, std::function<void()> action) : QObject(widget), mAction(std::move(action))
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show) mAction();
        return false;
    }

private:
    std::function<void()> mAction;
};

void scrollToLastRow(QTreeView* view)
{
    const QAbstractItemModel* model = view->model();
    if (model->rowCount() > 0)
        view->scrollTo(model->index(model->rowCount() - 1, 0), QAbstractItemView::PositionAtTop);
}
}  // namespace

DataLoggerTab::DataLoggerTab(QWidget* page, const TabServices& services, Hooks hooks, QObject* parent)
    : QObject(parent), mServices(services), mLink(*services.link), mHooks(std::move(hooks)),
      mDataLogSwitch(std::make_unique<ModeSwitch>())
{
    createControls(page);
    mPacedDataLogHeading = new PacedLabel(StaticDataLogHeading);
    connect(ListDataLog->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { ListDataLog_HeaderPressed(column); });
    connect(ListData->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { ListData_HeaderPressed(column); });
    connect(ListData, &QTreeWidget::itemSelectionChanged, this, &DataLoggerTab::ListData_Change);
    connect(PushDataLogExport, &QPushButton::clicked, this, [this] { PushDataLogExport_Action(); });
    connect(PushDataLogGo, &QPushButton::clicked, this, [this] { PushDataLogGo_Action(); });
    connect(PushDataLogClear, &QPushButton::clicked, this, [this] { PushDataLogClear_Action(); });
}

DataLoggerTab::~DataLoggerTab() = default;

void DataLoggerTab::createControls(QWidget* tab)
{
    // The data logger sets the model and so the columns (ListData_Open).
    const QWidget* content = mServices.content;
    ListDataLog = make<SteadyBarsTreeView>(content, tab, "ListDataLog", {159, 150, 720, 420});
    ListDataLog->setRootIsDecorated(false);
    ListDataLog->setItemsExpandable(false);
    ListDataLog->setUniformRowHeights(true);
    ListDataLog->setSelectionMode(QAbstractItemView::SingleSelection);
    ListDataLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ListDataLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ListDataLog->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Every new batch of rows repaints all the visible cells; shaping each cell's text
    // anew was most of the cost of logging.
    ListDataLog->setItemDelegate(new GlyphCellDelegate(ListDataLog));
    ListDataLog->header()->setSectionResizeMode(QHeaderView::Fixed);
    ListDataLog->header()->setSectionsClickable(true);  // heading clicks reach the logger
    ListData = make<QTreeWidget>(content, tab, "ListData", {31, 150, 120, 420});
    ListData->setColumnCount(1);
    ListData->setRootIsDecorated(false);
    ListData->setSelectionMode(QAbstractItemView::MultiSelection);
    ListData->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListData->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListData->setAttribute(Qt::WA_MacShowFocusRect, false);
    ListData->header()->setSectionsClickable(true);
    PushDataLogExport = make<QPushButton>(content, tab, "PushDataLogExport", {811, 582, 69, 20}, "Export");
    PushDataLogGo = make<QPushButton>(content, tab, "PushDataLogGo", {721, 582, 69, 20}, "Go");
    StaticHeading = label(content, tab, "StaticHeading", "Heading", {159, 582, 55, 20});
    StaticDataLogHeading = readingLabel(content, tab, "StaticDataLogHeading", "000.00", {214, 582, 50, 20}, Qt::AlignRight);
    PushDataLogClear = make<QPushButton>(content, tab, "PushDataLogClear", {631, 582, 69, 20}, "Clear");
    CheckDataLogAutoScroll = make<QCheckBox>(content, tab, "CheckDataLogAutoScroll", {517, 582, 100, 20}, "Auto Scroll");
    StaticText8 = label(content, tab, "StaticText8", "* Ticks is 1/60th of a second", {159, 133, 300, 20});
    StaticText8->setFont(systemFont(10));
    // Right of the ticks' footnote, over the table.
    StaticDataLogModule = label(content, tab, "StaticDataLogModule", "", {310, 133, 569, 17}, Qt::AlignRight);
}

// ---------------------------------------------------------------- the link's replies

void DataLoggerTab::setModuleControlsEnabled(bool enabled)
{
    QWidget* const controls[] = {ListData, ListDataLog, StaticHeading, StaticDataLogHeading,
                                       CheckDataLogAutoScroll, PushDataLogClear, PushDataLogGo, PushDataLogExport};
    // The logged rows are the user's, not the module's: while there are any, a lost
    // module must not lock them in, so they stay readable and can be exported.
    const bool rowsKept = mDataLogModel && mDataLogModel->storedRowCount() > 0;
    for (QWidget* control : controls)
        control->setEnabled(
            enabled || (rowsKept && (control == ListDataLog || control == PushDataLogExport)));
}

void DataLoggerTab::linkChanged()
{
    PushDataLogGo->setText(QStringLiteral("Go"));
    // A new line: switches of the old one no longer say what the module does.
    mDataLogSwitch->leave();
}

void DataLoggerTab::leave()
{
    // As its Stop button does: rows must not keep coming in behind a "Go".
    if (mLink.mDataLogging) {
        PushDataLogGo_Action();
    } else {
        PushDataLogGo->setText(QStringLiteral("Go"));
        ListData->setEnabled(mLink.mConnected);
    }
    mDataLogSwitch->leave();
}

void DataLoggerTab::takeDisplayPreferences(const prefs::DisplaySettings& display)
{
    // Set from here, the box and the list raise their handlers as a user change does.
    if (display.autoScroll) CheckDataLogAutoScroll->setChecked(*display.autoScroll);
    if (display.dataRows) {
        for (int r = 0; r < display.dataRows->size(); ++r)
            ListData->topLevelItem(r)->setSelected(display.dataRows->at(r));
    }
}

QList<int> DataLoggerTab::selectedWords() const
{
    QList<int> rows;
    for (int r = 0; r < ListData->topLevelItemCount(); ++r)
        if (ListData->topLevelItem(r)->isSelected()) rows.append(r);
    return rows;
}

int DataLoggerTab::wordCount() const
{
    return ListData->topLevelItemCount();
}

bool DataLoggerTab::autoScroll() const
{
    return CheckDataLogAutoScroll->isChecked();
}

// ---------------------------------------------------------------- handlers

std::function<void()> DataLoggerTab::shown()
{
    return [this, logging = mLink.mDataLogging, now = mLink.mDataLoggingNow, caption = PushDataLogGo->text(),
            listEnabled = ListData->isEnabled()] {
        mLink.mDataLogging = logging;
        mLink.mDataLoggingNow = now;
        PushDataLogGo->setText(caption);
        ListData->setEnabled(listEnabled);
    };
}

void DataLoggerTab::stopForMemory()
{
    // Stopped as its Stop button stops it, through the same switch, so the halt is
    // counted and a start still waiting to leave cannot bring "Stop" back; without a
    // log line. The rows stored so far stay.
    if (mLink.mDataLogging) switchLogging(false, QString());
    mLink.mDataLoggingNow = false;
    ListData->setEnabled(mLink.mConnected);
    mLink.mInputStr.clear();
    if (mServices.prompter)
        mServices.prompter->message(QStringLiteral(
            "Dravik Studio can not add new data in the data log because of insufficient "
            "memory. Data logging is now stopped."));
}

void DataLoggerTab::ListData_Open()
{
    ListData->setColumnCount(1);
    ListData->setHeaderLabels({QStringLiteral("Output Word")});
    for (const char* word : {"Compass", "Magnetometer", "Temperature"})
        ListData->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromLatin1(word)}));
    ListData->setSelectionMode(QAbstractItemView::MultiSelection);
    ListData->setRootIsDecorated(false);
    ListData->setSortingEnabled(false);
    ListData->header()->setSortIndicatorShown(false);
    ListData->header()->setSectionsClickable(true);  // heading clicks reach the handler

    // The data log table itself.
    mDataLogModel = new DataLogModel(this);
    ListDataLog->setModel(mDataLogModel);
    ListDataLog->setUniformRowHeights(true);
    ListDataLog->setRootIsDecorated(false);
    ListDataLog->setItemsExpandable(false);
    ListDataLog->setSortingEnabled(false);
    ListDataLog->header()->setSortIndicatorShown(false);
    ListDataLog->header()->setSectionsClickable(true);
    // A hidden table is laid out only when shown; a scroll it owes is made then.
    auto scrollOwed = std::make_shared<bool>(false);
    connect(mDataLogModel, &QAbstractItemModel::rowsInserted, this, [this, scrollOwed] {
        if (!ListDataLog->isVisible()) {
            *scrollOwed = *scrollOwed || CheckDataLogAutoScroll->isChecked();
            mDataLogModel->setPublishDelay(kShortestPublishDelay);
            return;
        }
        QElapsedTimer cost;
        cost.start();
        ListDataLog->doItemsLayout();
        if (CheckDataLogAutoScroll->isChecked()) scrollToLastRow(ListDataLog);
        mDataLogModel->setPublishDelay(
            int(std::clamp<qint64>(cost.elapsed() * kLayoutShare, kShortestPublishDelay, kLongestPublishDelay)));
    });
    connect(mDataLogModel, &QAbstractItemModel::modelReset, this, [scrollOwed] { *scrollOwed = false; });
    new ShowWatcher(ListDataLog, [this, scrollOwed] {
        if (!*scrollOwed) return;
        *scrollOwed = false;
        scrollToLastRow(ListDataLog);
    });
}

void DataLoggerTab::ListData_Change()
{
    if (mLink.mReadConfiguration) return;
    UpdateDataLoggerListBox();
}

bool DataLoggerTab::ListData_HeaderPressed(int)
{
    return true;  // the list keeps its order
}

bool DataLoggerTab::ListDataLog_HeaderPressed(int)
{
    return true;  // the log keeps its order
}

void DataLoggerTab::UpdateDataLoggerListBox()
{
    auto selected = [this](int row) {
        const QTreeWidgetItem* item = ListData->topLevelItem(row);
        return item && item->isSelected();
    };
    const QList<Column> columns = DataLogFields::columnsFor(selected(0), selected(1), selected(2));
    // The columns are already these: the configuration read after "Connect" (a port
    // that came back, say) must not throw away the rows logged so far.
    if (columns == mDataLogModel->columns()) return;
    QStringList headings;
    for (Column c : columns) headings << DataLogFields::heading(c);
    mDataLogModel->setColumns(headings, columns);
    for (int c = 0; c < columns.size(); ++c) ListDataLog->setColumnWidth(c, 100);
}

void DataLoggerTab::moduleIs(const ModuleIdentity& now)
{
    mCurrentModule = now;
    showRowsModule();
}

void DataLoggerTab::showRowsModule()
{
    const bool rows = mDataLogModel->storedRowCount() > 0;
    setElidedText(StaticDataLogModule,
                  rows ? previousModuleNote(QStringLiteral("The rows"), mRowsModule, mCurrentModule) : QString());
}

bool DataLoggerTab::readyForThisModule()
{
    if (mDataLogModel->storedRowCount() == 0) {
        mRowsModule = mCurrentModule;
        return true;
    }
    if (previousModuleNote(QString(), mRowsModule, mCurrentModule).isEmpty()) return true;
    if (!mServices.prompter->question(
            QStringLiteral("The data log holds rows from the previous module (%1). Clear them and log this "
                           "module? (Export them first to keep them.)")
                .arg(mRowsModule.describe())))
        return false;
    mDataLogModel->clearRows();
    mServices.log(QStringLiteral("Cleared data log."));
    mRowsModule = mCurrentModule;
    showRowsModule();
    return true;
}

void DataLoggerTab::PushDataLogGo_Action()
{
    const bool on = !mLink.mDataLogging;
    if (on && !readyForThisModule()) return;
    switchLogging(on, on ? QStringLiteral("Started data logging.") : QStringLiteral("Stopped data logging."));
}

void DataLoggerTab::switchLogging(bool on, const QString& logLine)
{
    // Switched in the tab at once; the log line waits for the commands to leave, and a
    // switch given up on a held line puts back what the module is doing.
    std::function<void()> before = shown();
    PushDataLogGo->setText(on ? QStringLiteral("Stop") : QStringLiteral("Go"));
    mLink.mDataLogging = on;
    mLink.mDataLoggingNow = false;
    ListData->setEnabled(!on);
    const CommandFate fate = mDataLogSwitch->switched(std::move(before), shown(), [this, logLine] {
        if (!logLine.isEmpty()) mServices.log(logLine);
    });
    const bool singleCharacterHalt = mHooks.singleCharacterHalt();
    if (on) {
        mLink.SendHalt(!singleCharacterHalt);
        mLink.SendData(QByteArray(), true);
        mLink.SendData(QByteArrayLiteral("ec=e"), true, fate);
    } else {
        mLink.SendHalt(!singleCharacterHalt, fate);
    }
}

void DataLoggerTab::UpdateDataLog(QByteArrayView sentence)
{
    try {
        const QByteArrayView cut = DataLogFields::cut(sentence);
        const DataLogFields::Mode mode{mHooks.varoMode(), mLink.m3AxisModule, mLink.module20()};
        std::array<char, 24> tickBuffer;
        QVarLengthArray<QByteArrayView, 8> cells;
        for (Column c : mDataLogModel->columns()) {
            cells.append(c == Column::Ticks ? DataLogFields::tickStamp(mLink.lineTicks(), tickBuffer)
                                            : DataLogFields::cell(cut, c, mode));
        }
        if (!mDataLogModel->appendRow(std::span<const QByteArrayView>(cells.data(), size_t(cells.size())))) {
            stopForMemory();
            return;
        }
        mPacedDataLogHeading->setText(QString::fromLatin1(DataLogFields::headingText(cut)));
        // Auto-scroll follows when the new rows are shown (see ListData_Open).
    } catch (const std::bad_alloc&) {
        stopForMemory();
    }
}

void DataLoggerTab::PushDataLogClear_Action()
{
    if (!mServices.prompter->question(QStringLiteral("The data log will be cleared. Do you want to proceed?")))
        return;
    mDataLogModel->clearRows();
    mServices.log(QStringLiteral("Cleared data log."));
    mRowsModule = {};
    showRowsModule();
}

void DataLoggerTab::PushDataLogExport_Action()
{
    DataLogModel* model = mDataLogModel;
    exportList(mServices.content->window(), mServices.prompter, QStringLiteral("ZunoStudioLog"), [model] {
        model->publish();  // the file holds what the table shows
        ExportedList list;
        list.headings = model->headings();
        list.rows = model->storedRowCount();
        const int columns = int(model->columns().size());
        list.appendRow = [model, columns](qsizetype row, QByteArray& line) {
            for (int c = 0; c < columns; ++c) {
                // Received bytes are single-byte characters, as the table shows them.
                tabfield::appendLatin1(line, model->cell(row, c));
                line += '\t';
            }
        };
        const quint64 generation = model->generation();
        list.stillThere = [model, generation] { return model->generation() == generation; };
        return list;
    });
}
