// The calibration analysis of a million points: prints the cost of taking one point
// into the running sums, and the milliseconds the analysis (screening out wild points,
// fit, coverage, worst heading error, verdict) takes once the points are in. A full
// turn lets the coverage stop early; an arc of 300 degrees makes it read every point.
//
//   calanalysis_bench [POINTS]
#include <QtGlobal>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <numbers>
#include <vector>

#include "settings/calibrationanalysis.h"

namespace {
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void run(const char* what, int points, double spanDegrees)
{
    // Raw counts of a module with hard and soft iron, a little noise, far from zero.
    std::vector<float> x(static_cast<size_t>(points)), y(static_cast<size_t>(points));
    quint32 random = 1;
    auto noise = [&] {
        random = random * 1664525u + 1013904223u;
        return (double(random >> 8) / double(1u << 24) * 2 - 1) * 6;
    };
    for (int k = 0; k < points; ++k) {
        const double t = spanDegrees * std::numbers::pi / 180 * k / points;
        x[size_t(k)] = float(1500 + 2200 * std::cos(t) + noise());
        y[size_t(k)] = float(-900 + 1800 * std::sin(t) + noise());
    }
    calanalysis::CalibrationSums sums;
    const double addStart = cpuMs();
    for (int k = 0; k < points; ++k) sums.add(x[size_t(k)], y[size_t(k)]);
    const double addMs = cpuMs() - addStart;

    const int repeats = 20;
    double best = 1e9, total = 0;
    calanalysis::Analysis a;
    for (int r = 0; r < repeats; ++r) {
        const double start = cpuMs();
        a = calanalysis::analyse(x.data(), y.data(), points);
        const double ms = cpuMs() - start;
        best = std::min(best, ms);
        total += ms;
    }
    std::printf("%s, %d points: a point into the sums %.1f ns; analysis best %.2f ms, mean %.2f ms of CPU "
                "(target 10 ms); %d of 36 sectors, verdict \"%s\"\n",
                what, points, addMs * 1e6 / points, best, total / repeats, a.sectors,
                qPrintable(calanalysis::verdictText(a.verdict)));
}
}  // namespace

int main(int argc, char** argv)
{
    const int points = argc > 1 ? std::max(5, atoi(argv[1])) : 1000000;
    run("full turn", points, 360);
    run("arc of 300 degrees", points, 300);
    return 0;
}
