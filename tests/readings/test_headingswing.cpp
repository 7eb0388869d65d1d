// The "Accuracy" tab with the window: its stream is test mode's (same commands, log
// lines, halt when the tab is left), a take averages two seconds of headings by the
// window's clock and refuses a moving or silent module, points replace, delete and
// clear, and the results go out as text and as a PDF. With the simulated module on a
// turntable, a swing must find the deviation the module's known distortion causes.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <cmath>
#include <functional>
#include <limits>

#include "fixedclock.h"
#include "link/portlist.h"
#include "prefsfile.h"
#include "readings/headingswing.h"
#include "readings/readingformat.h"
#include "scriptedprompter.h"
#include "settings/calibrationreport.h"
#include "steppedmoduleport.h"
#include "windowparts.h"
#include "windowfixture.h"

namespace {

int tabOf(const WdwMain& w, const QString& caption)
{
    for (int i = 0; i < w.TabMain->count(); ++i)
        if (w.TabMain->tabText(i) == caption) return i;
    return -1;
}

template <typename T>
T* control(const WdwMain& w, const char* name)
{
    return w.findChild<T*>(QString::fromLatin1(name));
}

// A scripted module, connected, on the "Accuracy" tab.
struct SwingWindow : WindowFixture {
    SwingWindow()
    {
        connect();
        clock.fixTicks(0);
        window->TabMain->setCurrentIndex(tabOf(*window, QStringLiteral("Accuracy")));
        settle();
    }
    WdwMain& w() { return *window; }
    HeadingSwing& swing() { return *window->headingSwing(); }
    QPushButton* button(const char* name) { return control<QPushButton>(*window, name); }
    QString text(const char* name) { return control<QLabel>(*window, name)->text(); }
    // Headings arriving every `every` ticks from `ticks` on.
    qint64 headings(const QList<double>& values, qint64 ticks, qint64 every = 3)
    {
        for (double v : values) {
            clock.fixTicks(ticks);
            window->link()->mInputStr += "$C" + QByteArray::number(v, 'f', 1) + "*00\r\n";
            window->link()->TimerSerialControl_Action();
            ticks += every;
        }
        return ticks;
    }
    // A still module at `value` for the 2 s of a take and a little beyond.
    qint64 still(double value, qint64 ticks)
    {
        QList<double> values(45, value);
        return headings(values, ticks);
    }
    void take(double value)
    {
        button("PushSwingTake")->click();
        mTicks = still(value, mTicks);
    }
    void go()
    {
        button("PushSwingGo")->click();
        settle();
    }
    qint64 mTicks = 0;
};

}  // namespace

class TestHeadingSwing : public QObject {
    Q_OBJECT
private slots:
    void tabComesAfterTheSix()
    {
        SwingWindow f;
        QVERIFY(f.w().TabMain->count() >= 7);  // later tabs follow it
        QCOMPARE(f.w().TabMain->tabText(5), QStringLiteral("System Log"));
        QCOMPARE(f.w().TabMain->tabText(6), QStringLiteral("Accuracy"));
        for (const char* name : {"PushSwingGo", "PushSwingTake", "PushSwingClear", "PushSwingKeep", "PushSwingExport",
                                 "PushSwingReport"})
            QVERIFY2(f.button(name), name);
        QVERIFY(control<QLabel>(f.w(), "StaticSwingHeading"));
        QVERIFY(control<QLabel>(f.w(), "StaticSwingNext"));
        QVERIFY(control<QLabel>(f.w(), "StaticSwingResult"));
        QVERIFY(control<QWidget>(f.w(), "CanvasDeviationCurve"));
        QVERIFY(control<QTreeWidget>(f.w(), "ListSwingPoints"));
        QCOMPARE(control<QComboBox>(f.w(), "PopupSwingReferences")->currentText(), QStringLiteral("8 headings"));
        QCOMPARE(control<QComboBox>(f.w(), "PopupSwingLimit")->currentText(),
                 QStringLiteral("\u00B13\u00B0 new installation (ISO 25862)"));
        // A scripted port has no turntable.
        QVERIFY(!control<QCheckBox>(f.w(), "CheckSwingTurntable")->isVisible());
        QCOMPARE(f.text("StaticSwingNext"), QStringLiteral("Turn to 000.0 and press Take (press Go first)"));
    }

    // Go and Stop are the Test tab's: the same bytes and log lines, in the same order.
    void goAndStopAreTestModes_data()
    {
        QTest::addColumn<bool>("singleCharacterHalt");
        QTest::newRow("halt with carriage return") << false;
        QTest::newRow("single character halt") << true;
    }
    void goAndStopAreTestModes()
    {
        QFETCH(bool, singleCharacterHalt);
        SwingWindow f;
        f.w().link()->mReadConfiguration = true;  // the check box's handler stays quiet
        f.w().configurationTab()->CheckSingleCharacterHalt->setChecked(singleCharacterHalt);
        f.w().link()->mReadConfiguration = false;
        f.settle();
        const QByteArray halt = singleCharacterHalt ? "h" : "h\r";
        f.button("PushSwingGo")->click();
        QCOMPARE(f.port->takeWritten(), halt + "\r" + "ec=e\r");
        QCOMPARE(f.newLog(), QStringList{QStringLiteral("Started test mode.")});
        QCOMPARE(f.button("PushSwingGo")->text(), QStringLiteral("Stop"));
        QVERIFY(f.w().link()->mTestGoing);
        // The replies lead to "go" as for the Test tab.
        f.w().link()->mInputStr += "$ec=e*00\r\n";
        f.w().link()->TimerSerialControl_Action();
        QCOMPARE(f.port->takeWritten(), QByteArray("em=d\r"));
        f.settle();
        f.button("PushSwingGo")->click();
        QCOMPARE(f.port->takeWritten(), halt);
        QCOMPARE(f.newLog(), QStringList{QStringLiteral("Stopped test mode.")});
        QCOMPARE(f.button("PushSwingGo")->text(), QStringLiteral("Go"));
        QVERIFY(!f.w().link()->mTestGoing);
    }

    void leavingTheTabStopsTheStream()
    {
        SwingWindow f;
        f.go();
        f.w().TabMain->setCurrentIndex(5);
        QCOMPARE(f.port->takeWritten(), QByteArray("h\r"));
        QCOMPARE(f.newLog(), QStringList{QStringLiteral("Stopped test mode.")});
        QCOMPARE(f.button("PushSwingGo")->text(), QStringLiteral("Go"));
        QVERIFY(!f.swing().running());
        QVERIFY(!f.w().link()->mTestGoing);
    }

    // A lost or reopened link ends the stream without a word to the module, and a take
    // that was running is given up.
    void linkChangeEndsTheStream()
    {
        SwingWindow f;
        f.go();
        f.button("PushSwingTake")->click();
        QVERIFY(f.swing().taking());
        f.w().EndModesOnLinkChange();
        QVERIFY(!f.swing().running());
        QVERIFY(!f.swing().taking());
        QCOMPARE(f.button("PushSwingGo")->text(), QStringLiteral("Go"));
        QVERIFY(f.port->takeWritten().isEmpty());
        QVERIFY(f.newLog().isEmpty());
        QCOMPARE(f.text("StaticSwingMessage"), QStringLiteral("The take was cancelled: the headings stopped."));
    }

    // The swing's headings are its own: the Test tab's display does not move.
    void headingsGoToTheSwingOnly()
    {
        SwingWindow f;
        const QString testDisplay = f.w().testTab()->StaticReadingHeadingValue->text();
        f.go();
        f.headings({123.4}, 0);
        QTRY_COMPARE(f.text("StaticSwingHeading"), QStringLiteral("123.4"));
        QCOMPARE(f.w().testTab()->StaticReadingHeadingValue->text(), testDisplay);
    }

    void takeAveragesTwoSecondsAsAngles()
    {
        SwingWindow f;
        f.go();
        f.button("PushSwingTake")->click();
        QVERIFY(f.swing().taking());
        // 359.8 .. 0.2 round north: the circular mean is 0, not 180. Readings come every
        // 0.1 s for 2 s (20 of them), then one after the take's end that is not counted.
        QList<double> values;
        for (int i = 0; i < 21; ++i) values << (i % 2 ? 359.8 : 0.2);
        values << 90;  // after the 2 s: not part of the take
        f.headings(values, 0, 6);
        QVERIFY(!f.swing().taking());
        QCOMPARE(f.swing().points().size(), size_t(1));
        const swing::Point p = f.swing().points().front();
        QCOMPARE(p.count, 20);
        // Headings come as floats: 359.8f and 0.2f are not exact.
        QVERIFY2(std::fabs(swing::wrappedDeviation(p.compass, 360)) < 1e-4, qPrintable(QString::number(p.compass)));
        QVERIFY(std::fabs(p.standardDeviation - 0.2) < 1e-3);
        auto* list = control<QTreeWidget>(f.w(), "ListSwingPoints");
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("000.0"));
        QCOMPARE(list->topLevelItem(0)->text(3), QStringLiteral("20"));
        QCOMPARE(f.text("StaticSwingNext"), QStringLiteral("Turn to 045.0 and press Take"));
    }

    void refusedTakes_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QString>("message");
        QTest::newRow("moving") << QList<double>{10, 12, 14, 16, 18, 20, 22, 24, 26, 28}
                                << QStringLiteral("Hold still: the heading moved 5.75\u00B0 (standard deviation) while "
                                                  "taking, more than the 1.00\u00B0 of Hold within.");
        QTest::newRow("too few") << QList<double>{10, 10, 10, 10}
                                 << QStringLiteral("Too few headings: 4 in 2 seconds, at least 5 are needed.");
        QTest::newRow("none") << QList<double>{}
                              << QStringLiteral("No headings came in 2 seconds: is the module streaming?");
    }
    void refusedTakes()
    {
        QFETCH(QList<double>, values);
        QFETCH(QString, message);
        SwingWindow f;
        f.go();
        f.button("PushSwingTake")->click();
        f.headings(values, 0, 11);
        // Nothing more comes: the take ends by the clock all the same.
        f.clock.fixTicks(200);
        QTRY_VERIFY_WITH_TIMEOUT(!f.swing().taking(), 2000);
        QCOMPARE(f.text("StaticSwingMessage"), message);
        QVERIFY(f.swing().points().empty());
    }

    // A heading outside the module's range is not taken: not averaged into the point,
    // not shown in the big digits; how many were left out is said.
    void outOfRangeNotTaken_data()
    {
        QTest::addColumn<QList<double>>("values");  // every 0.1 s from the take's start
        QTest::addColumn<int>("taken");             // 0: no point
        QTest::addColumn<QString>("message");
        const double largest = double(std::numeric_limits<float>::max());
        QList<double> mixed;
        const QList<double> wild{99999999999.0, largest, 6400, -0.5};
        for (int i = 0; i < 20; ++i) mixed << (i % 5 == 4 ? wild[i / 5] : 10.0);
        mixed << 10.0;  // after the 2 s
        QTest::newRow("four among sixteen") << mixed << 16 << QStringLiteral("4 headings out of range ignored.");
        QTest::newRow("only eleven nines") << QList<double>(21, 99999999999.0) << 0
                                           << QStringLiteral("No headings in range came in 2 seconds: 20 headings "
                                                             "out of range ignored.");
        QList<double> few(20, 6400.0);
        few[0] = few[1] = 20.0;
        QTest::newRow("too few in range") << few << 0
                                          << QStringLiteral("Too few headings: 2 in 2 seconds, at least 5 are needed. "
                                                            "18 headings out of range ignored.");
        // -1 is the module's "no heading", not a value out of range; 360 is its wrap.
        QList<double> quiet(21, 360.0);
        quiet[3] = -1;
        QTest::newRow("no heading and the wrap") << quiet << 19 << QString();
    }
    void outOfRangeNotTaken()
    {
        QFETCH(QList<double>, values);
        QFETCH(int, taken);
        QFETCH(QString, message);
        SwingWindow f;
        f.go();
        f.button("PushSwingTake")->click();
        qint64 ticks = 0;
        for (double v : values) ticks = f.headings({v}, ticks, 6);
        // The big digits show no value the module cannot mean (nor overflow with its digits).
        if (!readingformat::inRange(float(values.last()), false))
            QTRY_COMPARE(f.text("StaticSwingHeading"), QStringLiteral("---.-"));
        // Nothing more comes: the take ends by the clock.
        f.clock.fixTicks(ticks + 200);
        QTRY_VERIFY_WITH_TIMEOUT(!f.swing().taking(), 2000);
        QCOMPARE(f.text("StaticSwingMessage"), message);
        QCOMPARE(f.swing().points().size(), size_t(taken ? 1 : 0));
        if (!taken) return;
        const swing::Point p = f.swing().points().front();
        QCOMPARE(p.count, taken);
        QVERIFY2(std::fabs(swing::wrappedDeviation(p.compass - (values[0] == 360 ? 0 : 10), 360)) < 1e-4,
                 qPrintable(QString::number(p.compass)));
        QVERIFY(p.standardDeviation < 1e-4);
    }

    // Headings 1.5 apart, to and fro: a spread of 0.75, beyond a chosen half degree,
    // within the default degree.
    void steadinessCanBeChosen()
    {
        SwingWindow f;
        f.go();
        control<QComboBox>(f.w(), "PopupSwingSteadiness")->setCurrentIndex(0);
        QList<double> values;
        for (int i = 0; i < 45; ++i) values << (i % 2 ? 11.5 : 10);
        f.button("PushSwingTake")->click();
        qint64 ticks = f.headings(values, 0);
        QVERIFY(!f.swing().taking());
        QVERIFY2(f.text("StaticSwingMessage").startsWith(QStringLiteral("Hold still: the heading moved 0.75\u00B0 (standard "
                                                                        "deviation) while taking, more than the 0.50\u00B0")),
                 qPrintable(f.text("StaticSwingMessage")));
        QVERIFY(f.swing().points().empty());
        control<QComboBox>(f.w(), "PopupSwingSteadiness")->setCurrentIndex(1);
        f.button("PushSwingTake")->click();
        f.headings(values, ticks);
        QCOMPARE(f.swing().points().size(), size_t(1));
        QCOMPARE(f.text("StaticSwingMessage"), QString());
    }

    void takeWithoutGoSaysSo()
    {
        SwingWindow f;
        f.button("PushSwingTake")->click();
        QVERIFY(!f.swing().taking());
        QCOMPARE(f.text("StaticSwingMessage"), QStringLiteral("No headings are coming: press Go first."));
        QVERIFY(f.port->takeWritten().isEmpty());
    }

    void freeReferences_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("mils");
        QTest::addColumn<double>("reference");  // degrees; negative: refused
        QTest::newRow("degrees") << "123.5" << false << 123.5;
        QTest::newRow("360 is north") << "360" << false << 0.0;
        QTest::newRow("mils") << "1600" << true << 90.0;
        QTest::newRow("not a number") << "east" << false << -1.0;
        QTest::newRow("negative") << "-5" << false << -1.0;
        QTest::newRow("beyond a turn") << "361" << false << -1.0;
        QTest::newRow("beyond a turn of mils") << "6401" << true << -1.0;
        QTest::newRow("empty") << "" << false << -1.0;
    }
    void freeReferences()
    {
        QFETCH(QString, typed);
        QFETCH(bool, mils);
        QFETCH(double, reference);
        SwingWindow f;
        f.w().link()->mReadConfiguration = true;
        (mils ? f.w().configurationTab()->RadioCompassMils : f.w().configurationTab()->RadioCompassDegrees)->setChecked(true);
        f.w().link()->mReadConfiguration = false;
        control<QComboBox>(f.w(), "PopupSwingReferences")->setCurrentIndex(5);
        QCOMPARE(f.text("StaticSwingNext"), QStringLiteral("Type the heading and press Take (press Go first)"));
        f.go();
        auto* edit = control<QLineEdit>(f.w(), "EditSwingReference");
        edit->setText(typed);
        QTest::keyClick(edit, Qt::Key_Return);  // Enter takes as Take does
        if (reference < 0) {
            QVERIFY(!f.swing().taking());
            QVERIFY2(f.text("StaticSwingMessage").startsWith(QStringLiteral("The reference \"%1\" is not a heading").arg(typed)),
                     qPrintable(f.text("StaticSwingMessage")));
            return;
        }
        const double unit = mils ? 6400.0 / 360 : 1;
        QList<double> values(30, (reference + 1) * unit);
        f.headings(values, 0, 5);
        QCOMPARE(f.swing().points().size(), size_t(1));
        QVERIFY(std::fabs(f.swing().points()[0].magnetic - reference) < 1e-9);
        // The compass reads a degree high: a degree west.
        QVERIFY(std::fabs(f.swing().points()[0].deviation + 1) < 0.05);
    }

    void pointsReplaceDeleteAndClear()
    {
        SwingWindow f;
        f.go();
        f.take(1);     // at 000: 1 W
        f.take(47);    // at 045: 2 W
        QCOMPARE(f.swing().points().size(), size_t(2));
        // Back to north by Free reference: the point at 0 is replaced.
        control<QComboBox>(f.w(), "PopupSwingReferences")->setCurrentIndex(5);
        control<QLineEdit>(f.w(), "EditSwingReference")->setText(QStringLiteral("0"));
        f.take(357);
        QCOMPARE(f.swing().points().size(), size_t(2));
        QVERIFY(std::fabs(f.swing().points()[0].deviation - 3) < 1e-3);
        auto* list = control<QTreeWidget>(f.w(), "ListSwingPoints");
        QCOMPARE(list->topLevelItem(0)->text(4), QStringLiteral("3.0\u00B0 E"));
        // Delete removes the selected point.
        list->setCurrentItem(list->topLevelItem(1));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(f.swing().points().size(), size_t(1));
        QCOMPARE(list->topLevelItemCount(), 1);
        // Clear asks first: No keeps everything, Yes removes all.
        f.prompter.prepareAnswer(false);
        f.button("PushSwingClear")->click();
        QCOMPARE(f.swing().points().size(), size_t(1));
        f.prompter.prepareAnswer(true);
        f.button("PushSwingClear")->click();
        QVERIFY(f.swing().points().empty());
        QCOMPARE(f.prompter.shown.size(), 2);
        QVERIFY(f.prompter.unprepared.isEmpty());
    }

    // Eight headings with a known curve: the result holds the fit, the verdict, and with
    // a kept set the comparison; the points, the card and the report go out with the
    // same conventions, and each write is logged.
    void resultExportAndReport()
    {
        SwingWindow f;
        f.clock.fixNow(QDateTime(QDate(2026, 5, 4), QTime(10, 11, 12)));
        f.go();
        // The compass reads low by 0.5 + 2 sin H: deviation 0.5 + 2 sin H east, within 3
        // degrees, largest 2.5 E at 090; beyond 1 degree at 045, 090, 135 and 270.
        auto deviation = [](double h) { return 0.5 + 2 * std::sin(h * M_PI / 180); };
        for (int i = 0; i < 8; ++i) f.take(std::fmod(45.0 * i - deviation(45.0 * i) + 360, 360));
        QCOMPARE(f.swing().points().size(), size_t(8));
        const swing::Fit fit = f.swing().fit();
        QVERIFY(fit.complete());
        // Against the compass heading the sine's phase moves by the deviation itself.
        QVERIFY2(std::fabs(fit.approximate[swing::A] - 0.5) < 0.15, qPrintable(QString::number(fit.approximate[swing::A])));
        QVERIFY2(std::fabs(fit.approximate[swing::B] - 2) < 0.15, qPrintable(QString::number(fit.approximate[swing::B])));
        const QString result = f.text("StaticSwingResult");
        for (const QString& wanted :
             {QStringLiteral("Deviation: compass + deviation = magnetic; E when the compass reads low"),
              QStringLiteral("8 points; largest deviation 2.5\u00B0 E at 090.0, RMS 1.5\u00B0"),
              QStringLiteral("Within \u00B13\u00B0 on any heading: largest 2.5\u00B0 E")})
            QVERIFY2(result.contains(wanted), qPrintable(wanted + QStringLiteral(" not in:\n") + result));
        auto* coefficients = control<QTreeWidget>(f.w(), "ListSwingCoefficients");
        QCOMPARE(coefficients->topLevelItem(1)->text(0), QStringLiteral("B"));
        QCOMPARE(coefficients->topLevelItem(1)->text(1), QStringLiteral("2.0\u00B0 E"));
        QVERIFY(coefficients->topLevelItem(1)->text(2).startsWith(QStringLiteral("\u00B1")));
        QVERIFY(coefficients->topLevelItem(1)->text(3).contains(QStringLiteral("hard iron")));
        QVERIFY(f.swing().verdictText().startsWith(QStringLiteral("Within \u00B13\u00B0 on any heading: largest 2.5\u00B0 E")));
        // A limit of one's own.
        control<QComboBox>(f.w(), "PopupSwingLimit")->setCurrentIndex(3);
        QCOMPARE(control<QComboBox>(f.w(), "PopupSwingLimit")->currentText(), QStringLiteral("Custom"));
        auto* custom = control<QDoubleSpinBox>(f.w(), "EditSwingCustomLimit");
        QVERIFY(custom->isEnabled());
        custom->setValue(1);
        QVERIFY2(f.text("StaticSwingResult").contains(QStringLiteral("Outside \u00B11\u00B0 on any heading: largest 2.5\u00B0 E")),
                 qPrintable(f.text("StaticSwingResult")));

        // Before and after: the kept set is compared with the new one.
        f.button("PushSwingKeep")->click();
        QCOMPARE(f.swing().beforePoints().size(), size_t(8));
        QVERIFY(f.swing().points().empty());
        for (int i = 0; i < 8; ++i) f.take(std::fmod(45.0 * i - 0.3 + 360, 360));
        QVERIFY2(f.text("StaticSwingResult").contains(QStringLiteral("Before \u2192 after: on any heading 2.")),
                 qPrintable(f.text("StaticSwingResult")));
        QVERIFY2(f.text("StaticSwingResult").contains(QStringLiteral(" \u2192 0.3\u00B0, RMS")),
                 qPrintable(f.text("StaticSwingResult")));
        // Each coefficient's words are whole: no row is cut off below or beside.
        coefficients->doItemsLayout();
        for (int i = 0; i < 5; ++i) {
            const QModelIndex index = coefficients->model()->index(i, 3);
            const QRect shown = coefficients->visualRect(index);
            const QRect needed = coefficients->fontMetrics().boundingRect(
                QRect(0, 0, coefficients->columnWidth(3) - 8, 1000), Qt::TextWordWrap, index.data().toString());
            QVERIFY2(needed.height() <= shown.height() && shown.bottom() <= coefficients->viewport()->height(),
                     qPrintable(QStringLiteral("%1: needs %2, has %3 to %4 of %5")
                                    .arg(index.data().toString())
                                    .arg(needed.height())
                                    .arg(shown.top())
                                    .arg(shown.bottom())
                                    .arg(coefficients->viewport()->height())));
        }
        auto* resultLabel = control<QLabel>(f.w(), "StaticSwingResult");
        QVERIFY2(resultLabel->heightForWidth(resultLabel->width()) <= resultLabel->height(),
                 qPrintable(QString::number(resultLabel->heightForWidth(resultLabel->width()))));
        f.settle();

        QTemporaryDir folder;
        const QString table = folder.filePath(QStringLiteral("swing.txt"));
        f.prompter.prepareSave(table);
        f.button("PushSwingExport")->click();
        QCOMPARE(f.prompter.lastDefaultName, QStringLiteral("ZunoStudioSwing"));
        QFile file(table);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines[0], QByteArray("Magnetic\tCompass\tDeviation (E+)\tSD\tReadings\tResidual (E+)\tTaken"));
        QCOMPARE(lines.size(), 10);  // heading, 8 rows, the empty rest after the last end
        QVERIFY2(lines[3].startsWith("090.0\t089.7\t0.30\t0.00\t"), lines[3].constData());
        QVERIFY2(lines[3].endsWith("\t2026-05-04 10:11:12"), lines[3].constData());
        QCOMPARE(f.newLog(), QStringList{QStringLiteral("Saved swing points to %1").arg(QDir::toNativeSeparators(table))});
        f.settle();

        const QString cardPath = folder.filePath(QStringLiteral("card.txt"));
        f.prompter.prepareSave(cardPath);
        f.button("PushSwingExportCard")->click();
        QCOMPARE(f.prompter.lastDefaultName, QStringLiteral("ZunoStudioCard"));
        QFile cardFile(cardPath);
        QVERIFY(cardFile.open(QIODevice::ReadOnly));
        const QList<QByteArray> card = cardFile.readAll().split('\n');
        QCOMPARE(card[0], QByteArray("Compass\tDeviation (E+)\tMagnetic"));
        QCOMPARE(card.size(), 26);  // heading, every 15 degrees, the empty rest
        QCOMPARE(card[1], QByteArray("000.0\t0.3\t000.3"));
        QCOMPARE(card[24], QByteArray("345.0\t0.3\t345.3"));
        QCOMPARE(f.newLog(), QStringList{QStringLiteral("Saved deviation card to %1").arg(QDir::toNativeSeparators(cardPath))});
        f.settle();

        const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
        f.prompter.prepareSave(folder.filePath(QStringLiteral("report")));
        f.button("PushSwingReport")->click();
        QCOMPARE(f.prompter.lastDefaultName, QStringLiteral("ZunoStudioReport"));
        QCOMPARE(f.prompter.lastFileType, QStringLiteral("PDF (*.pdf)"));
        QVERIFY(QFile::exists(pdf));
        QCOMPARE(f.newLog(), QStringList{QStringLiteral("Saved swing report to %1").arg(QDir::toNativeSeparators(pdf))});
        QFile written(pdf);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.read(5) == "%PDF-");
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty()) QSKIP("pdftotext is missing (tools/setup installs poppler-utils)");
        QProcess p;
        p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        for (const QString& wanted :
             {QStringLiteral("Compass swing report"), QStringLiteral("2026-05-04 10:11"),
              QStringLiteral("Within \u00B11\u00B0 on any heading: largest 0.3\u00B0 E"), QStringLiteral("A 0.3\u00B0 E"),
              QStringLiteral("Initial swing"), QStringLiteral("Residual swing"), QStringLiteral("Initial \u2192 residual"),
              QStringLiteral("Compass \u2192 Deviation \u2192 Magnetic"), QStringLiteral("Magnetic \u2192 Compass"),
              QStringLiteral("345.0"), QStringLiteral("Signature of the adjuster"),
              QStringLiteral("compass + deviation = magnetic")})
            QVERIFY2(text.contains(wanted), qPrintable(wanted + QStringLiteral(" not in:\n") + text));
    }

    // For true north the tab and the report say the declination in force and where it
    // came from; for magnetic north the tab says nothing and the report says so.
    void trueNorthOnTheTabAndInTheReport()
    {
        SwingWindow f;
        f.clock.fixNow(QDateTime(QDate(2026, 7, 2), QTime(10, 0)));
        QCOMPARE(f.text("StaticSwingNorth"), QString());
        QTemporaryDir folder;
        const auto reportText = [&] {
            const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
            QFile::remove(pdf);
            f.prompter.prepareSave(pdf);
            f.button("PushSwingReport")->click();
            const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
            if (pdftotext.isEmpty()) return QString();
            QProcess p;
            p.start(pdftotext, {pdf, QStringLiteral("-")});
            p.waitForFinished(30000);
            // Lines the page wrapped read as one.
            return QString::fromUtf8(p.readAllStandardOutput()).simplified();
        };
        const QString magnetic = reportText();
        if (!magnetic.isEmpty()) QVERIFY2(magnetic.contains(QStringLiteral("Magnetic north.")), qPrintable(magnetic));

        // The module's settings change while the tab is shown (a reply of the module's).
        ConfigurationTab& configuration = *f.w().configurationTab();
        f.prompter.prepareLookup(QStringList{"52 31.2 N", "13 24.6 E", "35"});
        configuration.PushDeclinationLookup->click();
        QCOMPARE(f.text("StaticSwingNorth"), QString());
        configuration.settingRead(wire::Reply::NorthReference, "t");
        const QString north = QStringLiteral("True north: declination +5.1° (east positive), looked up from the World "
                                             "Magnetic Model for 52 31.2 N, 13 24.6 E, 35 m on 2026-07-02.");
        QCOMPARE(f.text("StaticSwingNorth"), north);
        auto* label = control<QLabel>(f.w(), "StaticSwingNorth");
        QVERIFY(label->isVisibleTo(&f.w()));
        QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                 qPrintable(QString::number(label->heightForWidth(label->width()))));
        const QString report = reportText();
        if (report.isEmpty()) QSKIP("pdftotext is missing (tools/setup installs poppler-utils)");
        QVERIFY2(report.contains(north), qPrintable(report));
        QVERIFY(!report.contains(QStringLiteral("Magnetic north.")));

        // Typed on the Configuration tab, then back on this one.
        f.w().TabMain->setCurrentIndex(1);
        configuration.EditDeclination->setText(QStringLiteral("-2.5"));
        configuration.EditDeclination_LostFocus();
        f.w().TabMain->setCurrentIndex(tabOf(f.w(), QStringLiteral("Accuracy")));
        QCOMPARE(f.text("StaticSwingNorth"),
                 QStringLiteral("True north: declination -2.5° (east positive), typed on the Configuration tab."));
        configuration.settingRead(wire::Reply::NorthReference, "m");
        QCOMPARE(f.text("StaticSwingNorth"), QString());
    }

    // Take during a take goes on with the running one: the point is done two seconds
    // after the first press, not the second.
    void takeDuringATakeGoesOn()
    {
        SwingWindow f;
        f.go();
        f.button("PushSwingTake")->click();
        qint64 ticks = f.headings(QList<double>(10, 20.0), 0, 6);
        f.button("PushSwingTake")->click();
        QVERIFY(f.swing().taking());
        f.headings(QList<double>(12, 20.0), ticks, 6);
        QVERIFY(!f.swing().taking());
        QCOMPARE(f.swing().points().size(), size_t(1));
        QCOMPARE(f.swing().points()[0].count, 20);
    }

    // Readings of two units are never averaged together: the take is given up.
    void unitChangeCancelsTheTake()
    {
        SwingWindow f;
        f.go();
        f.button("PushSwingTake")->click();
        qint64 ticks = f.headings(QList<double>(10, 20.0), 0, 6);
        f.w().link()->mReadConfiguration = true;
        f.w().configurationTab()->RadioCompassMils->setChecked(true);
        f.w().link()->mReadConfiguration = false;
        f.headings(QList<double>(20, 356.0), ticks, 6);
        QVERIFY(!f.swing().taking());
        QVERIFY(f.swing().points().empty());
        QCOMPARE(f.text("StaticSwingMessage"), QStringLiteral("The take was cancelled: the module's unit changed."));
    }

    // A take's spread is judged in degrees whatever the unit: 8 mils are 0.45 degrees,
    // within the default degree; 20 mils are 1.13, beyond it.
    void spreadOfATakeInMils()
    {
        SwingWindow f;
        f.w().link()->mReadConfiguration = true;
        f.w().configurationTab()->RadioCompassMils->setChecked(true);
        f.w().link()->mReadConfiguration = false;
        f.go();
        QList<double> steady, moving;
        for (int i = 0; i < 45; ++i) {
            steady << (i % 2 ? 116 : 100);
            moving << (i % 2 ? 140 : 100);
        }
        f.button("PushSwingTake")->click();
        qint64 ticks = f.headings(moving, 0);
        QVERIFY(f.swing().points().empty());
        QVERIFY2(f.text("StaticSwingMessage").startsWith(QStringLiteral("Hold still: the heading moved 1.13\u00B0 (standard deviation)")),
                 qPrintable(f.text("StaticSwingMessage")));
        f.button("PushSwingTake")->click();
        f.headings(steady, ticks);
        QCOMPARE(f.swing().points().size(), size_t(1));
        QVERIFY(std::fabs(f.swing().points()[0].standardDeviation - 0.45) < 0.01);
    }

    // The next reference is the one after the last taken, wherever that was.
    void nextFollowsTheLastTaken()
    {
        SwingWindow f;
        f.go();
        f.take(1);
        f.take(46);
        QCOMPARE(f.text("StaticSwingNext"), QStringLiteral("Turn to 090.0 and press Take"));
        auto* references = control<QComboBox>(f.w(), "PopupSwingReferences");
        references->setCurrentIndex(5);
        control<QLineEdit>(f.w(), "EditSwingReference")->setText(QStringLiteral("180"));
        f.take(180);
        references->setCurrentIndex(1);
        QCOMPARE(f.text("StaticSwingNext"), QStringLiteral("Turn to 225.0 and press Take"));
    }

    // However they were taken, the points are in the order of their magnetic heading.
    void pointsInMagneticOrder()
    {
        SwingWindow f;
        f.go();
        control<QComboBox>(f.w(), "PopupSwingReferences")->setCurrentIndex(5);
        auto* edit = control<QLineEdit>(f.w(), "EditSwingReference");
        for (double reference : {90.0, 0.0, 270.0, 45.0}) {
            edit->setText(QString::number(reference));
            f.take(reference);
        }
        auto* list = control<QTreeWidget>(f.w(), "ListSwingPoints");
        const QStringList expected{"000.0", "045.0", "090.0", "270.0"};
        QCOMPARE(f.swing().points().size(), size_t(4));
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(f.swing().points()[size_t(i)].magnetic, expected[i].toDouble());
            QCOMPARE(list->topLevelItem(i)->text(0), expected[i]);
        }
    }

    // Residuals and a verdict only once a point is spare: four cardinals fit four
    // coefficients exactly, a fifth and sixth leave one over.
    void nothingJudgedWithoutASparePoint()
    {
        SwingWindow f;
        f.go();
        control<QComboBox>(f.w(), "PopupSwingReferences")->setCurrentIndex(5);
        auto* edit = control<QLineEdit>(f.w(), "EditSwingReference");
        auto takeAt = [&](double reference, double reading) {
            edit->setText(QString::number(reference));
            f.take(reading);
        };
        takeAt(0, 1);
        takeAt(90, 91.5);
        takeAt(180, 180.5);
        takeAt(270, 269);
        QCOMPARE(f.swing().points().size(), size_t(4));
        auto* list = control<QTreeWidget>(f.w(), "ListSwingPoints");
        for (int i = 0; i < 4; ++i) QCOMPARE(list->topLevelItem(i)->text(5), QString());
        QString result = f.text("StaticSwingResult");
        QVERIFY2(result.contains(QStringLiteral("No spare point: the fit cannot be checked.")), qPrintable(result));
        QVERIFY2(result.contains(QStringLiteral("D cannot be determined from these points.")), qPrintable(result));
        QVERIFY2(!result.contains(QStringLiteral("Within")) && !result.contains(QStringLiteral("Outside")), qPrintable(result));
        QCOMPARE(f.swing().verdictText(), QString());
        takeAt(45, 45);
        takeAt(135, 135);
        result = f.text("StaticSwingResult");
        QVERIFY2(result.contains(QStringLiteral("Within \u00B13\u00B0 on any heading")), qPrintable(result));
        QVERIFY(!list->topLevelItem(0)->text(5).isEmpty());
    }

    // A swing is one module's: another module's answer ends the set with a word, and
    // the next take starts a new one.
    void anotherModuleEndsTheSet()
    {
        SwingWindow f;
        // The module told who it is (a set of no known module is nobody's to mark).
        f.w().connectionTab()->boardInfoRead(QStringLiteral("Dravik CB-2 board v1.3"));
        f.w().connectionTab()->moduleInfoRead(QStringLiteral("Zuno 3-axis compass v2.1"));
        f.w().link()->mModuleID = QStringLiteral("7");
        f.w().connectionTab()->moduleIdentified();
        f.clock.fixNow(QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
        f.go();
        f.take(1);
        f.clock.fixNow(QDateTime(QDate(2026, 5, 4), QTime(9, 5)));
        f.take(46);
        const ModuleIdentity first = f.swing().currentSet().module;
        ConnectionTab& connection = *f.w().connectionTab();
        QCOMPARE(first.moduleInfo, connection.StaticModuleInfo->text().trimmed());
        QCOMPARE(first.boardInfo, connection.StaticDravikInfo->text().trimmed());
        QCOMPARE(first.id, f.w().link()->mModuleID);
        QVERIFY(!first.isEmpty());
        QCOMPARE(f.swing().currentSet().firstTake(), QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
        QCOMPARE(f.swing().currentSet().lastTake(), QDateTime(QDate(2026, 5, 4), QTime(9, 5)));
        // The same module again: nothing changes.
        f.swing().moduleChanged(first);
        QCOMPARE(f.text("StaticSwingMessage"), QString());
        const ModuleIdentity other{QStringLiteral("Dravik CB-2 board v1.3"), QStringLiteral("Zuno 2-axis compass v1.0"),
                                   QStringLiteral("20")};
        f.swing().moduleChanged(other);
        const QString word = QStringLiteral("These points are from the previous module: %1. Take starts a new swing.")
                                 .arg(first.describe());
        QCOMPARE(f.text("StaticSwingMessage"), word);
        auto* message = control<QLabel>(f.w(), "StaticSwingMessage");
        QVERIFY2(message->heightForWidth(message->width()) <= message->height(),
                 qPrintable(QString::number(message->heightForWidth(message->width()))));
        QCOMPARE(f.swing().points().size(), size_t(2));
        f.take(91);
        QCOMPARE(f.swing().points().size(), size_t(1));
        QCOMPARE(f.swing().points()[0].magnetic, 90.0);
        QCOMPARE(f.text("StaticSwingMessage"), QString());
    }

    // Points taken before the module told who it is are no other module's: its first
    // identity does not end the set.
    void setOfNoKnownModuleIsKept()
    {
        SwingWindow f;
        f.go();
        f.take(1);
        QVERIFY(f.swing().currentSet().module.isEmpty());
        f.swing().moduleChanged(ModuleIdentity{QStringLiteral("CB-2"), QStringLiteral("Zuno 3.1"), QStringLiteral("5")});
        QCOMPARE(f.text("StaticSwingMessage"), QString());
        f.take(91);
        QCOMPARE(f.swing().points().size(), size_t(2));
    }

    // A refusal is not left standing on another link.
    void staleTextsClearedOnALinkChange()
    {
        SwingWindow f;
        f.go();
        f.button("PushSwingTake")->click();
        QList<double> moving;
        for (int i = 0; i < 45; ++i) moving << 10 + i;
        f.headings(moving, 0);
        QVERIFY(f.text("StaticSwingMessage").startsWith(QStringLiteral("Hold still")));
        f.button("PushSwingGo")->click();
        QVERIFY(f.text("StaticSwingMessage").startsWith(QStringLiteral("Hold still")));
        f.w().EndModesOnLinkChange();
        QCOMPARE(f.text("StaticSwingMessage"), QString());
    }

    // The big heading is black only while headings come in.
    void bigHeadingGreyWhenNotLive()
    {
        SwingWindow f;
        auto* heading = control<QLabel>(f.w(), "StaticSwingHeading");
        auto colour = [&] { return heading->palette().color(QPalette::WindowText); };
        const QColor grey = colour();
        QVERIFY(grey != QColor(Qt::black));
        f.go();
        f.headings({12.3}, 0);
        QCOMPARE(colour(), QColor(Qt::black));
        f.button("PushSwingGo")->click();
        QCOMPARE(colour(), grey);
        f.go();
        f.headings({12.3}, 10);
        QCOMPARE(colour(), QColor(Qt::black));
        f.w().EndModesOnLinkChange();
        QCOMPARE(colour(), grey);
    }

    // Every control says what it does; no text is cut.
    void tooltipsAndTexts()
    {
        SwingWindow f;
        for (const char* name : {"PushSwingGo", "PushSwingTake", "PushSwingKeep", "PushSwingClear", "PushSwingExport",
                                 "PushSwingExportCard", "PushSwingReport", "PushSwingDetails", "CheckSwingTurntable",
                                 "PopupSwingReferences", "EditSwingReference", "PopupSwingLimit", "EditSwingCustomLimit",
                                 "PopupSwingSteadiness", "PopupSwingCardStep"})
            QVERIFY2(!control<QWidget>(f.w(), name)->toolTip().isEmpty(), name);
        auto* next = control<QLabel>(f.w(), "StaticSwingNext");
        for (int row : {1, 5}) {
            control<QComboBox>(f.w(), "PopupSwingReferences")->setCurrentIndex(row);
            QVERIFY2(next->fontMetrics().horizontalAdvance(next->text()) <= next->width(), qPrintable(next->text()));
        }
        auto* limit = control<QComboBox>(f.w(), "PopupSwingLimit");
        for (int i = 0; i < limit->count(); ++i)
            QVERIFY2(limit->fontMetrics().horizontalAdvance(limit->itemText(i)) + 30 <= limit->width(),
                     qPrintable(limit->itemText(i)));
        QCOMPARE(control<QTreeWidget>(f.w(), "ListSwingPoints")->headerItem()->text(0), QStringLiteral("Magnetic"));
        QCOMPARE(control<QTreeWidget>(f.w(), "ListSwingPoints")->headerItem()->text(1), QStringLiteral("Compass"));
    }

    // The details are the report's, kept in a file of their own beside the preferences.
    void detailsAreKept()
    {
        SwingWindow f;
        f.button("PushSwingDetails")->click();
        auto* form = f.w().findChild<QDialog*>(QStringLiteral("SwingDetailsForm"));
        QVERIFY(form);
        form->findChild<QLineEdit*>(QStringLiteral("EditSwingInstallation"))->setText(QStringLiteral("MV Example"));
        form->findChild<QLineEdit*>(QStringLiteral("EditSwingAdjuster"))->setText(QStringLiteral("J. Smith"));
        form->findChild<QComboBox*>(QStringLiteral("PopupSwingMethod"))->setCurrentIndex(1);
        form->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(f.swing().details().installation, QStringLiteral("MV Example"));
        QCOMPARE(f.swing().details().method, QStringLiteral("sighted landmark"));
        const prefs::SwingDetails kept = prefs::readSwingDetails(f.prefsFolder.path());
        QCOMPARE(kept, f.swing().details());
        QVERIFY(QFile::exists(QDir(f.prefsFolder.path()).filePath(QStringLiteral("DravikStudio.swing"))));
    }

    // A report to a place that cannot be written says so and leaves the old file whole.
    void reportThatCannotBeWritten()
    {
        SwingWindow f;
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("missing/report.pdf"));
        f.prompter.prepareSave(path);
        f.button("PushSwingReport")->click();
        QCOMPARE(f.prompter.shown.size(), 1);
        QVERIFY2(f.prompter.shown[0].startsWith(QStringLiteral("The file ")), qPrintable(f.prompter.shown[0]));
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_MAIN(TestHeadingSwing)
#include "test_headingswing.moc"
