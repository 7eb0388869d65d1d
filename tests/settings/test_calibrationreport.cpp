// What the Calibration tab says about a calibration: guidance while the points come
// in, the fitted ellipse under the trace (whose pixels stay as they are), the figures
// and the verdict at Stop, one log line when the module ends it, the export of the
// points, and the simulated module's own distortion found again.
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <numbers>

#include <QComboBox>

#include "prefsfile.h"
#include "settings/fieldlookup.h"
#include "settings/calibrationgraphmath.h"
#include "settings/calibrationreport.h"
#include "sim/simulatedport.h"
#include "sim/zunomodule.h"
#include "ui/controls.h"
#include "windowfixture.h"

namespace {
QByteArray sentence(double x, double y)
{
    return "$X" + QByteArray::number(x, 'f', 4) + "Y" + QByteArray::number(y, 'f', 4) + "Z0.400T20.0*00\r\n";
}

// Point k of n on an ellipse with the major axis along X.
QPointF onEllipse(int k, int n, double cx, double cy, double a, double b, double startDegrees = 0)
{
    const double t = (startDegrees + 360.0 * k / n) * std::numbers::pi / 180;
    return {cx + a * std::cos(t), cy + b * std::sin(t)};
}

bool isBlue(QRgb c) { return qAlpha(c) == 255 && qRed(c) == 0 && qGreen(c) == 0 && qBlue(c) == 255; }
bool isOverlay(QRgb c) { return qAlpha(c) == 255 && QColor(c).rgb() == CalibrationReport::overlayColour().rgb(); }

double numberAfter(const QString& text, const QString& pattern)
{
    const QRegularExpressionMatch m = QRegularExpression(pattern).match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : std::nan("");
}

constexpr int kPatience = 15000;  // ms; the suite may share a busy machine
}  // namespace

class TestCalibrationReport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void guidanceResultAndLogFollowTheCalibration();
    void tooFewPointsShowNoFigures();
    void overlayLeavesTheTraceAsItIs();
    void exportWritesThePoints();
    void exportFailureLeavesNoFile();
    void simulatedModuleDistortionFound_data();
    void simulatedModuleDistortionFound();
    void unreadableSentencesGiveNoPoint_data();
    void unreadableSentencesGiveNoPoint();
    void wildPointsFromTheModule();
    void fieldCheckFollowsUnitAndPlace();

private:
    void module(const QByteArray& bytes);
    void startCollecting();
    QImage paintGraph();

    std::unique_ptr<WindowFixture> f;
};

void TestCalibrationReport::init()
{
    f = std::make_unique<WindowFixture>();
    f->window->calibrationTab()->CanvasUserCalGraph->setGeometry(0, 0, 449, 449);
}

void TestCalibrationReport::cleanup() { f.reset(); }

// The module's bytes land in the receive buffer; one dispatcher tick follows.
void TestCalibrationReport::module(const QByteArray& bytes)
{
    f->window->link()->mInputStr += bytes;
    f->window->link()->TimerSerialControl_Action();
}

void TestCalibrationReport::startCollecting()
{
    f->connect();
    f->window->TabMain->setCurrentIndex(2);
    f->window->calibrationTab()->PushCalibrationStart->click();
    module("$em=e*\r\n$mpcal=e*\r\n");
    QCOMPARE(f->port->takeWritten(), QByteArray("em=e\rmpcal=e\rgo\r"));
}

QImage TestCalibrationReport::paintGraph()
{
    QImage image(449, 449, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    f->window->calibrationTab()->CanvasUserCalGraph->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

void TestCalibrationReport::guidanceResultAndLogFollowTheCalibration()
{
    startCollecting();
    WdwMain& w = *f->window;
    QCOMPARE(w.calibrationTab()->StaticCalibrationGuidance->text(),
             QStringLiteral("No points yet\nTurn the module slowly through a full circle, held level"));
    // Half a turn of an ellipse round (0.05, -0.03), 0.22 by 0.18.
    QByteArray half;
    for (int k = 0; k < 36; ++k) {
        const QPointF p = onEllipse(k, 72, 0.05, -0.03, 0.22, 0.18, 2);
        half += sentence(p.x(), p.y());
    }
    module(half);
    QCOMPARE(w.calibrationTab()->mUserCalDataCount, 36);
    paintGraph();  // the labels follow when the graph is painted
    QCOMPARE(w.calibrationTab()->StaticCalibrationGuidance->text(),
             QStringLiteral("36 points collected\nKeep turning slowly: 180° of 360° covered"));
    QVERIFY(w.calibrationTab()->StaticCalibrationResult->text().isEmpty());

    QByteArray rest;
    for (int k = 36; k < 72; ++k) {
        const QPointF p = onEllipse(k, 72, 0.05, -0.03, 0.22, 0.18, 2);
        rest += sentence(p.x(), p.y());
    }
    module(rest);
    const QImage image = paintGraph();
    QCOMPARE(w.calibrationTab()->StaticCalibrationGuidance->text(), QStringLiteral("72 points collected\nFull turn collected: press Stop"));
    // The cross at the fitted centre, in the overlay's colour.
    const calgraph::Scaling s = calgraph::scale(w.calibrationTab()->mUserCalDataX.constData(), w.calibrationTab()->mUserCalDataY.constData(), 72);
    const QPoint centre = calgraph::pixel(s, 0.05f, -0.03f, 448, 448);
    int crossPixels = 0;
    for (int d = -5; d <= 5; ++d)
        crossPixels += isOverlay(image.pixel(centre + QPoint(d, 0))) + isOverlay(image.pixel(centre + QPoint(0, d)));
    QVERIFY2(crossPixels >= 18, qPrintable(QString::number(crossPixels)));

    f->settle();
    w.calibrationTab()->PushCalibrationStart->click();
    QCOMPARE(f->port->takeWritten(), QByteArray("h\r"));
    QCOMPARE(w.calibrationTab()->StaticCalibrationGuidance->text(), QStringLiteral("72 points collected"));
    const QString result = w.calibrationTab()->StaticCalibrationResult->text();
    // The coverage is said once, in the result.
    QCOMPARE((w.calibrationTab()->StaticCalibrationGuidance->text() + result).count(QStringLiteral("360° of 360° covered")), 1);
    QVERIFY2(result.startsWith(QStringLiteral("Good calibration.\n")), qPrintable(result));
    QVERIFY2(result.contains(QStringLiteral("Centre: X 0.0500, Y -0.0300")), qPrintable(result));
    QVERIFY2(result.contains(QStringLiteral("Soft iron: ratio 0.818")), qPrintable(result));
    // A point still on its way counts, then the module confirms the end.
    const QPointF late = onEllipse(5, 72, 0.05, -0.03, 0.22, 0.18, 7);
    module(sentence(late.x(), late.y()) + "$h*\r\n$mpcal=d*\r\n");
    QCOMPARE(f->port->takeWritten(), QByteArray("mpcal=d\rsave\r"));
    QCOMPARE(w.calibrationTab()->StaticCalibrationGuidance->text(), QStringLiteral("73 points collected"));
    const QStringList log = f->newLog();
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0], QStringLiteral("Stopped user calibration."));
    QVERIFY2(log[1].startsWith(QStringLiteral("Calibration result: good calibration; hard iron 0.0583 (29.2% of the "
                                              "field), soft-iron ratio 0.818")),
             qPrintable(log[1]));
    QVERIFY(log[1].contains(QStringLiteral("360° of 360° covered")));

    // Clear asks first: No leaves everything as it was and sends nothing.
    f->port->takeWritten();
    f->prompter.prepareAnswer(false);
    w.calibrationTab()->PushCalibrationClear->click();
    QCOMPARE(f->prompter.shown.value(0), QStringLiteral("Erase the calibration stored in the module?"));
    QCOMPARE(f->port->takeWritten(), QByteArray());
    QCOMPARE(w.calibrationTab()->mUserCalDataCount, 73);
    QVERIFY(!w.calibrationTab()->StaticCalibrationResult->text().isEmpty());
    QCOMPARE(f->newLog(), log);  // nothing logged since
    // Yes erases it, and Clear empties the figures with the points.
    f->prompter.prepareAnswer(true);
    w.calibrationTab()->PushCalibrationClear->click();
    QCOMPARE(f->prompter.shown.size(), 2);
    QCOMPARE(f->port->takeWritten(), QByteArray("cc\r"));
    QVERIFY(w.calibrationTab()->StaticCalibrationGuidance->text().isEmpty());
    QVERIFY(w.calibrationTab()->StaticCalibrationResult->text().isEmpty());
    QVERIFY(!w.calibrationReport()->analysis().enoughData());
}

void TestCalibrationReport::tooFewPointsShowNoFigures()
{
    startCollecting();
    WdwMain& w = *f->window;
    module(sentence(1, 0) + sentence(0, 1) + sentence(-1, 0) + sentence(0, -1));
    w.calibrationTab()->PushCalibrationStart->click();
    QCOMPARE(w.calibrationTab()->StaticCalibrationResult->text(),
             QStringLiteral("Not enough data: a calibration needs at least five points spread round a circle."));
    f->settle();
    module("$h*\r\n$mpcal=d*\r\n");
    QCOMPARE(f->newLog(), QStringList{QStringLiteral("Calibration result: not enough data (4 points)")});
    // The points of a stray stream before the module's start do not count.
    w.calibrationTab()->PushCalibrationStart->click();
    module(sentence(5, 5) + sentence(6, 6));
    QCOMPARE(w.calibrationTab()->mUserCalDataCount, 6);
    module("$em=e*\r\n$mpcal=e*\r\n");
    QCOMPARE(w.calibrationTab()->mUserCalDataCount, 0);
    paintGraph();
    QCOMPARE(w.calibrationTab()->StaticCalibrationGuidance->text(),
             QStringLiteral("No points yet\nTurn the module slowly through a full circle, held level"));
}

void TestCalibrationReport::overlayLeavesTheTraceAsItIs()
{
    WdwMain& w = *f->window;
    const int n = 150;
    w.calibrationTab()->mUserCalDataX.resize(n);
    w.calibrationTab()->mUserCalDataY.resize(n);
    for (int k = 0; k < n; ++k) {
        const QPointF p = onEllipse(k, n, 120, -40, 300, 180);
        w.calibrationTab()->mUserCalDataX[k] = float(p.x());
        w.calibrationTab()->mUserCalDataY[k] = float(p.y());
    }
    w.calibrationTab()->mUserCalDataCount = n;
    const QImage image = paintGraph();
    QVERIFY(w.calibrationReport()->analysis().enoughData());

    // The trace alone, drawn the way the graph draws it.
    const calgraph::Scaling s = calgraph::scale(w.calibrationTab()->mUserCalDataX.constData(), w.calibrationTab()->mUserCalDataY.constData(), n);
    QPolygon line(n);
    for (int k = 0; k < n; ++k) line[k] = calgraph::pixel(s, w.calibrationTab()->mUserCalDataX[k], w.calibrationTab()->mUserCalDataY[k], 448, 448);
    QImage trace(449, 449, QImage::Format_ARGB32_Premultiplied);
    trace.fill(Qt::transparent);
    calgraph::drawPolyline(trace, line, qRgb(0, 0, 255));

    int overlay = 0;
    for (int y = 0; y < 449; ++y) {
        for (int x = 0; x < 449; ++x) {
            const bool blue = isBlue(trace.pixel(x, y));
            if (isBlue(image.pixel(x, y)) != blue)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 differs from the trace").arg(x).arg(y)));
            if (!blue) {
                const QRgb c = image.pixel(x, y);
                QVERIFY2(qAlpha(c) == 0 || isOverlay(c), qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
                overlay += isOverlay(c);
            }
        }
    }
    // The cross and whatever of the ellipse the trace leaves uncovered.
    QVERIFY2(overlay >= 20, qPrintable(QString::number(overlay)));
}

void TestCalibrationReport::exportWritesThePoints()
{
    WdwMain& w = *f->window;
    // The arrays may hold more than the count; only the counted points are written.
    w.calibrationTab()->mUserCalDataX = {-12.5f, 140.0f, 0.1f, 99.0f};
    w.calibrationTab()->mUserCalDataY = {30.25f, -40.0f, 1e-7f, 99.0f};
    w.calibrationTab()->mUserCalDataCount = 3;
    const QString path = f->prefsFolder.filePath(QStringLiteral("points.txt"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an older file\n");
    old.close();
    f->prompter.prepareSave(path);
    w.calibrationTab()->PushCalibrationExport->click();
    QCOMPARE(f->prompter.lastDefaultName, QStringLiteral("ZunoStudioCalibration"));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("Index\tX\tY\t\n0\t-12.5\t30.25\t\n1\t140\t-40\t\n2\t0.1\t1e-07\t\n"));
    QVERIFY(f->prompter.shown.isEmpty());

    // Cancelled: nothing written, nothing said.
    f->prompter.prepareSave(QString());
    w.calibrationTab()->PushCalibrationExport->click();
    QVERIFY(f->prompter.shown.isEmpty());
}

void TestCalibrationReport::exportFailureLeavesNoFile()
{
    WdwMain& w = *f->window;
    w.calibrationTab()->mUserCalDataX = {1, 2};
    w.calibrationTab()->mUserCalDataY = {3, 4};
    w.calibrationTab()->mUserCalDataCount = 2;
    const QString path = f->prefsFolder.filePath(QStringLiteral("missing/points.txt"));
    f->prompter.prepareSave(path);
    w.calibrationTab()->PushCalibrationExport->click();
    QCOMPARE(f->prompter.shown.size(), 1);
    QVERIFY(f->prompter.shown[0].startsWith(QStringLiteral("The file ")));
    QVERIFY(!QFile::exists(path));
}

void TestCalibrationReport::simulatedModuleDistortionFound_data()
{
    QTest::addColumn<double>("hardX");
    QTest::addColumn<double>("hardY");
    QTest::addColumn<double>("softY");
    QTest::addColumn<double>("noise");
    QTest::newRow("the module as it comes") << ZunoMotion().hardIronX << ZunoMotion().hardIronY
                                            << ZunoMotion().softIronY << ZunoMotion().noise;
    QTest::newRow("strong soft iron, more noise") << -0.05 << 0.09 << 0.7 << 0.004;
    QTest::newRow("Y stretched beyond X") << 0.02 << 0.03 << 1.25 << 0.002;
}

void TestCalibrationReport::simulatedModuleDistortionFound()
{
    QFETCH(double, hardX);
    QFETCH(double, hardY);
    QFETCH(double, softY);
    QFETCH(double, noise);
    f.reset();
    ZunoSettings settings;
    settings.asicPeriodRow = 0;  // a sample every few milliseconds
    ZunoMotion motion;
    motion.hardIronX = hardX;
    motion.hardIronY = hardY;
    motion.softIronY = softY;
    motion.noise = noise;
    motion.calibrationTurnRate = 240;  // a turn in 1.5 s

    QTemporaryDir folder;
    QVERIFY(writePreferencesForFirstPort(folder.path()));
    PortList ports;
    ports.add(createSimulatedModulePort(nullptr, settings, motion));
    ScriptedPrompter prompter;
    FixedClock clock;
    WdwMainEnvironment env{&ports, &prompter, &clock, folder.path(), {}};
    WdwMain w(env);
    QTRY_VERIFY_WITH_TIMEOUT(w.link()->mConnected && !w.link()->mReadConfiguration, kPatience);

    w.TabMain->setCurrentIndex(2);
    w.calibrationTab()->PushCalibrationStart->click();
    // More than a full turn.
    QTRY_VERIFY_WITH_TIMEOUT(w.calibrationTab()->mUserCalDataCount >= 400, kPatience);
    w.calibrationTab()->PushCalibrationStart->click();
    QTRY_VERIFY_WITH_TIMEOUT(!w.link()->mUserCalibration, kPatience);

    // The figures as shown, against the simulation's own.
    const QString shown = w.calibrationTab()->StaticCalibrationResult->text();
    const double offset = numberAfter(shown, QStringLiteral("Hard iron: (-?[0-9.]+)"));
    const double ratio = numberAfter(shown, QStringLiteral("ratio ([0-9.]+)"));
    const double trueOffset = std::hypot(hardX, hardY);
    const double trueRatio = std::min(softY, 1 / softY);
    QVERIFY2(std::fabs(offset / trueOffset - 1) < 0.02,
             qPrintable(QStringLiteral("offset %1 against %2\n%3").arg(offset).arg(trueOffset).arg(shown)));
    QVERIFY2(std::fabs(ratio / trueRatio - 1) < 0.02,
             qPrintable(QStringLiteral("ratio %1 against %2\n%3").arg(ratio).arg(trueRatio).arg(shown)));
    const calanalysis::Analysis& a = w.calibrationReport()->analysis();
    QCOMPARE(a.sectors, calanalysis::kSectors);
    // Soft iron along Y: the major axis lies along X, or along Y when Y is stretched.
    QVERIFY2(std::fabs(std::fabs(a.fit.ellipse.tiltDegrees) - (softY < 1 ? 0 : 90)) < 2,
             qPrintable(QString::number(a.fit.ellipse.tiltDegrees)));
    w.allowClose();
}

void TestCalibrationReport::unreadableSentencesGiveNoPoint_data()
{
    QTest::addColumn<QByteArray>("garbled");
    const QByteArray beyondFloat = "1" + QByteArray(45, '0');
    const QByteArray beyondDouble = QByteArray(400, '9');
    QTest::newRow("X beyond a float") << "$X" + beyondFloat + "Y0.1Z0.4T20.0*00\r\n";
    QTest::newRow("Y beyond a float, negative") << "$X0.1Y-" + beyondFloat + "Z0.4T20.0*00\r\n";
    QTest::newRow("X beyond a double") << "$X" + beyondDouble + "Y0.1Z0.4T20.0*00\r\n";
    QTest::newRow("both, with the error flag") << "$X" + beyondDouble + ":Y" + beyondDouble + ":E*00\r\n";
}

// A number beyond a float is no point: not stored, drawn or exported, and counted.
void TestCalibrationReport::unreadableSentencesGiveNoPoint()
{
    QFETCH(QByteArray, garbled);
    startCollecting();
    WdwMain& w = *f->window;
    QByteArray bytes;
    for (int k = 0; k < 40; ++k) {
        const QPointF p = onEllipse(k, 40, 0.05, -0.03, 0.22, 0.18);
        bytes += sentence(p.x(), p.y());
        if (k % 13 == 5) bytes += garbled;
    }
    module(bytes);
    QCOMPARE(w.calibrationTab()->mUserCalDataCount, 40);
    for (int k = 0; k < 40; ++k)
        QVERIFY(std::isfinite(w.calibrationTab()->mUserCalDataX[k]) && std::isfinite(w.calibrationTab()->mUserCalDataY[k]));
    const QImage image = paintGraph();
    QList<const QLabel*> labels(w.calibrationTab()->UserCalGraphX.begin(), w.calibrationTab()->UserCalGraphX.end());
    labels += QList<const QLabel*>(w.calibrationTab()->UserCalGraphY.begin(), w.calibrationTab()->UserCalGraphY.end());
    for (const QLabel* label : labels)
        QVERIFY2(!label->text().contains(QLatin1String("nan")) && !label->text().contains(QLatin1String("inf")),
                 qPrintable(label->text()));
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) blue += isBlue(image.pixel(x, y));
    QVERIFY2(blue > 500, qPrintable(QString::number(blue)));  // the ellipse, not a blank plot
    w.calibrationTab()->PushCalibrationStart->click();
    const QString result = w.calibrationTab()->StaticCalibrationResult->text();
    QVERIFY2(result.startsWith(QStringLiteral("Good calibration.")), qPrintable(result));
    QVERIFY2(result.endsWith(QStringLiteral("\n3 unreadable sentences ignored")), qPrintable(result));
    f->settle();
    module("$h*\r\n$mpcal=d*\r\n");
    const QStringList log = f->newLog();
    QCOMPARE(log.size(), 1);
    QVERIFY2(log[0].endsWith(QStringLiteral(", 3 unreadable sentences ignored")), qPrintable(log[0]));
    // A new calibration counts afresh.
    w.calibrationTab()->PushCalibrationStart->click();
    module("$em=e*\r\n$mpcal=e*\r\n");
    w.calibrationTab()->PushCalibrationStart->click();
    QVERIFY(!w.calibrationTab()->StaticCalibrationResult->text().contains(QLatin1String("unreadable")));
}

// The simulated module's own circle with one wild sentence in twenty: the figures
// still find its centre and ratio, and the graph's scale is the circle's.
void TestCalibrationReport::wildPointsFromTheModule()
{
    startCollecting();
    WdwMain& w = *f->window;
    ZunoSettings settings;
    settings.asicPeriodRow = 0;
    ZunoMotion motion;
    motion.calibrationTurnRate = 240;
    ZunoModule sim(settings, motion);
    sim.receive("em=e\rmpcal=e\rgo\r");
    const QList<QByteArray> lines = sim.advance(2000).split('\n');
    QByteArray bytes;
    int wild = 0, sentences = 0;
    for (const QByteArray& line : lines) {
        if (!line.startsWith("$X") && !line.startsWith("$C")) continue;
        bytes += line + '\n';
        ++sentences;
        if (sentences % 20 == 7) {
            ++wild;
            bytes += wild % 2 ? sentence(99999999999.0, 0.1) : sentence(-3.5 * wild, 2.0 * wild);
        }
    }
    QVERIFY2(sentences > 300, qPrintable(QString::number(sentences)));
    module(bytes);
    const QImage image = paintGraph();
    // The circle fills the plot: its scale is not the wild points'.
    const calgraph::Scaling s =
        calgraph::scale(w.calibrationTab()->mUserCalDataX.constData(), w.calibrationTab()->mUserCalDataY.constData(), w.calibrationTab()->mUserCalDataCount,
                        [&](int k) { return std::fabs(w.calibrationTab()->mUserCalDataX[k]) < 1 && std::fabs(w.calibrationTab()->mUserCalDataY[k]) < 1; });
    QCOMPARE(w.calibrationTab()->UserCalGraphY[0]->text(), calgraph::formatLabel(s.xMin));
    QCOMPARE(w.calibrationTab()->UserCalGraphX[0]->text(), calgraph::formatLabel(s.yMin));
    // The wild points are marked at the edge in their own colour.
    int marks = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            marks += QColor(image.pixel(x, y)).rgb() == CalibrationReport::outlierColour().rgb() && qAlpha(image.pixel(x, y));
    QVERIFY2(marks > 0, "no outlier drawn");
    w.calibrationTab()->PushCalibrationStart->click();
    const QString shown = w.calibrationTab()->StaticCalibrationResult->text();
    const double cx = numberAfter(shown, QStringLiteral("Centre: X (-?[0-9.]+)"));
    const double cy = numberAfter(shown, QStringLiteral("Centre: X -?[0-9.]+, Y (-?[0-9.]+)"));
    const double ratio = numberAfter(shown, QStringLiteral("ratio ([0-9.]+)"));
    const double offset = std::hypot(motion.hardIronX, motion.hardIronY);
    QVERIFY2(std::hypot(cx - motion.hardIronX, cy - motion.hardIronY) < 0.05 * offset, qPrintable(shown));
    QVERIFY2(std::fabs(ratio / motion.softIronY - 1) < 0.05, qPrintable(shown));
    QVERIFY2(shown.endsWith(QStringLiteral("\n%1 outliers left out").arg(wild)), qPrintable(shown));
}

// Once a place is known and the unit is said, the result compares the field the module
// saw (the fitted ellipse's mean radius) with the model's H there; with the unit unknown
// or counts it is the result as before, not a word more.
void TestCalibrationReport::fieldCheckFollowsUnitAndPlace()
{
    f->clock.fixNow(QDateTime(QDate(2026, 7, 2), QTime(10, 0)));
    const fieldlookup::Entry berlin{"52 31.2 N", "13 24.6 E", "35", "2026-07-02"};
    const double expected = fieldlookup::lookUp(berlin).field.horizontal;  // nT
    QVERIFY(expected > 18000 && expected < 19500);
    startCollecting();
    WdwMain& w = *f->window;
    CalibrationTab& tab = *w.calibrationTab();
    QCOMPARE(tab.PopupMagnetometerUnit->currentText(), QStringLiteral("unknown"));
    // The module saw 35 % less than the model's field, in gauss: an ellipse whose
    // semi-axes average 0.65 H.
    const double radius = 0.65 * expected / 1e5;
    QByteArray turn;
    for (int k = 0; k < 72; ++k) {
        const QPointF p = onEllipse(k, 72, 0.02, -0.01, radius * 1.1, radius * 0.9, 2);
        turn += sentence(p.x(), p.y());
    }
    module(turn);
    tab.PushCalibrationStart->click();
    const QString before = calanalysis::resultText(w.calibrationReport()->analysis());
    QCOMPARE(tab.StaticCalibrationResult->text(), before);
    const double seen = w.calibrationReport()->analysis().radius;
    QVERIFY(std::fabs(seen / radius - 1) < 0.01);

    // Gauss, but no place yet.
    tab.PopupMagnetometerUnit->setCurrentIndex(1);
    QCOMPARE(tab.StaticCalibrationResult->text(),
             before + QStringLiteral("\nHorizontal field %1 G; for the field expected here, look up the place on the "
                                     "Configuration tab.")
                          .arg(QString::number(seen, 'f', 3)));
    // A place looked up: the comparison and its reading.
    f->prompter.prepareLookup(QStringList{berlin.latitude, berlin.longitude, berlin.height});
    w.configurationTab()->PushDeclinationLookup->click();
    const QString check = QStringLiteral("\nHorizontal field %1 G, expected %2 G here (-35 %)\n35 % weaker than "
                                         "expected: steel or a magnet near the module? A calibration made here may "
                                         "not hold elsewhere.")
                              .arg(QString::number(seen, 'f', 3), QString::number(expected / 1e5, 'f', 3));
    QCOMPARE(tab.StaticCalibrationResult->text(), before + check);
    QCOMPARE(tab.resultText(), (before + check).trimmed());
    // The same readings said to be microtesla are a hundredth of the field: the unit is doubted.
    tab.PopupMagnetometerUnit->setCurrentIndex(2);
    QVERIFY2(tab.StaticCalibrationResult->text().endsWith(
                 QStringLiteral("\nHorizontal field %1 µT, expected %2 µT here (-99 %)\n99 % weaker than expected: is "
                                "the unit right? If so, steel or a magnet is near the module.")
                     .arg(QString::number(seen, 'f', 1), QString::number(expected / 1e3, 'f', 1))),
             qPrintable(tab.StaticCalibrationResult->text()));
    // Nothing in counts or unknown.
    tab.PopupMagnetometerUnit->setCurrentIndex(4);
    QCOMPARE(tab.StaticCalibrationResult->text(), before);
    tab.PopupMagnetometerUnit->setCurrentIndex(0);
    QCOMPARE(tab.StaticCalibrationResult->text(), before);
    // The log line of the calibration is as it was.
    tab.PopupMagnetometerUnit->setCurrentIndex(1);
    f->settle();
    module("$h*\r\n$mpcal=d*\r\n");
    const QStringList log = f->newLog();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0], calanalysis::logText(w.calibrationReport()->analysis()));
    QVERIFY(tab.StaticCalibrationResult->text().endsWith(check));
}

QTEST_MAIN(TestCalibrationReport)
#include "test_calibrationreport.moc"
