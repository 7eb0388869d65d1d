// Repaint of the calibration graph with 100,000 points: prints milliseconds a repaint,
// once as the window repaints it again, once with a new point before every repaint (as
// while collecting), so that the fitted ellipse drawn with the trace is worked out anew.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QtMath>
#include <cstdio>
#include <ctime>

#include "fixedclock.h"
#include "link/portlist.h"
#include "scriptedprompter.h"
#include "settings/calibrationreport.h"
#include "ui/controls.h"
#include "windowparts.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    PortList ports;
    ScriptedPrompter prompter;
    FixedClock clock;
    WdwMainEnvironment env{&ports, &prompter, &clock, folder.path(), {}};
    WdwMain window(env);
    window.calibrationTab()->CanvasUserCalGraph->setGeometry(0, 0, 449, 449);

    const int points = argc > 1 ? atoi(argv[1]) : 100000;
    const int repeats = 20;
    window.calibrationTab()->mUserCalDataX.resize(points + 2 * repeats);
    window.calibrationTab()->mUserCalDataY.resize(points + 2 * repeats);
    for (int k = 0; k < points + 2 * repeats; ++k) {
        const double a = k * 0.013;
        window.calibrationTab()->mUserCalDataX[k] = float(120 + 300 * std::cos(a) + (k % 7));
        window.calibrationTab()->mUserCalDataY[k] = float(-40 + 180 * std::sin(a) + (k % 5));
    }
    window.calibrationTab()->mUserCalDataCount = points;

    // CPU time of this thread, so a busy machine does not inflate the figure.
    auto cpuMs = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
    };
    QImage target(449, 449, QImage::Format_ARGB32_Premultiplied);
    auto measure = [&](const char* what, bool newPoint) {
        double best = 1e9, total = 0;
        for (int r = 0; r < repeats; ++r) {
            if (newPoint) ++window.calibrationTab()->mUserCalDataCount;
            target.fill(Qt::white);
            const double start = cpuMs();
            window.calibrationTab()->CanvasUserCalGraph->render(&target);
            const double ms = cpuMs() - start;
            best = std::min(best, ms);
            total += ms;
        }
        std::printf("calibration repaint%s, %d points: best %.2f ms, mean %.2f ms of CPU (target 16 ms)\n", what,
                    window.calibrationTab()->mUserCalDataCount, best, total / repeats);
    };
    measure("", false);
    // As while the points come in: the fit, the coverage and the guidance.
    window.calibrationReport()->started(window.calibrationTab()->mUserCalDataX.constData(), window.calibrationTab()->mUserCalDataY.constData(),
                                        window.calibrationTab()->mUserCalDataCount);
    measure(" while collecting, a new point each time", true);
    // As after Stop, with the points still in flight: the result with the heading error.
    window.calibrationReport()->stopped(window.calibrationTab()->mUserCalDataX.constData(), window.calibrationTab()->mUserCalDataY.constData(),
                                        window.calibrationTab()->mUserCalDataCount);
    measure(" once stopped, a new point each time", true);
    return 0;
}
