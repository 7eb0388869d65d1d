// What the heading's chart and figures cost at the line's full rate, part by part, in
// processor time of this thread (so other programs on the machine count less than in
// a whole-process figure): taking a heading (200 a second), painting the chart with a
// minute of headings (once a pixel column, about 6 a second) and rewriting the figures'
// table (twice a second). Prints each part and their sum as a share of one core.
//
//   heading_bench            (under xvfb-run for the window on a screen; offscreen else)
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <time.h>

#include "fixedclock.h"
#include "readings/headingchart.h"
#include "readings/headingevaluation.h"
#include "readings/headingfigureslabel.h"
#include "readings/headingfigurestext.h"

namespace {
double threadSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

constexpr double kHeadingsPerSecond = 200;  // the simulated module at its fastest
constexpr double kFiguresPerSecond = 2;
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The three controls as the "Test" tab lays them out.
    QWidget page;
    page.resize(420, 180);
    auto* chart = new HeadingChart(&page);
    chart->setGeometry(0, 0, 410, 96);
    auto* figures = new HeadingFiguresLabel(&page);
    figures->setGeometry(0, 100, 330, 70);
    QFont small = figures->font();
    small.setPixelSize(10);
    figures->setFont(small);
    auto* reset = new QPushButton(QStringLiteral("Reset"), &page);
    reset->setGeometry(341, 149, 69, 20);
    FixedClock clock;
    clock.fixTicks(0);
    HeadingEvaluation evaluation(&clock, chart, figures, reset);
    page.show();
    if (!QTest::qWaitForWindowExposed(&page)) std::fprintf(stderr, "window not exposed\n");

    // A minute of a module turning slowly, with noise, at 200 headings a second.
    evaluation.start(false);
    qint64 n = 0;
    auto heading = [&](qint64 i) { return float(std::fmod(30 + i * 0.03 + (i * 7919 % 11) * 0.02, 360.0)); };
    const double addStart = threadSeconds();
    for (; n < 12000; ++n) {
        clock.fixTicks(n * 60 / 200);
        evaluation.add(heading(n), false);
    }
    const double perAdd = (threadSeconds() - addStart) / 12000;

    // The chart scrolls one column per paint, as it does in test mode.
    const int paints = 300;
    const double column = chart->secondsPerColumn();
    const double chartStart = threadSeconds();
    for (int i = 0; i < paints; ++i, n += 33) {
        clock.fixTicks(n * 60 / 200);
        evaluation.add(heading(n), false);
        chart->setTrace(&evaluation.trace(), std::ceil(n / 200.0 / column) * column);
        chart->repaint();
    }
    const double perChart = (threadSeconds() - chartStart) / paints;
    // The figures' table measured and painted afresh (each text differs).
    const HeadingStatistics& stats = evaluation.statistics();
    const double figuresStart = threadSeconds();
    for (int i = 0; i < paints; ++i, ++n) {
        clock.fixTicks(n * 60 / 200);
        evaluation.add(heading(n), false);
        QList<QStringList> rows =
            headingfigures::rows(stats.window(), stats.sinceStart(), stats.fullTurn(), stats.windowSeconds());
        if (i % 2) rows[0][0] += u' ';
        figures->setRows(rows);
        figures->repaint();
    }
    const double perFigures = (threadSeconds() - figuresStart) / paints;
    const double perSecondChart = 1 / chart->secondsPerColumn();

    const double headingsShare = 100 * perAdd * kHeadingsPerSecond;
    const double chartShare = 100 * perChart * perSecondChart;
    const double figuresShare = 100 * perFigures * kFiguresPerSecond;
    std::printf("taking a heading:      %7.2f us   x %3.0f a second = %5.3f %% of one core\n", perAdd * 1e6,
                kHeadingsPerSecond, headingsShare);
    std::printf("painting the chart:    %7.2f ms   x %3.1f a second = %5.3f %% of one core\n", perChart * 1e3,
                perSecondChart, chartShare);
    std::printf("rewriting the figures: %7.2f ms   x %3.0f a second = %5.3f %% of one core\n", perFigures * 1e3,
                kFiguresPerSecond, figuresShare);
    std::printf("together:                                        %5.3f %% of one core\n",
                headingsShare + chartShare + figuresShare);
    return 0;
}
