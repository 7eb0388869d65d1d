// A whole compass swing with the simulated module on its turntable, time stepped on the
// module's and the window's clocks alike. The module's hard and soft iron are known, so
// the swing must find what theory says: uncalibrated, a curve whose largest deviation is
// the Calibration tab's "worst heading error uncorrected" for the same module; after a
// completed calibration, a largest deviation within a degree.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>

#include "fixedclock.h"
#include "link/portlist.h"
#include "prefsfile.h"
#include "readings/headingswing.h"
#include "scriptedprompter.h"
#include "settings/calibrationreport.h"
#include "steppedwindow.h"
#include "windowparts.h"

namespace {

int tabOf(const WdwMain& w, const QString& caption)
{
    for (int i = 0; i < w.TabMain->count(); ++i)
        if (w.TabMain->tabText(i) == caption) return i;
    return -1;
}

double peakOf(const swing::Fit& fit) { return std::fabs(swing::curvePeak(fit).deviation); }

double largestOf(const std::vector<swing::Point>& points)
{
    double largest = 0;
    for (const swing::Point& p : points) largest = std::max(largest, std::fabs(p.deviation));
    return largest;
}

}  // namespace

class TestSwingTurntable : public QObject {
    Q_OBJECT
private slots:
    void swingBeforeAndAfterCalibration();
    void turntableHoldsTheModule();
};

// The module itself: held at a heading, it reads that heading as its field says, with
// noise only, and a calibration still turns it round.
void TestSwingTurntable::turntableHoldsTheModule()
{
    ZunoMotion still;
    still.hardIronX = still.hardIronY = 0;
    still.softIronY = 1;
    ZunoModule module({}, still);
    module.holdAt(123);
    module.advance(5000);
    QCOMPARE(module.bodyHeading(), 123.0);
    module.holdAt(-10);
    QCOMPARE(module.bodyHeading(), 350.0);
    module.advance(3000);
    QCOMPARE(module.bodyHeading(), 350.0);
}

void TestSwingTurntable::swingBeforeAndAfterCalibration()
{
    SteppedWindow stepped;
    QVERIFY(stepped.preferencesWritten);
    WdwMain& w = *stepped.window;
    SteppedModulePort* port = stepped.port;
    HeadingSwing& swing = *w.headingSwing();
    auto run = [&](double seconds, const std::function<bool()>& until = {}) { return stepped.run(seconds, until); };
    auto find = [&](const char* name) { return w.findChild<QWidget*>(QString::fromLatin1(name)); };
    auto click = [&](const char* name) { static_cast<QPushButton*>(find(name))->click(); };
    auto swingOnce = [&] {
        click("PushSwingGo");
        QVERIFY(run(3, [&] { return port->module().streaming(); }));
        for (int i = 0; i < 8; ++i) {
            click("PushSwingTake");
            QVERIFY(swing.taking());
            QVERIFY(run(5, [&] { return !swing.taking(); }));
            QVERIFY2(static_cast<QLabel*>(find("StaticSwingMessage"))->text().isEmpty(),
                     qPrintable(static_cast<QLabel*>(find("StaticSwingMessage"))->text()));
        }
        click("PushSwingGo");
        QVERIFY(run(1, [&] { return !port->module().streaming(); }));
    };

    QVERIFY(run(5, [&] { return w.link()->mConnected && !w.link()->mReadConfiguration; }));
    const int accuracy = tabOf(w, QStringLiteral("Accuracy"));
    w.TabMain->setCurrentIndex(accuracy);
    auto* turntable = static_cast<QCheckBox*>(find("CheckSwingTurntable"));
    QVERIFY(turntable->isVisibleTo(&w));
    QVERIFY(turntable->isEnabled());
    turntable->setChecked(true);
    // Where hard iron shortens the field the module sees, its noise is worth half a
    // degree of heading: the takes are allowed one.
    static_cast<QComboBox*>(find("PopupSwingSteadiness"))->setCurrentIndex(1);

    // Uncalibrated.
    swingOnce();
    if (QTest::currentTestFailed()) return;
    QCOMPARE(swing.points().size(), size_t(8));
    for (int i = 0; i < 8; ++i) QCOMPARE(swing.points()[size_t(i)].reference, 45.0 * i);
    const swing::Fit before = swing.fit();
    QVERIFY(before.complete());
    const double largestBefore = largestOf(swing.points());
    const double peakBefore = peakOf(before);
    // Hard iron dominates: the semicircular pair is the largest part of the curve.
    const double semicircular = std::hypot(before.value[swing::B], before.value[swing::C]);
    const double quadrantal = std::hypot(before.value[swing::D], before.value[swing::E]);
    QVERIFY2(semicircular > 5 && quadrantal > 1 && semicircular > quadrantal,
             qPrintable(QStringLiteral("B/C %1, D/E %2").arg(semicircular).arg(quadrantal)));
    click("PushSwingKeep");

    // The Calibration tab's view of the same module, then its calibration.
    w.TabMain->setCurrentIndex(2);
    w.calibrationTab()->PushCalibrationStart->click();
    run(10);
    w.calibrationTab()->PushCalibrationStart->click();
    QVERIFY(run(5, [&] { return !w.link()->mUserCalibration && port->module().settings().calibrated; }));
    const double worstUncorrected = w.calibrationReport()->analysis().worstErrorDegrees;
    QVERIFY(worstUncorrected > 5);
    const QString figures = QStringLiteral("swing: largest %1, curve peak %2; calibration tab: worst uncorrected %3")
                                .arg(largestBefore)
                                .arg(peakBefore)
                                .arg(worstUncorrected);
    qInfo("%s", qPrintable(figures));
    QVERIFY2(std::fabs(peakBefore - worstUncorrected) < 1, qPrintable(figures));

    // Calibrated.
    w.TabMain->setCurrentIndex(accuracy);
    swingOnce();
    if (QTest::currentTestFailed()) return;
    QCOMPARE(swing.points().size(), size_t(8));
    const double largestAfter = largestOf(swing.points());
    const double peakAfter = peakOf(swing.fit());
    qInfo("after calibration: largest %g, curve peak %g", largestAfter, peakAfter);
    QVERIFY2(largestAfter <= 1, qPrintable(QString::number(largestAfter)));
    QVERIFY2(peakAfter <= 1, qPrintable(QString::number(peakAfter)));
    const QString result = static_cast<QLabel*>(find("StaticSwingResult"))->text();
    QVERIFY2(result.contains(QStringLiteral("Before \u2192 after: largest deviation")), qPrintable(result));
    QVERIFY2(result.contains(QStringLiteral("Within \u00B13\u00B0")), qPrintable(result));
    QCOMPARE(swing.beforePoints().size(), size_t(8));
}

QTEST_MAIN(TestSwingTurntable)
#include "test_swingturntable.moc"
