// A machine where the 3D view cannot draw: no OpenGL context can be made, or its
// OpenGL is too old for the view's shaders. The window says so once and carries on.
// This program denies itself OpenGL (see main); ctest also runs it under Xvfb, where
// OpenGL would otherwise work, and once more with an old OpenGL version instead.
#include <QApplication>
#include <QTabWidget>
#include <QTest>

#include "readings/view3d_gl.h"
#include "windowfixture.h"

class TestView3DMissing : public QObject {
    Q_OBJECT
private slots:
    void noObjectGroup();
    void windowSaysSoOnceAndCarriesOn();
};

void TestView3DMissing::noObjectGroup()
{
    QVERIFY(!openGLAvailable());
    QWidget parent;
    const std::unique_ptr<View3D> view = createOpenGLView(&parent);
    QVERIFY(!view->hasObjectGroup());
    QCOMPARE(view->createObject("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"), -1);
    QVERIFY(view->widget());
    QCOMPARE(view->widget()->parentWidget(), &parent);
    view->redraw();
}

void TestView3DMissing::windowSaysSoOnceAndCarriesOn()
{
    WindowFixture fixture(createOpenGLView);
    WdwMain& window = *fixture.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(fixture.prompter.shown, QStringList{"You need to install QuickDraw 3D or Quesa!"});
    QCOMPARE(window.testTab()->m3DModel, -1);
    QCOMPARE(window.testTab()->mArrowModel, -1);

    // The Test tab with its empty view, headings, and the tabs again: nothing more is said.
    window.TabMain->setCurrentIndex(3);
    QCOMPARE(window.TabMain->currentIndex(), 3);
    QCOMPARE(window.testTab()->View3DHelicopter->size(), QSize(378, 414));
    for (float heading : {0.f, 90.f, 450.f}) window.testTab()->Update3DModel(heading, 0, 0);
    window.TabMain->setCurrentIndex(5);
    QCOMPARE(window.TabMain->currentIndex(), 5);
    QCOMPARE(window.testTab()->View3DHelicopter->size(), QSize(1, 1));
    window.TabMain->setCurrentIndex(3);
    QCOMPARE(window.testTab()->View3DHelicopter->size(), QSize(378, 414));
    QTest::qWait(50);
    QCOMPARE(fixture.prompter.shown.size(), 1);
}

int main(int argc, char** argv)
{
    // No OpenGL for this process, on the X server (Qt loads no OpenGL integration) and
    // on the offscreen platform (it makes no GLX context), unless the run asks for an
    // old OpenGL version instead.
    if (!qEnvironmentVariableIsSet("MESA_GL_VERSION_OVERRIDE")) {
        qputenv("QT_XCB_GL_INTEGRATION", "none");
        qputenv("QT_QPA_OFFSCREEN_NO_GLX", "1");
    }
    // As the program asks: a child process, with the same denial or old version.
    probeOpenGLInChildProcess(argc, argv);
    QApplication app(argc, argv);
    TestView3DMissing test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_view3d_missing.moc"
