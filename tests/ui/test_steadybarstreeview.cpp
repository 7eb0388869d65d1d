// New rows in a tree view with both scroll bars shown repaint the vertical bar, whose
// slider they change, but not the horizontal one, which they leave as it was.
#include <QtTest>

#include <QHeaderView>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <functional>

#include "paintcounter.h"
#include "ui/steadybarstreeview.h"

class TestSteadyBarsTreeView : public QObject {
    Q_OBJECT
private slots:
    void newRowsLeaveTheHorizontalBar();
    void newRowsLeaveTheHeader();
    void headerShowsWhatChanges();
    void looksAsAPlainTreeView();
    void scrollingFetchesMoreAtTheEnd();
    void itemUnderAStillPointerFollowsTheScroll();
};

namespace {
// Headings changed by a reset alone, as the data log changes its columns.
class HeadingsModel : public QAbstractTableModel {
public:
    QStringList headings{"Time", "Heading", "Pitch", "Roll"};
    int rows = 0;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(headings.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(index.row() * 10 + index.column()) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        return orientation == Qt::Horizontal && role == Qt::DisplayRole ? QVariant(headings.value(section)) : QVariant();
    }
    void resetTo(const QStringList& newHeadings)
    {
        beginResetModel();
        headings = newHeadings;
        rows = 0;
        endResetModel();
    }
};

// Rows handed out fifty at a time, as a model with more than it shows at once does.
class FetchingModel : public QAbstractListModel {
public:
    int rows = 50;
    static constexpr int kAll = 500;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(index.row()) : QVariant();
    }
    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && rows < kAll; }
    void fetchMore(const QModelIndex& parent) override
    {
        if (!canFetchMore(parent)) return;
        beginInsertRows({}, rows, rows + 49);
        rows += 50;
        endInsertRows();
    }
};

void appendRows(QStandardItemModel& model, int count)
{
    for (int r = 0; r < count; ++r) {
        QList<QStandardItem*> row;
        for (int c = 0; c < model.columnCount(); ++c) row << new QStandardItem(QString::number(r * 10 + c));
        model.appendRow(row);
    }
}

// Rows appended in batches, each laid out and scrolled to as the data log does.
void streamRows(QTreeView& view, QStandardItemModel& model, PaintCounter& rows, int batches)
{
    for (int batch = 0; batch < batches; ++batch) {
        appendRows(model, 30);
        view.doItemsLayout();
        view.scrollToBottom();
        const int painted = rows.paints;
        QTRY_VERIFY(rows.paints > painted);
    }
}

void showTable(QTreeView& view, QStandardItemModel& model)
{
    model.setHorizontalHeaderLabels({"Time", "Heading", "Pitch", "Roll"});
    view.setUniformRowHeights(true);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view.setModel(&model);
    view.resize(420, 300);
    view.show();
}

// A shown table with four columns whose rows' paints are counted, for streaming into.
struct StreamedTable {
    StreamedTable()
    {
        showTable(view, model);
        view.viewport()->installEventFilter(&rows);
    }
    void stream(int batches) { streamRows(view, model, rows, batches); }

    QStandardItemModel model{0, 4};
    SteadyBarsTreeView view;
    PaintCounter rows;
};
}  // namespace

void TestSteadyBarsTreeView::newRowsLeaveTheHorizontalBar()
{
    StreamedTable table;
    QVERIFY(QTest::qWaitForWindowExposed(&table.view));
    PaintCounter horizontal, vertical;
    table.view.horizontalScrollBar()->installEventFilter(&horizontal);
    table.view.verticalScrollBar()->installEventFilter(&vertical);
    table.stream(4);
    QVERIFY(vertical.paints >= 4);
    QCOMPARE(horizontal.paints, 0);
}

void TestSteadyBarsTreeView::newRowsLeaveTheHeader()
{
    StreamedTable table;
    QVERIFY(QTest::qWaitForWindowExposed(&table.view));
    PaintCounter header;
    table.view.header()->viewport()->installEventFilter(&header);
    table.stream(4);
    QCOMPARE(header.paints, 0);
}

// Whatever changes the header's sections still shows, and clicks on it still arrive.
void TestSteadyBarsTreeView::headerShowsWhatChanges()
{
    StreamedTable table;
    QStandardItemModel& model = table.model;
    SteadyBarsTreeView& view = table.view;
    PaintCounter& rows = table.rows;
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    PaintCounter header;
    view.header()->viewport()->installEventFilter(&header);
    const std::function<void()> changes[] = {
        [&] { model.setHorizontalHeaderLabels({"A", "B", "C", "D"}); },
        [&] { view.setColumnWidth(1, 60); },
        [&] { model.insertColumn(4); },
        [&] { model.removeColumn(4); },
        [&] {  // a reset to other headings, as many as before
            QStandardItemModel other(0, 4);
            other.setHorizontalHeaderLabels({"E", "F", "G", "H"});
            view.setModel(&other);
            view.setModel(&model);
        },
        [&] {
            model.clear();
            model.setColumnCount(4);
        },
    };
    for (const auto& change : changes) {
        streamRows(view, model, rows, 1);
        const int painted = header.paints;
        change();
        view.doItemsLayout();
        QTRY_VERIFY(header.paints > painted);
    }
    // The last section still stretches to a new width.
    for (int width : {520, 640}) {
        view.resize(width, 300);
        streamRows(view, model, rows, 1);
        QTRY_COMPARE(view.header()->length(), view.viewport()->width());
    }
    HeadingsModel headings;
    view.setModel(&headings);
    for (const QStringList& labels : {QStringList{"E", "F", "G", "H"}, QStringList{"I", "J", "K", "L"}}) {
        QTest::qWait(50);
        const int painted = header.paints;
        headings.resetTo(labels);
        QTRY_VERIFY(header.paints > painted);
    }
    view.setModel(&model);
    streamRows(view, model, rows, 1);
    view.header()->setSectionsClickable(true);  // as the data log's
    QSignalSpy clicked(view.header(), &QHeaderView::sectionClicked);
    const QRect second(view.header()->sectionViewportPosition(1), 0, view.header()->sectionSize(1),
                       view.header()->height());
    QTest::mouseClick(view.header()->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toInt(), 1);
}

// The header is set up and the bars and header drawn as a plain QTreeView's.
void TestSteadyBarsTreeView::looksAsAPlainTreeView()
{
    QStandardItemModel steadyModel(0, 4), plainModel(0, 4);
    SteadyBarsTreeView steady;
    QTreeView plain;
    QVERIFY(dynamic_cast<QProxyStyle*>(steady.verticalScrollBar()->style()));
    showTable(steady, steadyModel);
    showTable(plain, plainModel);
    QVERIFY(QTest::qWaitForWindowExposed(&steady));
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    QHeaderView* const headers[] = {steady.header(), plain.header()};
    QCOMPARE(headers[0]->sectionsMovable(), headers[1]->sectionsMovable());
    QCOMPARE(headers[0]->stretchLastSection(), headers[1]->stretchLastSection());
    QCOMPARE(headers[0]->defaultAlignment(), headers[1]->defaultAlignment());
    QCOMPARE(headers[0]->isFirstSectionMovable(), headers[1]->isFirstSectionMovable());
    QCOMPARE(headers[0]->sectionsClickable(), headers[1]->sectionsClickable());
    for (int rows : {0, 5, 60, 400}) {
        appendRows(steadyModel, rows);
        appendRows(plainModel, rows);
        for (QTreeView* view : {static_cast<QTreeView*>(&steady), &plain}) {
            view->doItemsLayout();
            view->scrollToBottom();
        }
        QCOMPARE(steady.grab().toImage(), plain.grab().toImage());
    }
    steady.setEnabled(false);
    plain.setEnabled(false);
    QCOMPARE(steady.grab().toImage(), plain.grab().toImage());
}

void TestSteadyBarsTreeView::scrollingFetchesMoreAtTheEnd()
{
    // The pointer nowhere near: scrolled to the end, the view asks for more rows, as a
    // plain one does.
    QCursor::setPos(0, 0);
    FetchingModel model;
    SteadyBarsTreeView view;
    view.setModel(&model);
    view.setGeometry(300, 300, 200, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(!view.viewport()->underMouse());
    QCoreApplication::processEvents();
    const int before = model.rows;
    QScrollBar* bar = view.verticalScrollBar();
    bar->setValue(bar->maximum());
    QCOMPARE(model.rows, before + 50);
}

void TestSteadyBarsTreeView::itemUnderAStillPointerFollowsTheScroll()
{
    // The pointer over the rows: scrolled under it, the view tells of the row now
    // under it, as a plain one does.
    QStandardItemModel model(0, 1);
    appendRows(model, 200);
    SteadyBarsTreeView view;
    view.setMouseTracking(true);
    view.setModel(&model);
    view.resize(200, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QPoint point(20, 30);
    QTest::mouseMove(view.viewport(), point);
    QTRY_VERIFY(view.viewport()->underMouse());
    QSignalSpy entered(&view, &QAbstractItemView::entered);
    view.verticalScrollBar()->setValue(50);
    QCOMPARE(entered.size(), 1);
    QCOMPARE(entered.at(0).at(0).value<QModelIndex>(), view.indexAt(point));
    QVERIFY(view.indexAt(point).row() >= 50);
}

QTEST_MAIN(TestSteadyBarsTreeView)
#include "test_steadybarstreeview.moc"
