// The Test tab's 3D view, frame by frame: the processor of this thread per frame while
// the heading turns the models, drawn on the processor and by OpenGL (under Xvfb:
// Mesa's llvmpipe), and the resident memory after each. Each frame is drawn into a
// picture of the view (QWidget::grab), as its paint event draws it on screen.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/view3d_bench [FRAMES]
#include <QApplication>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <time.h>

#include "fixedclock.h"
#include "link/portlist.h"
#include "readings/view3d_gl.h"
#include "scriptedprompter.h"
#include "windowparts.h"

namespace {
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}
}  // namespace

int main(int argc, char** argv)
{
    preferSingleThreadedSoftwareOpenGL();
    probeOpenGLInChildProcess(argc, argv);
    QApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(10, atoi(argv[1])) : 300;
    if (!openGLAvailable()) {
        std::fprintf(stderr, "no OpenGL here: run under xvfb-run\n");
        return 1;
    }
    std::printf("OpenGL is %s\n", softwareOpenGL() ? "a software rasterizer" : "a hardware driver");
    // The processor first: OpenGL's driver, once loaded, stays in the process.
    for (View3DDrawing drawing : {View3DDrawing::Processor, View3DDrawing::OpenGL}) {
        QTemporaryDir folder;
        PortList ports;
        ScriptedPrompter prompter;
        FixedClock clock;
        WdwMainEnvironment env{&ports, &prompter, &clock, folder.path(), [drawing](QWidget* parent) {
                                   return createOpenGLViewDrawnBy(parent, drawing);
                               }};
        WdwMain window(env);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) return 1;
        window.TabMain->setCurrentIndex(3);
        QTest::qWait(200);
        QWidget* view = window.testTab()->View3DHelicopter;
        // Settled: the driver loaded, the first frames drawn.
        for (int i = 0; i < 20; ++i) {
            window.testTab()->Update3DModel(float(i), 0, 0);
            view->grab();
        }
        const double start = threadCpuMs();
        for (int i = 0; i < frames; ++i) {
            window.testTab()->Update3DModel(float(i) * 1.3f, float(i % 30) - 15, 0);
            view->grab();
        }
        const double perFrame = (threadCpuMs() - start) / frames;
        std::printf("%-9s %d frames of %dx%d: %.2f ms of processor time a frame (%.1f %% of a core at 12 frames a "
                    "second, as without a GPU), resident %.0f MiB\n",
                    drawing == View3DDrawing::Processor ? "processor" : "OpenGL", frames, view->width(),
                    view->height(), perFrame, perFrame * 12 / 10, residentMiB());
        window.allowClose();
    }
    return 0;
}
