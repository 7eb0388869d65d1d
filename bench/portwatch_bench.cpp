// What watching the system's serial ports costs: one look at the tty class folder (the
// port list's refresh, done once a second while the program runs), timed over many
// looks. Nothing is opened: the ports are found from sysfs alone.
//
//   portwatch_bench [LOOKS]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <sys/resource.h>

#include "link/portlist.h"
#include "link/qtserialport.h"

namespace {
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int looks = argc > 1 ? QByteArray(argv[1]).toInt() : 2000;
    PortList ports;
    addSystemSerialPorts(ports);
    std::printf("system ports listed: %lld\n", qlonglong(ports.portNames().size()));
    const double cpuStart = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    int changes = 0;
    for (int i = 0; i < looks; ++i) changes += ports.refresh() ? 1 : 0;
    const double cpuPerLook = (processCpuSeconds() - cpuStart) / looks;
    std::printf("%d looks: %.1f us of processor time each (%.1f us wall), %d changes\n", looks, cpuPerLook * 1e6,
                wall.nsecsElapsed() / 1e3 / looks, changes);
    std::printf("one look a second: %.3f %% of one core\n", cpuPerLook * 100);
    return 0;
}
