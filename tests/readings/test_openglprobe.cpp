// Whether OpenGL works is asked of a child process, and the window never waits for
// its answer: it opens at once and builds the 3D scene, or says 3D is missing, when
// the answer comes. The children here answer what the test tells them, when it tells
// them, so a child that hangs or dies is easy to have.
#include <QApplication>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <unistd.h>

#include "readings/openglprobe.h"
#include "readings/view3d_gl.h"
#include "windowfixture.h"

namespace {

// A child waits at the gate until the test opens it (or forever).
class Gate {
public:
    Gate() { QVERIFY(pipe(mEnds) == 0); }
    ~Gate()
    {
        close(mEnds[0]);
        close(mEnds[1]);
    }
    void wait() const
    {
        char byte = 0;
        while (read(mEnds[0], &byte, 1) < 0 && errno == EINTR) {}
    }
    void open() const { QCOMPARE(write(mEnds[1], "!", 1), ssize_t(1)); }

private:
    int mEnds[2] = {-1, -1};
};

// Gone for good: not even a zombie is left to reap.
bool reaped(pid_t child) { return kill(child, 0) < 0 && errno == ESRCH; }

constexpr int kPatienceMs = 5000;
const QString kMissing = QStringLiteral("You need to install QuickDraw 3D or Quesa!");

}  // namespace

class TestOpenGLProbe : public QObject {
    Q_OBJECT
private slots:
    void windowOpensBeforeTheAnswer_data();
    void windowOpensBeforeTheAnswer();
    void answerThatNobodyAsksForIsReaped();
    void hangingChildIsKilledAndReaped();
    void childThatDiesMeansNoOpenGL();
    void waitingForTheAnswerGetsIt_data();
    void waitingForTheAnswerGetsIt();
};

void TestOpenGLProbe::windowOpensBeforeTheAnswer_data()
{
    QTest::addColumn<bool>("available");
    QTest::newRow("OpenGL works") << true;
    QTest::newRow("no OpenGL") << false;
}

void TestOpenGLProbe::windowOpensBeforeTheAnswer()
{
    QFETCH(bool, available);
    Gate gate;
    const pid_t child = askOpenGLInChildProcess(
        [&gate, available] {
            gate.wait();
            return OpenGLProbe{available, true};
        },
        kPatienceMs);
    QVERIFY(child > 0);

    // The window opens while the child has not answered...
    WindowFixture fixture(createOpenGLView);
    WdwMain& window = *fixture.window;
    QVERIFY(!openGLKnown());
    QVERIFY(fixture.prompter.shown.isEmpty());
    QCOMPARE(window.testTab()->m3DModel, -1);
    QVERIFY(window.testTab()->View3DHelicopter);

    // ...and hears the answer from the event loop.
    gate.open();
    QTRY_VERIFY(openGLKnown());
    if (available) {
        QTRY_VERIFY(window.testTab()->m3DModel >= 0);
        QVERIFY(window.testTab()->mArrowModel >= 0);
        QVERIFY(fixture.prompter.shown.isEmpty());
    } else {
        QTRY_COMPARE(fixture.prompter.shown, QStringList{kMissing});
        QCOMPARE(window.testTab()->m3DModel, -1);
    }
    QCOMPARE(openGLAvailable(), available);
    QTRY_VERIFY(reaped(child));
    QTest::qWait(50);
    QCOMPARE(fixture.prompter.shown.size(), available ? 0 : 1);
}

void TestOpenGLProbe::answerThatNobodyAsksForIsReaped()
{
    const pid_t child = askOpenGLInChildProcess([] { return OpenGLProbe{true, false}; }, kPatienceMs);
    QVERIFY(child > 0);
    QTRY_VERIFY(reaped(child));
    QVERIFY(openGLKnown());
    QVERIFY(openGLAvailable());
    QVERIFY(!softwareOpenGL());
}

void TestOpenGLProbe::hangingChildIsKilledAndReaped()
{
    Gate never;
    const pid_t child = askOpenGLInChildProcess(
        [&never] {
            never.wait();
            return OpenGLProbe{true, true};
        },
        300);
    QVERIFY(child > 0);
    QObject context;
    bool told = false;
    whenOpenGLKnown(&context, [&told] { told = true; });
    QVERIFY(!told);
    QTRY_VERIFY(told);
    QVERIFY(!openGLAvailable());
    QTRY_VERIFY(reaped(child));
}

void TestOpenGLProbe::childThatDiesMeansNoOpenGL()
{
    const pid_t child = askOpenGLInChildProcess([]() -> OpenGLProbe { raise(SIGKILL); return {true, true}; }, kPatienceMs);
    QVERIFY(child > 0);
    QObject context;
    bool told = false;
    whenOpenGLKnown(&context, [&told] { told = true; });
    QTRY_VERIFY(told);
    QVERIFY(!openGLAvailable());
    QTRY_VERIFY(reaped(child));
}

void TestOpenGLProbe::waitingForTheAnswerGetsIt_data()
{
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("software");
    QTest::newRow("hardware") << true << false;
    QTest::newRow("software") << true << true;
    QTest::newRow("none") << false << false;
}

void TestOpenGLProbe::waitingForTheAnswerGetsIt()
{
    QFETCH(bool, available);
    QFETCH(bool, software);
    const pid_t child = askOpenGLInChildProcess(
        [=] {
            usleep(100 * 1000);
            return OpenGLProbe{available, software};
        },
        kPatienceMs);
    QVERIFY(child > 0);
    QCOMPARE(openGLAvailable(), available);
    QCOMPARE(softwareOpenGL(), software);
    QTRY_VERIFY(reaped(child));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestOpenGLProbe test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_openglprobe.moc"
