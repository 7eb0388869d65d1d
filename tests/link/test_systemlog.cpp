// The system log: time stamps from the window's clock, rows in the order logged.
#include <QHeaderView>
#include <QScrollBar>
#include <QtTest>

#include "windowfixture.h"

class TestSystemLog : public QObject {
    Q_OBJECT
private slots:
    void timeStamp_data();
    void timeStamp();
    void listHeadings();
    void rowsKeepOrderAndText();
    void headingClickSorts();
    void longLinesCanBeRead();
};

void TestSystemLog::timeStamp_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("stamp");
    QTest::newRow("morning, padded") << QDateTime(QDate(2024, 3, 7), QTime(9, 5, 2)) << "2024-03-07 09:05:02";
    QTest::newRow("afternoon, 24-hour") << QDateTime(QDate(2031, 12, 31), QTime(23, 59, 59)) << "2031-12-31 23:59:59";
    QTest::newRow("midnight") << QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0)) << "2000-01-01 00:00:00";
    QTest::newRow("milliseconds dropped") << QDateTime(QDate(1999, 10, 9), QTime(12, 0, 7, 999)) << "1999-10-09 12:00:07";
}

void TestSystemLog::timeStamp()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, stamp);
    WindowFixture f;
    WdwMain& w = f.open();
    f.clock.fixNow(now);
    QCOMPARE(w.systemLogTab()->TimeStamp(), stamp);
    QCOMPARE(w.systemLogTab()->TimeStamp().size(), 19);
    // A fresh reading on every call.
    f.clock.fixNow(now.addSecs(61));
    QCOMPARE(w.systemLogTab()->TimeStamp(), now.addSecs(61).toString("yyyy-MM-dd HH:mm:ss"));
}

void TestSystemLog::listHeadings()
{
    WindowFixture f;
    WdwMain& w = f.open();
    QCOMPARE(w.systemLogTab()->ListSystemLog->columnCount(), 2);
    QCOMPARE(w.systemLogTab()->ListSystemLog->headerItem()->text(0), QString("Time Stamp"));
    QCOMPARE(w.systemLogTab()->ListSystemLog->headerItem()->text(1), QString("Event"));
    QCOMPARE(w.systemLogTab()->ListSystemLog->columnWidth(0), 160);
    QCOMPARE(w.systemLogTab()->ListSystemLog->columnWidth(1), 630);
}

void TestSystemLog::rowsKeepOrderAndText()
{
    WindowFixture f;
    f.clock.fixNow(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 2)));
    WdwMain& w = f.open();
    const int before = w.systemLogTab()->ListSystemLog->topLevelItemCount();
    const QString longText(5000, QLatin1Char('x'));
    // Same second, different texts: they keep the order in which they came.
    const QStringList texts = {"Started test mode.", "", "  padded  ", longText, "Stopped test mode."};
    for (const QString& t : texts) w.NewSystemLogEvent(t);
    f.clock.fixNow(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3)));
    w.NewSystemLogEvent("later");

    QCOMPARE(f.logEvents().mid(before), texts + QStringList{"later"});
    for (int i = 0; i < texts.size(); ++i)
        QCOMPARE(w.systemLogTab()->ListSystemLog->topLevelItem(before + i)->text(0), QString("2024-03-07 09:05:02"));
    QCOMPARE(w.systemLogTab()->ListSystemLog->topLevelItem(before + texts.size())->text(0), QString("2024-03-07 09:05:03"));
    // Nothing is selected by logging, and the list does not follow the new rows.
    QVERIFY(w.systemLogTab()->ListSystemLog->selectedItems().isEmpty());
    w.systemLogTab()->ListSystemLog->resize(790, 120);
    w.show();
    for (int i = 0; i < 100; ++i) w.NewSystemLogEvent(QString::number(i));
    QCoreApplication::processEvents();
    QVERIFY(w.systemLogTab()->ListSystemLog->verticalScrollBar()->maximum() > 0);
    QCOMPARE(w.systemLogTab()->ListSystemLog->verticalScrollBar()->value(), 0);
}

// A line longer than the column is cut on screen only: its whole text is the row's
// tooltip, and the list scrolls sideways to it.
void TestSystemLog::longLinesCanBeRead()
{
    WindowFixture f;
    WdwMain& w = f.open();
    w.systemLogTab()->ListSystemLog->resize(843, 445);
    w.show();
    const QString shortLine = QStringLiteral("Opened serial port ttyUSB0");
    const QString longLine = QStringLiteral("Calibration result: good calibration; hard iron 0.0583 (29.2% of the "
                                            "field), soft-iron ratio 0.818, residual 0.0%, 360° of 360° covered, "
                                            "worst heading error uncorrected 19.2°, 2 outliers left out");
    w.NewSystemLogEvent(shortLine);
    QCoreApplication::processEvents();
    const int before = w.systemLogTab()->ListSystemLog->columnWidth(1);
    QVERIFY2(before >= 630, qPrintable(QString::number(before)));
    w.NewSystemLogEvent(longLine);
    QCoreApplication::processEvents();
    QTreeWidgetItem* row = w.systemLogTab()->ListSystemLog->topLevelItem(w.systemLogTab()->ListSystemLog->topLevelItemCount() - 1);
    QCOMPARE(row->toolTip(1), longLine);
    QCOMPARE(row->text(1), longLine);
    const int textWidth = w.systemLogTab()->ListSystemLog->fontMetrics().horizontalAdvance(longLine);
    QVERIFY2(w.systemLogTab()->ListSystemLog->columnWidth(1) > textWidth,
             qPrintable(QStringLiteral("%1 for %2").arg(w.systemLogTab()->ListSystemLog->columnWidth(1)).arg(textWidth)));
    QTRY_VERIFY(w.systemLogTab()->ListSystemLog->horizontalScrollBar()->maximum() > 0);
    // Scrolled to its end, the line's last word is on screen.
    w.systemLogTab()->ListSystemLog->horizontalScrollBar()->setValue(w.systemLogTab()->ListSystemLog->horizontalScrollBar()->maximum());
    const QRect cell = w.systemLogTab()->ListSystemLog->visualItemRect(row);
    QVERIFY(cell.right() <= w.systemLogTab()->ListSystemLog->viewport()->width() + 1);
    // A shorter line later does not narrow the column again.
    const int wide = w.systemLogTab()->ListSystemLog->columnWidth(1);
    w.NewSystemLogEvent(shortLine);
    QCOMPARE(w.systemLogTab()->ListSystemLog->columnWidth(1), wide);
    w.allowClose();
}

void TestSystemLog::headingClickSorts()
{
    WindowFixture f;
    WdwMain& w = f.open();
    w.systemLogTab()->ListSystemLog->clear();
    // Logged out of time order (the clock was set back): shown as logged at first.
    const QList<QPair<QTime, QString>> entries = {
        {QTime(10, 0, 0), "c"}, {QTime(9, 0, 0), "a"}, {QTime(9, 30, 0), "b"}};
    for (const auto& [time, text] : entries) {
        f.clock.fixNow(QDateTime(QDate(2024, 1, 2), time));
        w.NewSystemLogEvent(text);
    }
    QCOMPARE(f.logEvents(), QStringList({"c", "a", "b"}));

    w.show();
    QHeaderView* header = w.systemLogTab()->ListSystemLog->header();
    const QPoint stampHeading(header->sectionViewportPosition(0) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, stampHeading);
    const QStringList once = f.logEvents();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, stampHeading);
    const QStringList twice = f.logEvents();
    // One click sorts by time one way, the next the other way.
    QCOMPARE(QSet<QStringList>({once, twice}), QSet<QStringList>({{"a", "b", "c"}, {"c", "b", "a"}}));
}

QTEST_MAIN(TestSystemLog)
#include "test_systemlog.moc"
