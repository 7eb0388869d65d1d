// The painted calibration graph: known points land on the expected pixels, in blue,
// and everything else shows the grid behind: see-through at first, then drawn by the
// graph itself from a picture of the grid, so that the grid is not painted per frame.
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "fixedclock.h"
#include "link/portlist.h"
#include "paintcounter.h"
#include "scriptedprompter.h"
#include "ui/controls.h"
#include "windowparts.h"

class TestCalibrationGraph : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pointsLandOnExpectedPixels();
    void fewerThanTwoPointsDrawNothingAndKeepLabels();
    void onlyPointsBelowTheCountAreDrawn();
    void shownGraphPaintsTheGridItself();

private:
    WdwMainEnvironment environment();
    QImage paintGraph();
    void setPoints(const QVector<float>& x, const QVector<float>& y);

    QTemporaryDir mFolder;
    PortList mPorts;
    ScriptedPrompter mPrompter;
    FixedClock mClock;
    std::unique_ptr<WdwMain> mWindow;
};

WdwMainEnvironment TestCalibrationGraph::environment()
{
    WdwMainEnvironment env;
    env.ports = &mPorts;
    env.prompter = &mPrompter;
    env.clock = &mClock;
    env.preferencesFolder = mFolder.path();
    return env;
}

void TestCalibrationGraph::init()
{
    mWindow = std::make_unique<WdwMain>(environment());
    mWindow->calibrationTab()->CanvasUserCalGraph->setGeometry(0, 0, 449, 449);
}

void TestCalibrationGraph::cleanup() { mWindow.reset(); }

void TestCalibrationGraph::setPoints(const QVector<float>& x, const QVector<float>& y)
{
    mWindow->calibrationTab()->mUserCalDataX = x;
    mWindow->calibrationTab()->mUserCalDataY = y;
    mWindow->calibrationTab()->mUserCalDataCount = int(x.size());
}

QImage TestCalibrationGraph::paintGraph()
{
    QImage image(449, 449, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The canvas's own painting only: the two grid lines that lie inside it are
    // controls of the layout, not the graph.
    mWindow->calibrationTab()->CanvasUserCalGraph->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

static bool isBlue(QRgb c) { return qAlpha(c) == 255 && qRed(c) == 0 && qGreen(c) == 0 && qBlue(c) == 255; }

void TestCalibrationGraph::pointsLandOnExpectedPixels()
{
    // X spans 0..14, Y spans 0..7: one unit a division on both axes (32 px).
    setPoints({0, 14, 14}, {0, 0, 7});
    const QImage image = paintGraph();

    // The first segment runs along the bottom edge, the second up the right edge.
    QVERIFY(isBlue(image.pixel(0, 448)));
    QVERIFY(isBlue(image.pixel(224, 448)));
    QVERIFY(isBlue(image.pixel(448, 448)));
    QVERIFY(isBlue(image.pixel(448, 448 - 7 * 32)));
    QVERIFY(!isBlue(image.pixel(448, 448 - 7 * 32 - 2)));
    // Away from the line the canvas stays transparent: the grid shows through.
    QCOMPARE(qAlpha(image.pixel(100, 100)), 0);
    QCOMPARE(qAlpha(image.pixel(224, 300)), 0);

    QCOMPARE(mWindow->calibrationTab()->UserCalGraphY[0]->text(), QString("0.00"));
    QCOMPARE(mWindow->calibrationTab()->UserCalGraphY[7]->text(), QString("14.00"));
    QCOMPARE(mWindow->calibrationTab()->UserCalGraphX[0]->text(), QString("0.00"));
    QCOMPARE(mWindow->calibrationTab()->UserCalGraphX[14]->text(), QString("14.00"));
}

void TestCalibrationGraph::fewerThanTwoPointsDrawNothingAndKeepLabels()
{
    setPoints({-3, 11}, {2, 16});
    paintGraph();
    QCOMPARE(mWindow->calibrationTab()->UserCalGraphY[0]->text(), QString("-3.00"));

    mWindow->calibrationTab()->mUserCalDataCount = 1;  // as after Clear and one new point
    const QImage image = paintGraph();
    for (int y = 0; y < 449; y += 7)
        for (int x = 0; x < 449; x += 7) QCOMPARE(qAlpha(image.pixel(x, y)), 0);
    QCOMPARE(mWindow->calibrationTab()->UserCalGraphY[0]->text(), QString("-3.00"));
}

void TestCalibrationGraph::onlyPointsBelowTheCountAreDrawn()
{
    // Resetting the count does not shrink the arrays; stale entries must not count.
    setPoints({0, 14, 1000}, {0, 14, -1000});
    mWindow->calibrationTab()->mUserCalDataCount = 2;
    const QImage image = paintGraph();
    QVERIFY(isBlue(image.pixel(0, 448)));
    QVERIFY(isBlue(image.pixel(448, 0)));
    QCOMPARE(mWindow->calibrationTab()->UserCalGraphX[14]->text(), QString("14.00"));
}

// On screen the graph takes a picture of the panel and grid behind it and paints
// opaque: the grid lines are in its own painting, the trace on them, and once the
// points are cleared the grid alone (an opaque canvas keeps nothing of the last frame).
void TestCalibrationGraph::shownGraphPaintsTheGridItself()
{
    WdwMain w(environment());  // the layout's own geometry
    w.show();
    w.TabMain->setCurrentIndex(2);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.calibrationTab()->mUserCalDataX = {0, 14, 14};
    w.calibrationTab()->mUserCalDataY = {0, 0, 7};
    w.calibrationTab()->mUserCalDataCount = 3;
    w.calibrationTab()->CanvasUserCalGraph->update();
    QTRY_VERIFY(w.calibrationTab()->CanvasUserCalGraph->testAttribute(Qt::WA_OpaquePaintEvent));

    auto canvasAlone = [&] {
        QImage image(449, 449, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        w.calibrationTab()->CanvasUserCalGraph->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    };
    const QRgb gridLine = qRgb(176, 176, 176);
    QImage image = canvasAlone();
    QVERIFY(isBlue(image.pixel(224, 448)));        // the trace along the bottom
    QCOMPARE(image.pixel(100, 32), gridLine);      // a horizontal grid line, away from the trace
    QCOMPARE(image.pixel(32 * 5, 200), gridLine);  // a vertical one
    QCOMPARE(qAlpha(image.pixel(100, 100)), 255);  // the panel between the lines, opaque
    QVERIFY(image.pixel(100, 100) != gridLine);
    // What the graph paints is what the window shows there.
    const QImage shown = w.grab(QRect(w.calibrationTab()->CanvasUserCalGraph->mapTo(&w, QPoint(0, 0)), QSize(440, 440))).toImage();
    QCOMPARE(shown.convertToFormat(QImage::Format_RGB32), image.copy(0, 0, 440, 440).convertToFormat(QImage::Format_RGB32));

    // A new frame paints the graph (and the two lines on it) but nothing of what lies
    // behind it: the panel and the grid's lines are in the picture.
    PaintCounter counter;
    const auto everything = w.findChildren<QWidget*>();
    for (QWidget* child : everything) child->installEventFilter(&counter);
    for (int k = 0; k < 5; ++k) {
        w.calibrationTab()->mUserCalDataX.append(7.0f + float(k));
        w.calibrationTab()->mUserCalDataY.append(3.0f);
        w.calibrationTab()->mUserCalDataCount = int(w.calibrationTab()->mUserCalDataX.size());
        w.calibrationTab()->CanvasUserCalGraph->update();
        QTest::qWait(40);
    }
    QTRY_COMPARE(counter.byName.value("CanvasUserCalGraph"), 5);  // a loaded machine may paint late
    QCOMPARE(counter.byName.value("Canvas2"), 0);
    for (int line = 1; line <= 28; ++line) QCOMPARE(counter.byName.value(QStringLiteral("Separator%1").arg(line)), 0);

    w.calibrationTab()->mUserCalDataCount = 0;  // cleared
    image = canvasAlone();
    QVERIFY(!isBlue(image.pixel(224, 448)));
    QCOMPARE(image.pixel(100, 32), gridLine);
    QCOMPARE(qAlpha(image.pixel(224, 448)), 255);
}

QTEST_MAIN(TestCalibrationGraph)
#include "test_calibrationgraph.moc"
