// zuno-sim: serves the simulated Zuno module on a pseudo-terminal, for trying the real
// serial backend (or any serial tool) without hardware.
//
//   zuno-sim [--seconds N] [--identity ID]
//   zuno-sim --replay FILE [--speed N] [--seconds N]
//
// Prints the terminal's device path as its first line, then serves until killed or
// until N seconds have passed. The computer's line rate is read from the terminal's
// settings, so a program that opens it at another rate than the module's hears noise.
//
// With --replay, the module's side of a session recording (the Line tab's "Record…")
// is played instead: each command the program sends is matched to the next recorded
// one, and what the module sent after it is sent again with its recorded timing, N
// times faster with --speed N. Commands that do not match, and lines of the file that
// are no events, are reported on the standard error. The recording is read as a
// stream: a replay takes the same memory whatever the recording's length. One that
// starts after the connection cannot answer a program that connects: it is refused at
// once, with the reason.
#include <QElapsedTimer>
#include <QFile>
#include <memory>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "link/linerecording.h"
#include "sim/linereplay.h"
#include "sim/simulatedline.h"
#include "sim/zunomodule.h"

namespace {

struct Speed {
    speed_t code;
    qint32 rate;
};
constexpr Speed kSpeeds[] = {{B300, 300},     {B600, 600},     {B1200, 1200},   {B2400, 2400},  {B4800, 4800},
                             {B9600, 9600},   {B19200, 19200}, {B38400, 38400}, {B57600, 57600}};

// 0 when the terminal's speed is none of the module's: then it is taken to match.
qint32 terminalRate(int fd)
{
    termios t{};
    if (tcgetattr(fd, &t) != 0) return 0;
    const speed_t s = cfgetospeed(&t);
    for (const Speed& k : kSpeeds)
        if (k.code == s) return k.rate;
    return 0;
}

speed_t speedCode(qint32 rate)
{
    for (const Speed& k : kSpeeds)
        if (k.rate == rate) return k.code;
    return B57600;
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "zuno-sim: %s: %s\n", what, std::strerror(errno));
    std::exit(1);
}

[[noreturn]] void usage()
{
    std::fprintf(stderr, "usage: zuno-sim [--seconds N] [--identity ID]\n"
                         "       zuno-sim --replay FILE [--speed N] [--seconds N]\n");
    std::exit(2);
}

// The first problems of a recording are each told; after these, only how many more.
constexpr int kProblemsTold = 20;

// Reads the recording once, as a stream, before the replay: its problems are reported,
// and a file with no events at all, or one that cannot answer a program's connection,
// ends the program at once with the reason.
void checkRecording(const char* path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "zuno-sim: %s: %s\n", path, qPrintable(file.errorString()));
        std::exit(1);
    }
    // Read twice at once (the commands ahead, the module's lines): a pipe cannot be.
    if (file.isSequential()) {
        std::fprintf(stderr, "zuno-sim: %s: not a file (a pipe or a device): a replay reads a recording file\n", path);
        std::exit(1);
    }
    int problems = 0;
    linerecording::Reader reader(file, [&](const linerecording::Problem& p) {
        if (++problems <= kProblemsTold) std::fprintf(stderr, "zuno-sim: %s:%d: %s\n", path, p.line, qPrintable(p.text));
    });
    qint64 events = 0;
    QList<QByteArray> firstCommands;
    while (const std::optional<linerecording::Event> e = reader.next()) {
        ++events;
        if (e->direction == LineDirection::ToModule && firstCommands.size() < LineReplay::kLookAhead + 2)
            firstCommands << e->bytes;
    }
    if (problems > kProblemsTold)
        std::fprintf(stderr, "zuno-sim: %s: %d more lines that are no events\n", path, problems - kProblemsTold);
    if (events == 0) {
        std::fprintf(stderr, "zuno-sim: %s: no events to replay\n", path);
        std::exit(1);
    }
    const QString missing = LineReplay::connectionMissing(firstCommands);
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "zuno-sim: %s: cannot be replayed: %s\n", path, qPrintable(missing));
        std::exit(1);
    }
}

std::unique_ptr<QIODevice> openRecording(const char* path)
{
    auto file = std::make_unique<QFile>(QString::fromLocal8Bit(path));
    if (!file->open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "zuno-sim: %s: %s\n", path, qPrintable(file->errorString()));
        std::exit(1);
    }
    return file;
}

void report(LineReplay& replay)
{
    for (const QString& line : replay.takeReports()) std::fprintf(stderr, "zuno-sim: replay: %s\n", qPrintable(line));
}

}  // namespace

int main(int argc, char** argv)
{
    double seconds = 0;  // 0: until killed
    ZunoSettings settings;
    const char* replayPath = nullptr;
    double speed = 0;  // 0: not given
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg = argv[i];
        if (i + 1 >= argc) usage();
        if (arg == "--seconds") {
            char* end = nullptr;
            seconds = std::strtod(argv[++i], &end);
            if (*end || seconds < 0) usage();
        } else if (arg == "--replay") {
            replayPath = argv[++i];
        } else if (arg == "--speed") {
            char* end = nullptr;
            speed = std::strtod(argv[++i], &end);
            if (*end || !(speed > 0 && speed <= 1000)) usage();
        } else if (arg == "--identity") {
            settings.identity = argv[++i];
            if (settings.identity != "7") settings.moduleInfo = "Zuno 2-axis compass v2.1";
        } else {
            usage();
        }
    }
    if (speed > 0 && !replayPath) usage();
    std::unique_ptr<LineReplay> replay;
    if (replayPath) {
        checkRecording(replayPath);
        replay = std::make_unique<LineReplay>(openRecording(replayPath), openRecording(replayPath), speed > 0 ? speed : 1.0);
    }

    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) fail("posix_openpt");
    if (grantpt(master) != 0) fail("grantpt");
    if (unlockpt(master) != 0) fail("unlockpt");
    const char* path = ptsname(master);
    if (!path) fail("ptsname");
    // Holding the other end open keeps the terminal (and its settings) alive while a
    // program closes and reopens it.
    const int slave = open(path, O_RDWR | O_NOCTTY);
    if (slave < 0) fail("open terminal");
    ZunoModule module(settings);
    termios t{};
    if (tcgetattr(slave, &t) != 0) fail("tcgetattr");
    cfmakeraw(&t);
    cfsetispeed(&t, speedCode(module.lineRate()));
    cfsetospeed(&t, speedCode(module.lineRate()));
    if (tcsetattr(slave, TCSANOW, &t) != 0) fail("tcsetattr");
    if (fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK) != 0) fail("fcntl");

    std::printf("%s\n", path);
    std::fflush(stdout);

    SimulatedLine line(module);
    QElapsedTimer clock;
    clock.start();
    bool endReported = false;
    QByteArray pending;  // what the terminal could not take yet
    char buffer[512];
    for (;;) {
        const double now = double(clock.nsecsElapsed()) / 1e6;
        if (seconds > 0 && now >= seconds * 1000) break;
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 2) < 0 && errno != EINTR) fail("poll");
        // A program sets the rate before it writes: read the rate after the bytes.
        for (;;) {
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break;  // EAGAIN, or EIO while nobody has the terminal open
            if (replay) {
                replay->hostWrite(QByteArrayView(buffer, n), double(clock.nsecsElapsed()) / 1e6);
                continue;
            }
            line.setHostRate(terminalRate(slave));
            line.hostWrite(QByteArray(buffer, n), double(clock.nsecsElapsed()) / 1e6);
        }
        if (replay) {
            // Taken only as fast as the terminal takes it: a program that does not read
            // holds the replay back instead of filling memory.
            if (pending.size() < LineReplay::kLargestTake) pending += replay->take(double(clock.nsecsElapsed()) / 1e6);
            report(*replay);
            if (replay->finished() && !endReported) {
                endReported = true;
                std::fprintf(stderr, "zuno-sim: replay: end of the recording (%lld of %lld commands matched)\n",
                             qlonglong(replay->matchedCount()), qlonglong(replay->commandCount()));
            }
        } else {
            line.setHostRate(terminalRate(slave));
            pending += line.take(double(clock.nsecsElapsed()) / 1e6);
        }
        // A module's line is lost when nobody reads it; a recording is kept whole.
        if (!replay && pending.size() > (1 << 16)) pending.remove(0, pending.size() - (1 << 16));
        while (!pending.isEmpty()) {
            const ssize_t n = write(master, pending.constData(), size_t(pending.size()));
            if (n <= 0) break;
            pending.remove(0, n);
        }
    }
    close(slave);
    close(master);
    return 0;
}
