#include "systemlogtab.h"

#include <QDateTime>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <memory>

#include "../link/clock.h"
#include "../ui/layoutkit.h"
#include "tabfield.h"
#include "tableexport.h"

using namespace layout;

namespace {
void widenEventColumnFor(QTreeWidget* list, const QString& text)
{
    // The cell's margins on both sides of the text.
    constexpr int kMargins = 12;
    const int needed = list->fontMetrics().horizontalAdvance(text) + kMargins;
    if (needed > list->columnWidth(1)) list->setColumnWidth(1, needed);
}
}  // namespace

SystemLogTab::SystemLogTab(QWidget* tab, const TabServices& services, QObject* parent)
    : QObject(parent), mServices(services)
{
    // Rows keep the order they were added in until the user clicks a heading; from
    // then on the list sorts as the toolkit's lists do.
    const QWidget* content = mServices.content;
    ListSystemLog = make<QTreeWidget>(content, tab, "ListSystemLog", {36, 125, 843, 445});
    ListSystemLog->setColumnCount(2);
    ListSystemLog->setRootIsDecorated(false);
    ListSystemLog->setUniformRowHeights(true);
    ListSystemLog->setSelectionMode(QAbstractItemView::SingleSelection);
    // Sideways for lines wider than the list.
    ListSystemLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ListSystemLog->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    ListSystemLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ListSystemLog->header()->setSectionsClickable(true);
    connect(ListSystemLog->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (ListSystemLog->isSortingEnabled()) return;  // the view sorts by itself now
        ListSystemLog->header()->setSortIndicator(column, Qt::AscendingOrder);
        ListSystemLog->setSortingEnabled(true);
    });
    PushSystemLogExport = make<QPushButton>(content, tab, "PushSystemLogExport", {811, 582, 69, 20}, "Export");
    connect(PushSystemLogExport, &QPushButton::clicked, this, [this] { PushSystemLogExport_Action(); });
}

void SystemLogTab::NewSystemLogEvent(const QString& text)
{
    // Appended as it is: no scrolling to it, no selection, no trimming.
    auto* row = new QTreeWidgetItem;
    row->setText(0, TimeStamp());
    row->setText(1, text);
    // A long line is cut with "..." at the column's edge: the whole text is the row's
    // tooltip, and the column widens to it, so the list scrolls sideways to read it.
    row->setToolTip(1, text);
    ListSystemLog->addTopLevelItem(row);
    widenEventColumnFor(ListSystemLog, text);
}

QString SystemLogTab::TimeStamp() const
{
    const QDateTime now = mServices.clock ? mServices.clock->now() : QDateTime::currentDateTime();
    return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void SystemLogTab::ListSystemLog_Open()
{
    ListSystemLog->setHeaderLabels({QStringLiteral("Time Stamp"), QStringLiteral("Event")});
    ListSystemLog->setColumnWidth(0, 160);
    ListSystemLog->setColumnWidth(1, 630);
    // A heading click sorts, as lists do. Until the user clicks one the rows stay in
    // the order they were logged: Qt would otherwise sort newest first from the start.
    ListSystemLog->setSortingEnabled(true);
    ListSystemLog->header()->setSortIndicator(-1, Qt::AscendingOrder);
}

void SystemLogTab::PushSystemLogExport_Action()
{
    QTreeWidget* log = ListSystemLog;
    exportList(mServices.content->window(), mServices.prompter, QStringLiteral("ZunoStudioSystemLog"), [log] {
        ExportedList list;
        const int columns = log->columnCount();
        for (int c = 0; c < columns; ++c) list.headings << log->headerItem()->text(c);
        // The rows in the order shown now (a heading click may have sorted them);
        // entries logged while the export runs do not shift this order.
        auto items = std::make_shared<QList<QTreeWidgetItem*>>();
        items->reserve(log->topLevelItemCount());
        for (int i = 0; i < log->topLevelItemCount(); ++i) items->append(log->topLevelItem(i));
        list.rows = items->size();
        list.appendRow = [items, columns](qsizetype row, QByteArray& line) {
            const QTreeWidgetItem* item = items->at(row);
            // A logged text may hold a tab or a line break (a device path, a reply).
            for (int c = 0; c < columns; ++c) {
                tabfield::append(line, item->text(c));
                line += '\t';
            }
        };
        return list;
    });
}
