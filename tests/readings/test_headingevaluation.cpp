// The heading's strip chart and figures on the "Test" tab, with the window: they follow
// test mode, read the headings the display reads, count time by the window's clock,
// and paint at their own pace. With the simulated module held still or turning at a
// known rate, the figures must show its noise and its rate.
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>

#include "fixedclock.h"
#include "labeltext.h"
#include "link/portlist.h"
#include "prefsfile.h"
#include "readings/headingchart.h"
#include "readings/headingevaluation.h"
#include "scriptedprompter.h"
#include "steppedwindow.h"
#include "windowparts.h"
#include "windowfixture.h"

Q_DECLARE_METATYPE(ZunoSettings)
Q_DECLARE_METATYPE(ZunoMotion)

namespace {

constexpr int kTestTab = 3;

QByteArray sentence(const QByteArray& heading) { return "$C" + heading + "*00\r\n"; }

// The window with a scripted module, connected, on the "Test" tab, test mode running.
struct ScriptedTest : WindowFixture {
    ScriptedTest()
    {
        connect();
        WdwMain& w = *window;
        clock.fixTicks(0);
        w.TabMain->setCurrentIndex(kTestTab);
        w.testTab()->PushTestGo->click();
        settle();
    }
    // A heading from the module reaches the dispatcher when the clock reads ticks.
    void heading(const QByteArray& text, qint64 ticks)
    {
        clock.fixTicks(ticks);
        window->link()->mInputStr += sentence(text);
        window->link()->TimerSerialControl_Action();
    }
    HeadingEvaluation& evaluation() { return *window->headingEvaluation(); }
    HeadingChart* chart() { return window->findChild<HeadingChart*>(QStringLiteral("CanvasHeadingChart")); }
    QLabel* figures() { return window->findChild<QLabel*>(QStringLiteral("StaticHeadingStatistics")); }
};

double angleApart(double a, double b, double turn)
{
    const double d = std::fmod(std::fabs(a - b), turn);
    return std::min(d, turn - d);
}

}  // namespace

class TestHeadingEvaluation : public QObject {
    Q_OBJECT
private slots:
    void controlsBelowTheCurrentReading();
    void readsTheHeadingsOfTestModeOnly();
    void noHeadingIsNoReading();
    void outOfRangeIsNoReading_data();
    void outOfRangeIsNoReading();
    void figuresSayTheUnit();
    void figuresLabelDrawsItsRowsAsATable();
    void widestFiguresFitTheirLabel_data();
    void widestFiguresFitTheirLabel();
    void resetStartsTheFiguresAfresh();
    void chartScrollsWhileRunningAndStandsStillAfter();
    void chartPaintsAtItsOwnPaceNotPerSentence();
    void followsAKnownMotion_data();
    void followsAKnownMotion();
};

void TestHeadingEvaluation::controlsBelowTheCurrentReading()
{
    WindowFixture f;
    WdwMain& w = *f.window;
    auto* chart = w.findChild<HeadingChart*>(QStringLiteral("CanvasHeadingChart"));
    auto* figures = w.findChild<QLabel*>(QStringLiteral("StaticHeadingStatistics"));
    auto* reset = w.findChild<QPushButton*>(QStringLiteral("PushHeadingReset"));
    QVERIFY(chart && figures && reset);
    QCOMPARE(reset->text(), QStringLiteral("Reset"));
    // On the "Test" tab, in the free space under "Current Reading", clear of the 3D view.
    const QRect readings = w.contentGeometry(w.testTab()->GroupReadings);
    const QRect model = w.contentGeometry(w.testTab()->Group3DModel);
    const QRect page = w.contentGeometry(w.TabMain);
    for (QWidget* control : QList<QWidget*>{chart, figures, reset}) {
        QVERIFY(w.tabPage(kTestTab)->isAncestorOf(control));
        const QRect r = w.contentGeometry(control);
        QVERIFY2(r.top() > readings.bottom() && r.bottom() < page.bottom() && r.left() >= readings.left() &&
                     r.right() <= readings.right() && !r.intersects(model),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                                .arg(control->objectName())
                                .arg(r.left())
                                .arg(r.top())
                                .arg(r.width())
                                .arg(r.height())));
    }
    QVERIFY(!chart->geometry().intersects(figures->geometry()));
    QVERIFY(!figures->geometry().intersects(reset->geometry()));
}

void TestHeadingEvaluation::readsTheHeadingsOfTestModeOnly()
{
    ScriptedTest f;
    QVERIFY(f.evaluation().running());
    f.heading("359.9", 600);
    f.heading("000.1", 630);
    f.heading("000.3", 660);
    QCOMPARE(f.evaluation().statistics().sinceStart().count, 3);
    const HeadingFigures around = f.evaluation().statistics().window();
    QVERIFY2(angleApart(around.mean, 0.1, 360) < 1e-3, qPrintable(QString::number(around.mean)));
    QVERIFY(std::fabs(around.peakToPeak - 0.4) < 1e-3);
    QVERIFY(std::fabs(around.readingsPerSecond - 2) < 1e-9);  // a reading every 30 ticks

    // Stopped: the display keeps its value and so do the figures; the module's late
    // sentences are no readings.
    f.window->testTab()->PushTestGo->click();
    QVERIFY(!f.evaluation().running());
    f.heading("010.0", 690);
    QCOMPARE(f.evaluation().statistics().sinceStart().count, 3);

    // Going again starts afresh; leaving the tab stops as "Stop" does.
    f.window->testTab()->PushTestGo->click();
    QCOMPARE(f.evaluation().statistics().sinceStart().count, 0);
    f.heading("020.0", 720);
    QCOMPARE(f.evaluation().statistics().sinceStart().count, 1);
    f.window->TabMain->setCurrentIndex(0);
    QVERIFY(!f.evaluation().running());
    f.heading("030.0", 750);
    QCOMPARE(f.evaluation().statistics().sinceStart().count, 1);
}

void TestHeadingEvaluation::noHeadingIsNoReading()
{
    ScriptedTest f;
    f.heading("100.0", 60);
    f.heading("-1.0", 90);  // the module has no heading
    f.heading("100.2", 120);
    const HeadingFigures figures = f.evaluation().statistics().sinceStart();
    QCOMPARE(figures.count, 2);
    QVERIFY(std::fabs(figures.peakToPeak - 0.2) < 1e-3);
    QCOMPARE(f.evaluation().trace().samples().size(), size_t(2));
    // The digits follow at a reader's pace: the last heading shows within a tenth of a second.
    QTRY_COMPARE(f.window->testTab()->StaticReadingHeadingValue->text(), QStringLiteral("100.2"));
}

void TestHeadingEvaluation::outOfRangeIsNoReading_data()
{
    QTest::addColumn<QList<QByteArray>>("between");  // sent between 100.0 and 100.2 degrees
    QTest::addColumn<int>("ignored");
    QTest::addColumn<QString>("note");
    QTest::newRow("eleven nines") << QList<QByteArray>{"99999999999"} << 1 << "1 heading out of range ignored";
    QTest::newRow("the largest float, 6400, a negative")
        << QList<QByteArray>{"340282346638528859811704183484516925440.0", "6400", "-0.5"} << 3
        << "3 headings out of range ignored";
    QTest::newRow("beyond a float") << QList<QByteArray>{QByteArray(42, '9'), "360.1"} << 2 << "2 headings out of range ignored";
    // The module's own wrap is a reading, and -1 is "no heading", not out of range.
    QTest::newRow("the turn and no heading") << QList<QByteArray>{"-1", "360"} << 0 << "";
}

// Neither averaged nor drawn, but counted where the chart is.
void TestHeadingEvaluation::outOfRangeIsNoReading()
{
    QFETCH(QList<QByteArray>, between);
    QFETCH(int, ignored);
    QFETCH(QString, note);
    ScriptedTest f;
    f.heading("100.0", 60);
    qint64 ticks = 70;
    for (const QByteArray& heading : between) f.heading(heading, ticks += 10);
    f.heading("100.2", 200);
    const qsizetype readings = 2 + between.count("360");
    QCOMPARE(f.evaluation().statistics().sinceStart().count, readings);
    QCOMPARE(f.evaluation().trace().samples().size(), size_t(readings));
    QCOMPARE(f.evaluation().outOfRange(), qint64(ignored));
    QCOMPARE(f.chart()->note(), note);
    if (readings == 2) QVERIFY(std::fabs(f.evaluation().statistics().sinceStart().peakToPeak - 0.2) < 1e-3);
    // A new start counts afresh.
    f.window->testTab()->PushTestGo->click();
    f.window->testTab()->PushTestGo->click();
    f.evaluation().start(false);
    QCOMPARE(f.evaluation().outOfRange(), qint64(0));
    QCOMPARE(f.chart()->note(), QString());
}

void TestHeadingEvaluation::figuresSayTheUnit()
{
    ScriptedTest f;
    f.heading("359.9", 0);
    f.heading("000.1", 60);
    f.evaluation().refresh();
    QString text = f.figures()->text();
    QVERIFY2(text.contains(QStringLiteral("Degrees")) && text.contains(QStringLiteral("0.0 ± 0.10")) &&
                 text.contains(QStringLiteral("359.9 – 0.1 (0.2)")) && text.contains(QStringLiteral("+0.20")),
             qPrintable(text));

    // In mils the module's numbers are mils, and so are the figures and the chart's.
    f.window->testTab()->PushTestGo->click();
    f.window->configurationTab()->RadioCompassMils->setChecked(true);
    f.window->testTab()->PushTestGo->click();
    f.heading("6390", 120);
    f.heading("0010", 180);
    f.evaluation().refresh();
    text = f.figures()->text();
    QVERIFY2(text.contains(QStringLiteral("Mils")) && text.contains(QStringLiteral("6390 – 10 (20)")) &&
                 text.contains(QStringLiteral("+20.0")),
             qPrintable(text));
    QCOMPARE(f.evaluation().trace().fullTurn(), 6400.0);
}

void TestHeadingEvaluation::figuresLabelDrawsItsRowsAsATable()
{
    HeadingFiguresLabel label;
    label.resize(200, 40);
    label.setRows({{"Degrees", "A<B"}, {"x", "1 – 2"}});
    // The text is the table as plain text, nothing escaped.
    QCOMPARE(label.text(), QStringLiteral("Degrees\tA<B\nx\t1 – 2"));
    QCOMPARE(label.textFormat(), Qt::PlainText);
    QFont bold = label.font();
    bold.setBold(true);
    const QFontMetrics plain(label.font());
    const QFontMetrics heading(bold);
    const int firstColumn = std::max(heading.horizontalAdvance("Degrees"), plain.horizontalAdvance("x"));
    const int secondColumn = std::max(heading.horizontalAdvance("A<B"), plain.horizontalAdvance("1 – 2"));
    QCOMPARE(label.tableSize().width(), firstColumn + 8 + secondColumn);  // the gap between columns
    QCOMPARE(label.tableSize().height(), 2 * std::max(plain.height(), heading.height()));

    // Each column starts clear of the widest cell before it: ink in the second column's
    // band of both rows, none in the gap.
    const QImage image = label.grab().toImage();
    auto inkIn = [&](int left, int right, int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (qGray(image.pixel(x, y)) < 128) return true;
        return false;
    };
    const int line = label.tableSize().height() / 2;
    const int second = firstColumn + 8;
    QVERIFY(inkIn(second, second + secondColumn, 0, line));
    QVERIFY(inkIn(second, second + secondColumn, line, 2 * line));
    QVERIFY(!inkIn(firstColumn + 1, second - 1, 0, 2 * line));
    QVERIFY(!inkIn(label.tableSize().width() + 1, label.width(), 0, label.height()));

    // A wider cell widens its column.
    label.setRows({{"Degrees", "A<B"}, {"a much wider first cell", "1 – 2"}});
    QCOMPARE(label.tableSize().width(),
             plain.horizontalAdvance("a much wider first cell") + 8 + secondColumn);
}

void TestHeadingEvaluation::widestFiguresFitTheirLabel_data()
{
    QTest::addColumn<bool>("mils");
    QTest::newRow("degrees") << false;
    QTest::newRow("mils") << true;
}

void TestHeadingEvaluation::widestFiguresFitTheirLabel()
{
    QFETCH(bool, mils);
    ScriptedTest f;
    f.window->testTab()->PushTestGo->click();
    f.window->configurationTab()->RadioCompassMils->setChecked(mils);
    f.window->testTab()->PushTestGo->click();
    // Wide numbers everywhere: three-digit rates, a turn and a half back and forth in
    // fractions, spreads with three integer digits.
    const double turn = mils ? 6400 : 360;
    for (int i = 0; i <= 300; ++i) {
        const double heading = std::fmod(turn * 10 - i * turn * 0.0051, turn);
        f.heading(QByteArray::number(heading, 'f', mils ? 0 : 1), i);
    }
    f.evaluation().refresh();
    QLabel* label = f.figures();
    QVERIFY(label->text().contains(QStringLiteral("-")));  // the turn rate's sign
    const QSize needed = labelTextSize(label);
    QVERIFY2(needed.width() <= label->width() && needed.height() <= label->height(),
             qPrintable(QStringLiteral("%1 x %2 in %3 x %4: %5")
                            .arg(needed.width())
                            .arg(needed.height())
                            .arg(label->width())
                            .arg(label->height())
                            .arg(label->text())));
}

void TestHeadingEvaluation::resetStartsTheFiguresAfresh()
{
    ScriptedTest f;
    for (int i = 0; i < 10; ++i) f.heading(QByteArray::number(10 + i, 'f', 1), 60 + 6 * i);
    QCOMPARE(f.evaluation().statistics().sinceStart().count, 10);
    auto* reset = f.window->findChild<QPushButton*>(QStringLiteral("PushHeadingReset"));
    reset->click();
    QCOMPARE(f.evaluation().statistics().sinceStart().count, 0);
    QCOMPARE(f.evaluation().statistics().window().count, 0);
    QVERIFY(f.figures()->text().contains(QStringLiteral("–")));
    QCOMPARE(f.evaluation().trace().samples().size(), size_t(10));  // the chart carries on
    QVERIFY(f.evaluation().running());
    f.heading("050.0", 200);
    QCOMPARE(f.evaluation().statistics().sinceStart().count, 1);
    QVERIFY(f.newLog().isEmpty());  // nothing for the module, nothing to log
    QVERIFY(f.port->written().isEmpty());
}

void TestHeadingEvaluation::chartScrollsWhileRunningAndStandsStillAfter()
{
    ScriptedTest f;
    for (int i = 0; i < 60; ++i) f.heading(QByteArray::number(100 + (i % 3) * 0.5, 'f', 1), 60 + 6 * i);
    f.evaluation().refresh();
    const QImage running = f.chart()->grab().toImage();
    f.clock.fixTicks(60 + 6 * 60 + 120);  // two seconds later, nothing new
    f.evaluation().refresh();
    const QImage later = f.chart()->grab().toImage();
    QVERIFY(running != later);  // the trace moved left with the time

    f.window->testTab()->PushTestGo->click();
    const QImage stopped = f.chart()->grab().toImage();
    f.clock.fixTicks(60 * 60);
    f.evaluation().refresh();
    QCoreApplication::processEvents();
    QCOMPARE(f.chart()->grab().toImage(), stopped);  // keeps its last picture
}

void TestHeadingEvaluation::chartPaintsAtItsOwnPaceNotPerSentence()
{
    ScriptedTest f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.clock.fixTicks(0);
    // Half a second of real time, a sentence every millisecond.
    const qint64 paintsBefore = f.chart()->paints();
    QElapsedTimer timer;
    timer.start();
    int sentences = 0;
    while (timer.elapsed() < 500) {
        f.heading(QByteArray::number(200 + (sentences % 10) * 0.1, 'f', 1), timer.elapsed() * 60 / 1000);
        ++sentences;
        QTest::qWait(1);
    }
    QTest::qWait(50);
    const qint64 paints = f.chart()->paints() - paintsBefore;
    QVERIFY(sentences > 100);
    // One a pixel column (a sixth of a second on a minute's chart), give or take.
    QVERIFY2(paints >= 1 && paints <= 8, qPrintable(QStringLiteral("%1 paints for %2 sentences").arg(paints).arg(sentences)));
    QCOMPARE(f.evaluation().statistics().sinceStart().count, sentences);
}

void TestHeadingEvaluation::followsAKnownMotion_data()
{
    QTest::addColumn<ZunoSettings>("settings");
    QTest::addColumn<ZunoMotion>("motion");
    QTest::addColumn<double>("spread");    // expected standard deviation, in the unit
    QTest::addColumn<double>("turnRate");  // in the unit a second

    // No iron: the heading is the body's, plus the sensor's noise.
    ZunoMotion still;
    still.startHeading = 0;  // jittering across north
    still.turnRate = 0;
    still.wobbleAmplitude = 0;
    still.hardIronX = still.hardIronY = 0;
    still.softIronY = 1;
    ZunoSettings fast;
    fast.asicPeriodRow = 2;  // 50 readings a second
    // Noise evenly spread over ±0.002 gauss on each axis, across a field of 0.22 gauss,
    // moves the heading by 0.002 / sqrt(3) / 0.22 radians (one standard deviation);
    // the tenths the module rounds to add a little.
    const double noiseDegrees = std::hypot(0.002 / std::sqrt(3.0) / 0.22 * 180 / M_PI, 0.1 / std::sqrt(12.0));
    QTest::newRow("still, degrees") << fast << still << noiseDegrees << 0.0;

    ZunoMotion turning = still;
    turning.turnRate = 20;
    QTest::newRow("turning clockwise, degrees") << fast << turning << -1.0 << 20.0;

    ZunoSettings mils = fast;
    mils.headingUnit = 'm';
    turning.turnRate = -15;
    QTest::newRow("turning anticlockwise, mils") << mils << turning << -1.0 << -15 * 6400 / 360.0;
}

void TestHeadingEvaluation::followsAKnownMotion()
{
    QFETCH(ZunoSettings, settings);
    QFETCH(ZunoMotion, motion);
    QFETCH(double, spread);
    QFETCH(double, turnRate);

    SteppedWindow stepped(std::make_unique<SteppedModulePort>(settings, motion));
    QVERIFY(stepped.preferencesWritten);

    WdwMain& w = *stepped.window;
    SteppedModulePort* port = stepped.port;
    auto run = [&](double seconds, const std::function<bool()>& until = {}) { return stepped.run(seconds, until); };
    QVERIFY(run(5, [&] { return w.link()->mConnected && !w.link()->mReadConfiguration; }));
    QCOMPARE(w.configurationTab()->RadioCompassMils->isChecked(), settings.headingUnit == 'm');
    w.TabMain->setCurrentIndex(kTestTab);
    w.testTab()->PushTestGo->click();
    QVERIFY(run(2, [&] { return port->module().streaming(); }));
    run(20);
    w.testTab()->PushTestGo->click();

    const double turn = settings.headingUnit == 'm' ? 6400 : 360;
    const HeadingStatistics& stats = w.headingEvaluation()->statistics();
    for (const HeadingFigures& f : {stats.window(), stats.sinceStart()}) {
        const QString seen = QStringLiteral("%1 readings, %2/s, mean %3 sd %4, %5 .. %6 (%7), turn %8/s")
                                 .arg(f.count)
                                 .arg(f.readingsPerSecond)
                                 .arg(f.mean)
                                 .arg(f.standardDeviation)
                                 .arg(f.minimum)
                                 .arg(f.maximum)
                                 .arg(f.peakToPeak)
                                 .arg(f.turnRate);
        QVERIFY2(std::fabs(f.readingsPerSecond - 50) < 1, qPrintable(seen));
        if (turnRate == 0) {
            QVERIFY2(std::fabs(f.standardDeviation - spread) < 0.15 * spread, qPrintable(seen));
            QVERIFY2(angleApart(f.mean, 0, turn) < 0.05, qPrintable(seen));
            QVERIFY2(f.minimum > 358 && f.maximum < 2, qPrintable(seen));  // either side of north
            QVERIFY2(f.peakToPeak > 2 * spread && f.peakToPeak < 1.6, qPrintable(seen));
            QVERIFY2(std::fabs(f.turnRate) < 0.05, qPrintable(seen));
        } else {
            QVERIFY2(std::fabs(f.turnRate - turnRate) < 0.02 * std::fabs(turnRate), qPrintable(seen));
        }
    }
    QVERIFY(std::abs(stats.window().count - 500) <= 2);  // ten seconds at 50 a second
}

QTEST_MAIN(TestHeadingEvaluation)
#include "test_headingevaluation.moc"
