// The numbers that follow every sentence are shown about ten times a second, however
// fast the sentences come: fast enough to follow, slow enough to read, and each change
// no longer costs a repaint of the window. The last value is always the one shown.
#include <QLabel>
#include <QTabWidget>
#include <QtTest>

#include "paintcounter.h"
#include "settings/calibrationtab.h"
#include "settings/calibrationtrace.h"
#include "ui/controls.h"
#include "ui/pace.h"
#include "ui/pacedlabel.h"
#include "ui/paintpacer.h"
#include "windowfixture.h"


class TestReadingPace : public QObject {
    Q_OBJECT
private slots:
    void batchShowsItsLatestThenTheIntervalWaits();
    void askOnceTheIntervalIsUpRunsInItsOwnTurn();
    void flushShowsTheLatestNow();
    void streamIsShownAtAReadersPace_data();
    void streamIsShownAtAReadersPace();
    void calibrationGraphAtTheEyesPace();
};

void TestReadingPace::batchShowsItsLatestThenTheIntervalWaits()
{
    QLabel label;
    PacedLabel paced(&label);
    // A batch after a quiet spell: its latest, as soon as the batch is handled.
    for (int i = 1; i <= 3; ++i) paced.setText(QString::number(i));
    QCOMPARE(label.text(), QString());
    QCoreApplication::processEvents();
    QCOMPARE(label.text(), QStringLiteral("3"));
    for (int i = 4; i <= 50; ++i) paced.setText(QString::number(i));
    QCoreApplication::processEvents();
    QCOMPARE(label.text(), QStringLiteral("3"));  // the burst waits for the interval...
    QCOMPARE(paced.text(), QStringLiteral("50"));
    QTRY_COMPARE_WITH_TIMEOUT(label.text(), QStringLiteral("50"), 1000);  // ...and ends on its last
}

// A stream read once an interval: the ask that finds the interval (all but) up runs in
// the turn that brought it, a run already waiting included, so the pace costs no
// wake-up of its own. Without a further ask, a waiting run comes by itself, never
// before the interval is up.
void TestReadingPace::askOnceTheIntervalIsUpRunsInItsOwnTurn()
{
    int runs = 0;
    Pace pace(nullptr, 10, [&] { ++runs; });
    pace.ask();
    QCoreApplication::processEvents();
    QCOMPARE(runs, 1);
    QElapsedTimer sinceRun;
    sinceRun.start();

    pace.ask();  // within the interval: waits
    QCoreApplication::processEvents();
    QCOMPARE(runs, 1);
    QTest::qWait(int(pace.intervalMs() - Pace::kSlackMs + 1 - sinceRun.elapsed()));
    if (sinceRun.elapsed() >= pace.intervalMs() + Pace::kGraceMs - 5)
        QSKIP("the machine was too slow to ask before the waiting run came by itself");
    QCOMPARE(runs, 1);
    pace.ask();
    QCoreApplication::processEvents();
    QCOMPARE(runs, 2);
    sinceRun.start();

    pace.ask();  // and no more
    QCoreApplication::processEvents();
    QCOMPARE(runs, 2);
    QTRY_COMPARE_WITH_TIMEOUT(runs, 3, 1000);
    QVERIFY2(sinceRun.elapsed() >= pace.intervalMs() - Pace::kSlackMs, qPrintable(QString::number(sinceRun.elapsed())));
}

void TestReadingPace::flushShowsTheLatestNow()
{
    QLabel label;
    PacedLabel paced(&label);
    paced.setText(QStringLiteral("a"));
    paced.setText(QStringLiteral("b"));
    paced.flush();
    QCOMPARE(label.text(), QStringLiteral("b"));
    QTest::qWait(150);
    QCOMPARE(label.text(), QStringLiteral("b"));
}

void TestReadingPace::streamIsShownAtAReadersPace_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("labelName");
    QTest::newRow("test mode's heading") << 3 << "StaticReadingHeadingValue";
    QTest::newRow("data logger's heading") << 4 << "StaticDataLogHeading";
}

void TestReadingPace::streamIsShownAtAReadersPace()
{
    QFETCH(int, tab);
    QFETCH(QString, labelName);
    WindowFixture f;
    f.connect();
    WdwMain& w = *f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.TabMain->setCurrentIndex(tab);
    auto* label = w.findChild<QLabel*>(labelName);
    QVERIFY(label);
    QTest::qWait(200);
    PaintCounter counter;
    label->installEventFilter(&counter);

    // Headings as fast as the line brings them (or as fast as this machine lets the
    // test send them), each a different number.
    QElapsedTimer clock;
    clock.start();
    int heading = 0;
    for (; clock.elapsed() < 1000; ++heading) {
        const QByteArray sentence = "$C" + QByteArray::number(100 + heading % 200) + ".5X1Y2T3*\r\n";
        if (tab == 3) {
            w.testTab()->mHeading = 100.5f + float(heading % 200);
            w.testTab()->UpdateCurrentReading();
        } else {
            w.dataLoggerTab()->UpdateDataLog(sentence);
        }
        QTest::qWait(5);
    }
    const double seconds = clock.elapsed() / 1000.0;
    label->removeEventFilter(&counter);
    QVERIFY2(heading > 30, qPrintable(QString::number(heading)));
    // About ten a second (a paint of the whole window may add one now and then).
    QVERIFY2(counter.paints <= 12 * seconds + 2,
             qPrintable(QStringLiteral("%1 paints in %2 s for %3 headings").arg(counter.paints).arg(seconds).arg(heading)));
    QVERIFY2(counter.paints >= 3, qPrintable(QString::number(counter.paints)));
    // The last heading is the one shown.
    const QString last = QString::number(100 + (heading - 1) % 200) + QStringLiteral(".5");
    QTRY_VERIFY_WITH_TIMEOUT(label->text().startsWith(last.left(3)), 1000);
}

// The calibration's points come as fast as the line brings them; the graph (the trace,
// the fitted ellipse, the figures) is painted some twelve times a second, every point
// kept and, by the last paint, drawn.
void TestReadingPace::calibrationGraphAtTheEyesPace()
{
    WindowFixture f;
    f.connect();
    WdwMain& w = *f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.TabMain->setCurrentIndex(2);
    CalibrationTab& tab = *w.calibrationTab();
    QTest::qWait(200);
    PaintCounter counter;
    tab.CanvasUserCalGraph->installEventFilter(&counter);
    const qint64 windowPaintsBefore = w.paintPacer()->paints();

    // A circle of points, as the module turned in the hand sends them.
    QElapsedTimer clock;
    clock.start();
    int sent = 0;
    for (; clock.elapsed() < 1000; ++sent) {
        const double angle = sent * 0.05;
        tab.calibrationPoint(float(300 * std::cos(angle)), float(300 * std::sin(angle)));
        QTest::qWait(5);
    }
    const double seconds = clock.elapsed() / 1000.0;
    QVERIFY2(sent > 30, qPrintable(QString::number(sent)));
    QCOMPARE(tab.mUserCalDataCount, sent);
    // The last point drawn within the pace's interval (a loaded machine may add to it).
    QTRY_COMPARE_WITH_TIMEOUT(tab.calibrationTrace()->drawn(), sent, 1000);
    tab.CanvasUserCalGraph->removeEventFilter(&counter);
    QVERIFY2(counter.paints <= 15 * seconds + 2,
             qPrintable(QStringLiteral("%1 paints in %2 s for %3 points").arg(counter.paints).arg(seconds).arg(sent)));
    // The figures and the scale beside the graph change with it, in the same frames.
    const qint64 windowPaints = w.paintPacer()->paints() - windowPaintsBefore;
    QVERIFY2(windowPaints <= 15 * seconds + 3,
             qPrintable(QStringLiteral("the window painted %1 times in %2 s").arg(windowPaints).arg(seconds)));
    QVERIFY2(counter.paints >= 3, qPrintable(QString::number(counter.paints)));
    QCOMPARE(tab.mUserCalDataX.value(sent - 1), float(300 * std::cos((sent - 1) * 0.05)));
}

QTEST_MAIN(TestReadingPace)
#include "test_readingpace.moc"
