// New rows in a tree view with both scroll bars shown repaint the vertical bar, whose
// slider they change, but not the horizontal one, which they leave as it was.
#include <QtTest>

#include <QHeaderView>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStandardItemModel>

#include "ui/steadybarstreeview.h"

namespace {
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};
}  // namespace

class TestSteadyBarsTreeView : public QObject {
    Q_OBJECT
private slots:
    void newRowsLeaveTheHorizontalBar();
    void looksAsAPlainTreeView();
};

namespace {
void appendRows(QStandardItemModel& model, int count)
{
    for (int r = 0; r < count; ++r) {
        QList<QStandardItem*> row;
        for (int c = 0; c < model.columnCount(); ++c) row << new QStandardItem(QString::number(r * 10 + c));
        model.appendRow(row);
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
}  // namespace

void TestSteadyBarsTreeView::newRowsLeaveTheHorizontalBar()
{
    QStandardItemModel model(0, 4);
    SteadyBarsTreeView view;
    view.setUniformRowHeights(true);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view.setModel(&model);
    view.resize(420, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    PaintCounter horizontal, vertical, rows;
    view.horizontalScrollBar()->installEventFilter(&horizontal);
    view.verticalScrollBar()->installEventFilter(&vertical);
    view.viewport()->installEventFilter(&rows);
    for (int batch = 0; batch < 4; ++batch) {
        for (int r = 0; r < 30; ++r) {
            QList<QStandardItem*> row;
            for (int c = 0; c < 4; ++c) row << new QStandardItem(QString::number(batch * 100 + r));
            model.appendRow(row);
        }
        view.doItemsLayout();
        view.scrollToBottom();
        const int painted = rows.paints;
        QTRY_VERIFY(rows.paints > painted);
    }
    QVERIFY(vertical.paints >= 4);
    QCOMPARE(horizontal.paints, 0);
}

// The bars and the header are drawn as a plain QTreeView's, the vertical bar through its
// remembered groove.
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

QTEST_MAIN(TestSteadyBarsTreeView)
#include "test_steadybarstreeview.moc"
