// A whole compass swing with the simulated module on its turntable, time stepped on the
// module's and the window's clocks alike, every take at the default "Hold within". The
// module's hard and soft iron are known, so the swing must find what theory says:
// uncalibrated, a curve whose largest deviation is the Calibration tab's "worst heading
// error uncorrected" for the same module, and a card (on the tab and exported) that is
// the module's own deviation within 0.3 degrees at every card heading; after a
// completed calibration, a largest deviation within a degree.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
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

double wrap180(double d)
{
    const double w = std::fmod(std::fmod(d, 360) + 360, 360);
    return w > 180 ? w - 360 : w;
}

// The simulated module's compass heading at a magnetic heading, from its motion's
// iron (X forward, Y to the right, Y's gain shortened), and the way back by halving.
double compassOf(const ZunoMotion& m, double magnetic)
{
    const double r = magnetic * M_PI / 180;
    const double x = m.horizontalField * std::cos(r) + m.hardIronX;
    const double y = -m.horizontalField * std::sin(r) * m.softIronY + m.hardIronY;
    return std::atan2(-y, x) * 180 / M_PI;
}
double deviationAtCompass(const ZunoMotion& m, double compass)
{
    double lo = compass - 90, hi = compass + 90;
    for (int i = 0; i < 100; ++i) {
        const double mid = (lo + hi) / 2;
        (wrap180(compassOf(m, mid) - compass) < 0 ? lo : hi) = mid;
    }
    return wrap180((lo + hi) / 2 - compass);
}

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
    QCOMPARE(swing.stabilityLimit(), HeadingSwing::kDefaultStabilityLimit);

    // Uncalibrated.
    swingOnce();
    if (QTest::currentTestFailed()) return;
    QCOMPARE(swing.points().size(), size_t(8));
    for (int i = 0; i < 8; ++i) QCOMPARE(swing.points()[size_t(i)].magnetic, 45.0 * i);
    const swing::Fit before = swing.fit();
    QVERIFY(before.complete());
    const double largestBefore = largestOf(swing.points());
    const double peakBefore = peakOf(before);
    // Hard iron dominates: the semicircular pair is the largest part of the curve.
    const double semicircular = std::hypot(before.approximate[swing::B], before.approximate[swing::C]);
    const double quadrantal = std::hypot(before.approximate[swing::D], before.approximate[swing::E]);
    QVERIFY2(semicircular > 5 && quadrantal > 1 && semicircular > quadrantal,
             qPrintable(QStringLiteral("B/C %1, D/E %2").arg(semicircular).arg(quadrantal)));
    // Its iron forward and to port, its athwartships field shortened: +B, -C, +D; no E.
    QVERIFY(before.approximate[swing::B] > 10 && before.approximate[swing::C] < -5 && before.approximate[swing::D] > 2);
    QVERIFY2(std::fabs(before.approximate[swing::E]) < 0.3, qPrintable(QString::number(before.approximate[swing::E])));

    // The exported points and card against the distortion the module applies.
    const ZunoMotion motion = port->module().motion();
    QTemporaryDir folder;
    const QString pointsPath = folder.filePath(QStringLiteral("points.txt"));
    stepped.prompter.prepareSave(pointsPath);
    click("PushSwingExport");
    QFile pointsFile(pointsPath);
    QVERIFY(pointsFile.open(QIODevice::ReadOnly));
    const QList<QByteArray> pointLines = pointsFile.readAll().trimmed().split('\n');
    QCOMPARE(pointLines.size(), 9);
    for (int i = 1; i < 9; ++i) {
        const QList<QByteArray> fields = pointLines[i].split('\t');
        const double magnetic = fields[0].toDouble(), compass = fields[1].toDouble(), deviation = fields[2].toDouble();
        QCOMPARE(magnetic, 45.0 * (i - 1));
        QVERIFY2(std::fabs(wrap180(compass - compassOf(motion, magnetic))) < 0.3, pointLines[i].constData());
        QVERIFY2(std::fabs(wrap180(magnetic - compass) - deviation) < 0.051, pointLines[i].constData());
    }
    const QString cardPath = folder.filePath(QStringLiteral("card.txt"));
    stepped.prompter.prepareSave(cardPath);
    click("PushSwingExportCard");
    QFile cardFile(cardPath);
    QVERIFY(cardFile.open(QIODevice::ReadOnly));
    const QList<QByteArray> cardLines = cardFile.readAll().trimmed().split('\n');
    QCOMPARE(cardLines.size(), 25);
    double worstCard = 0;
    for (int i = 1; i < 25; ++i) {
        const QList<QByteArray> fields = cardLines[i].split('\t');
        const double compass = fields[0].toDouble(), deviation = fields[1].toDouble();
        QCOMPARE(compass, 15.0 * (i - 1));
        worstCard = std::max(worstCard, std::fabs(deviation - deviationAtCompass(motion, compass)));
    }
    // The exported card rounds to a tenth.
    QVERIFY2(worstCard <= 0.35, qPrintable(QString::number(worstCard)));
    for (int c = 0; c < 360; c += 10) {
        const double off = std::fabs(before.atCompass(c) - deviationAtCompass(motion, c));
        QVERIFY2(off <= 0.3, qPrintable(QStringLiteral("at %1: %2").arg(c).arg(off)));
    }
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
    QVERIFY2(result.contains(QStringLiteral("Before \u2192 after: on any heading")), qPrintable(result));
    QVERIFY2(result.contains(QStringLiteral("Within \u00B13\u00B0 on any heading")), qPrintable(result));
    QCOMPARE(swing.beforePoints().size(), size_t(8));
}

QTEST_MAIN(TestSwingTurntable)
#include "test_swingturntable.moc"
