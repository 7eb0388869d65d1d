// New rows in a tree view with both scroll bars shown repaint the vertical bar, whose
// slider they change, but not the horizontal one, which they leave as it was.
#include <QtTest>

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
};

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

QTEST_MAIN(TestSteadyBarsTreeView)
#include "test_steadybarstreeview.moc"
