// Whether OpenGL works is asked of a child process before the application starts, so
// this process loads no OpenGL driver (under Xvfb, Mesa with LLVM: some 60 MiB) until
// the 3D view first draws with OpenGL, and a user who never opens the Test tab never
// pays for it. Where OpenGL is a software rasterizer the view draws on the processor
// and the driver is never loaded.
#include <QApplication>
#include <QFile>
#include <QTabWidget>
#include <QTest>

#include "displaytest.h"
#include "readings/view3d_gl.h"
#include "windowfixture.h"

namespace {
// Mesa's drivers and the LLVM they bring, as mapped into this process.
bool openGLDriverLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = maps.readAll();
    return text.contains("_dri.so") || text.contains("libLLVM") || text.contains("libgallium");
}
}  // namespace

class TestView3DProbe : public QObject {
    Q_OBJECT
private slots:
    void driverLoadsOnlyToDraw_data();
    void driverLoadsOnlyToDraw();
};

void TestView3DProbe::driverLoadsOnlyToDraw_data()
{
    QTest::addColumn<int>("drawing");
    QTest::addColumn<bool>("loads");
    // Under Xvfb OpenGL is Mesa's software rasterizer: the processor draws the same
    // picture itself, and the driver never loads.
    QTest::newRow("as the program draws") << int(View3DDrawing::Automatic) << false;
    QTest::newRow("with OpenGL") << int(View3DDrawing::OpenGL) << true;
}

void TestView3DProbe::driverLoadsOnlyToDraw()
{
    QFETCH(int, drawing);
    QFETCH(bool, loads);
    // Under Xvfb, Mesa's OpenGL works: a probe that says otherwise is wrong.
    QVERIFY(openGLAvailable());
    QVERIFY(softwareOpenGL());
    // The answer came from the child: this process has not loaded the driver.
    QVERIFY(!openGLDriverLoaded());

    WindowFixture fixture([drawing](QWidget* parent) { return createOpenGLViewDrawnBy(parent, View3DDrawing(drawing)); });
    WdwMain& window = *fixture.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The window built the scene and said nothing of missing 3D...
    QVERIFY(fixture.prompter.shown.isEmpty());
    QVERIFY(window.testTab()->m3DModel >= 0);
    // ...and, opened on another tab, has not loaded the driver.
    QVERIFY(window.TabMain->currentIndex() != 3);
    QVERIFY(!openGLDriverLoaded());

    window.TabMain->setCurrentIndex(3);
    window.testTab()->Update3DModel(30, 0, 0);
    const QImage frame = window.testTab()->View3DHelicopter->grab().toImage();
    QVERIFY(!frame.isNull());
    if (loads) {
        QTRY_VERIFY(openGLDriverLoaded());
    } else {
        QTest::qWait(200);
        QVERIFY(!openGLDriverLoaded());
    }
}

int main(int argc, char** argv)
{
    probeOpenGLInChildProcess(argc, argv);
    QApplication app(argc, argv);
    if (!onDisplay()) return skipWithoutDisplay("test_view3d_probe");
    TestView3DProbe test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_view3d_probe.moc"
