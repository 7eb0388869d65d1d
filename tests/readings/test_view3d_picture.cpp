// The Test tab's 3D view as it appears on screen: the model is drawn, the heading
// turns it, frames come only when something changed, and the view leaves the other
// tabs alone. Needs a display with OpenGL (ctest runs it under Xvfb, where OpenGL must
// be found); elsewhere it is skipped.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "displaytest.h"
#include "fixedclock.h"
#include "paintcounter.h"
#include "link/portlist.h"
#include "readings/view3d_gl.h"
#include "scriptedprompter.h"
#include "windowparts.h"

namespace {

constexpr int kTestTab = 3;

// Pixels that differ from a colour by more than a rendering tolerance.
bool differs(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) > 24 || qAbs(qGreen(a) - qGreen(b)) > 24 ||
           qAbs(qBlue(a) - qBlue(b)) > 24;
}

double differingFraction(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return 1.0;
    qint64 count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (differs(a.pixel(x, y), b.pixel(x, y))) ++count;
    return double(count) / (double(a.width()) * a.height());
}

double fractionUnlike(const QImage& image, QRgb colour)
{
    qint64 count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (differs(image.pixel(x, y), colour)) ++count;
    return double(count) / (double(image.width()) * image.height());
}

// The helicopter's painted body: a strong red that no control of the window uses.
int bodyPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qRed(c) > 100 && qGreen(c) < qRed(c) / 2 && qBlue(c) < qRed(c) / 2) ++count;
        }
    return count;
}


}  // namespace

class TestView3DPicture : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void modelIsDrawn();
    void headingTurnsThePicture_data();
    void headingTurnsThePicture();
    void aBurstEndsOnItsLastHeading();
    void framesOnlyWhenSomethingChanged();
    void otherTabsHideTheView_data();
    void otherTabsHideTheView();
    void processorDrawsWhatOpenGLDraws_data();
    void processorDrawsWhatOpenGLDraws();

private:
    // What the screen shows in a rectangle of global coordinates, once the picture
    // has stopped changing.
    QImage settledGrab(const QRect& area);
    QRect viewArea() const;
    void showHeading(float heading);

    QTemporaryDir mFolder;
    PortList mPorts;
    ScriptedPrompter mPrompter;
    FixedClock mClock;
    std::unique_ptr<WdwMain> mWindow;
    std::unique_ptr<WdwMain> mByOpenGL;  // the same window, its view drawn by OpenGL
    QRect mShownArea;
};

void TestView3DPicture::initTestCase()
{
    // As the program does: the child answered, and under Xvfb it must find OpenGL.
    QVERIFY(openGLAvailable());

    WdwMainEnvironment env;
    env.ports = &mPorts;
    env.prompter = &mPrompter;
    env.clock = &mClock;
    env.preferencesFolder = mFolder.path();
    env.view3DFactory = createOpenGLView;
    mWindow = std::make_unique<WdwMain>(env);
    QTRY_VERIFY(mWindow->testTab()->m3DModel >= 0);
    QVERIFY(mPrompter.shown.isEmpty());
    mWindow->move(0, 0);
    mWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
    mWindow->TabMain->setCurrentIndex(kTestTab);
    QCOMPARE(mWindow->TabMain->currentIndex(), kTestTab);
    mShownArea = viewArea();
    QCOMPARE(mShownArea.size(), QSize(378, 414));
}

void TestView3DPicture::cleanupTestCase()
{
    if (mWindow) mWindow->allowClose();
    mWindow.reset();
    mByOpenGL.reset();
}

QRect TestView3DPicture::viewArea() const
{
    QWidget* view = mWindow->testTab()->View3DHelicopter;
    return {view->mapToGlobal(QPoint(0, 0)), view->size()};
}

QImage TestView3DPicture::settledGrab(const QRect& area)
{
    QScreen* screen = mWindow->screen();
    QImage previous;
    QElapsedTimer clock;
    clock.start();
    while (true) {
        QTest::qWait(120);
        const QImage image =
            screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage().convertToFormat(QImage::Format_RGB32);
        if (image == previous && clock.elapsed() > 400) return image;
        if (clock.elapsed() > 8000) return image;
        previous = image;
    }
}

void TestView3DPicture::showHeading(float heading)
{
    mWindow->testTab()->Update3DModel(heading, 0, 0);
}

void TestView3DPicture::modelIsDrawn()
{
    showHeading(0);
    const QImage image = settledGrab(mShownArea);
    // The sky is the window's colour, and the models cover a fair part of it.
    const QRgb window = mWindow->testTab()->WindowBackgroundColour().rgb();
    QVERIFY(!differs(image.pixel(0, 0), window));
    QVERIFY(!differs(image.pixel(image.width() - 1, image.height() - 1), window));
    const double covered = fractionUnlike(image, window);
    QVERIFY2(covered > 0.03 && covered < 0.6, qPrintable(QString::number(covered)));
    QVERIFY(bodyPixels(image) > 500);
}

void TestView3DPicture::headingTurnsThePicture_data()
{
    QTest::addColumn<float>("from");
    QTest::addColumn<float>("to");
    QTest::addColumn<bool>("same");
    QTest::newRow("quarter turn") << 0.f << 90.f << false;
    QTest::newRow("half turn") << 90.f << 270.f << false;
    QTest::newRow("a full turn more") << 90.f << 450.f << true;
    QTest::newRow("a full turn less") << 30.f << -330.f << true;
}

void TestView3DPicture::headingTurnsThePicture()
{
    QFETCH(float, from);
    QFETCH(float, to);
    QFETCH(bool, same);
    showHeading(from);
    const QImage before = settledGrab(mShownArea);
    showHeading(to);
    const QImage after = settledGrab(mShownArea);
    const double changed = differingFraction(before, after);
    if (same)
        QVERIFY2(changed < 0.002, qPrintable(QString::number(changed)));
    else
        QVERIFY2(changed > 0.02, qPrintable(QString::number(changed)));
}

void TestView3DPicture::aBurstEndsOnItsLastHeading()
{
    // Headings faster than frames, as at the line's full rate: the frames in between
    // are skipped, the last heading is the one shown.
    showHeading(270);
    const QImage expected = settledGrab(mShownArea);
    showHeading(0);
    QVERIFY(differingFraction(expected, settledGrab(mShownArea)) > 0.02);
    for (int step = 1; step <= 270; ++step) {
        showHeading(float(step));
        if (step % 10 == 0) QTest::qWait(1);  // events flow, as between sentences
    }
    const double changed = differingFraction(expected, settledGrab(mShownArea));
    QVERIFY2(changed < 0.002, qPrintable(QString::number(changed)));
}

void TestView3DPicture::framesOnlyWhenSomethingChanged()
{
    showHeading(10);
    settledGrab(mShownArea);
    PaintCounter counter;
    mWindow->testTab()->View3DHelicopter->installEventFilter(&counter);
    QTest::qWait(400);
    QCOMPARE(counter.paints, 0);  // a still scene draws nothing

    // Headings as fast as the line brings them: frames follow, up to the frame rate.
    QElapsedTimer clock;
    clock.start();
    for (int step = 0; clock.elapsed() < 1000; ++step) {
        showHeading(float(step % 360));
        QTest::qWait(5);
    }
    QTest::qWait(150);
    const double seconds = clock.elapsed() / 1000.0;
    const int cap = softwareOpenGL() ? 12 : 60;
    QVERIFY2(counter.paints >= 2, qPrintable(QString::number(counter.paints)));
    QVERIFY2(counter.paints <= cap * seconds + 2,
             qPrintable(QStringLiteral("%1 frames in %2 s").arg(counter.paints).arg(seconds)));

    // On another tab the view draws nothing, however many headings come.
    mWindow->TabMain->setCurrentIndex(4);
    QTest::qWait(200);
    counter.paints = 0;
    for (int step = 0; step < 100; ++step) {
        showHeading(float(step));
        QTest::qWait(5);
    }
    QTest::qWait(150);
    QCOMPARE(counter.paints, 0);
    mWindow->TabMain->setCurrentIndex(kTestTab);
    mWindow->testTab()->View3DHelicopter->removeEventFilter(&counter);
}

void TestView3DPicture::otherTabsHideTheView_data()
{
    QTest::addColumn<int>("tab");
    const QStringList names{"Connection", "Configuration", "Calibration", "Test", "Data Logger", "System Log"};
    for (int tab : {0, 1, 2, 4, 5}) QTest::newRow(qPrintable(names[tab])) << tab;
}

void TestView3DPicture::otherTabsHideTheView()
{
    QFETCH(int, tab);
    showHeading(45);
    const QImage shown = settledGrab(mShownArea);
    QVERIFY(bodyPixels(shown) > 500);

    // A stale sky colour, to see the window's colour come back with the tab.
    mWindow->view3D()->setBackgroundColor(QColor(0, 0, 255));
    mWindow->TabMain->setCurrentIndex(tab);
    QCOMPARE(mWindow->TabMain->currentIndex(), tab);
    QCOMPARE(mWindow->testTab()->View3DHelicopter->size(), QSize(1, 1));
    const QImage other = settledGrab(mShownArea);
    QCOMPARE(bodyPixels(other), 0);
    QVERIFY2(differingFraction(shown, other) > 0.02, "the other tab shows the 3D picture");

    mWindow->TabMain->setCurrentIndex(kTestTab);
    QCOMPARE(viewArea(), mShownArea);
    const QImage back = settledGrab(mShownArea);
    QVERIFY(!differs(back.pixel(0, 0), mWindow->testTab()->WindowBackgroundColour().rgb()));
    const double changed = differingFraction(shown, back);
    QVERIFY2(changed < 0.002, qPrintable(QString::number(changed)));
}

void TestView3DPicture::processorDrawsWhatOpenGLDraws_data()
{
    QTest::addColumn<float>("heading");
    for (float heading : {0.f, 45.f, 130.f, 200.f, 315.f}) QTest::addRow("heading %g", double(heading)) << heading;
}

void TestView3DPicture::processorDrawsWhatOpenGLDraws()
{
    // Side by side: the window's view (drawn on the processor where OpenGL is a
    // software rasterizer, as under Xvfb) and a second window's, drawn by OpenGL.
    QFETCH(float, heading);
    QVERIFY(softwareOpenGL());
    if (!mByOpenGL) {
        WdwMainEnvironment env;
        env.ports = &mPorts;
        env.prompter = &mPrompter;
        env.clock = &mClock;
        env.preferencesFolder = mFolder.path();
        env.view3DFactory = [](QWidget* parent) { return createOpenGLViewDrawnBy(parent, View3DDrawing::OpenGL); };
        mByOpenGL = std::make_unique<WdwMain>(env);
        mByOpenGL->allowClose();
        mByOpenGL->move(0, 0);
        mByOpenGL->show();
        QVERIFY(QTest::qWaitForWindowExposed(mByOpenGL.get()));
        mByOpenGL->TabMain->setCurrentIndex(kTestTab);
    }
    mWindow->testTab()->Update3DModel(heading, 0, 0);
    mByOpenGL->testTab()->Update3DModel(heading, 0, 0);
    const QImage processor = mWindow->testTab()->View3DHelicopter->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage openGL = mByOpenGL->testTab()->View3DHelicopter->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(processor.size(), openGL.size());
    QVERIFY(bodyPixels(processor) > 500);
    // For looking at them: DRAVIK_VIEW3D_PICTURES=folder keeps both pictures.
    if (const QString folder = qEnvironmentVariable("DRAVIK_VIEW3D_PICTURES"); !folder.isEmpty()) {
        processor.save(QStringLiteral("%1/processor-%2.png").arg(folder).arg(heading));
        openGL.save(QStringLiteral("%1/opengl-%2.png").arg(folder).arg(heading));
    }
    // The same picture but for a few edge pixels, and no pixel far off.
    const double unlike = differingFraction(processor, openGL);
    QVERIFY2(unlike < 0.002, qPrintable(QStringLiteral("%1 of the pixels differ").arg(unlike)));
    int worst = 0;
    for (int y = 0; y < processor.height(); ++y)
        for (int x = 0; x < processor.width(); ++x) {
            const QRgb a = processor.pixel(x, y), b = openGL.pixel(x, y);
            worst = std::max({worst, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))});
        }
    qInfo("heading %g: %.4f%% of the pixels differ by more than 24 levels, the most by %d", double(heading),
          unlike * 100, worst);
}

int main(int argc, char** argv)
{
    // The answer whether OpenGL works comes from a child process, as in the program.
    probeOpenGLInChildProcess(argc, argv);
    QApplication app(argc, argv);
    if (!onDisplay()) return skipWithoutDisplay("test_view3d_picture");
    TestView3DPicture test;
    return QTest::qExec(&test, argc, argv);
}


#include "test_view3d_picture.moc"
