// zuno-sim --replay of a long recording: a recording of about a million events is made
// in a temporary folder (the connection, then ten streams of 99,996 sentences, each
// started with "go" and halted), replayed 1000 times faster to this program on the
// pseudo-terminal zuno-sim makes, and zuno-sim's peak resident memory is printed. A
// replay reads its recording as a stream: the peak must not grow with the length
// (at most 64 MiB).
//
//   replay_memory_bench [BLOCKS] [ZUNO_SIM]
//
// BLOCKS (default 10) sets the length; ZUNO_SIM another build of zuno-sim to measure.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "link/linerecording.h"

namespace {
constexpr int kSentencesPerBlock = 99996;
constexpr int kSentenceMs = 2;  // apart, in the recording
constexpr int kWaitMs = 120000;

QByteArray sentence(int k)
{
    const QByteArray body = "C" + QByteArray::number(k % 3600 / 10.0, 'f', 1) + "P0.0R0.0X12.34Y-5.67Z1.00T22.5";
    int sum = 0;
    for (const char c : body) sum ^= uchar(c);
    return "$" + body + "*" + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
}

// Writes the recording; returns its number of events.
qint64 writeRecording(const QString& path, int blocks)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return 0;
    qint64 events = 0, ms = 0;
    QByteArray text = linerecording::header(QDateTime::currentDateTime());
    auto event = [&](LineDirection d, const QByteArray& bytes) {
        text += linerecording::eventLine(ms, d, bytes);
        ++events;
        if (text.size() > (1 << 20)) {
            file.write(text);
            text.clear();
        }
    };
    event(LineDirection::ToModule, "h\r");
    ms += 10;
    event(LineDirection::FromModule, "$h*68\r\n");
    ms += 10;
    event(LineDirection::ToModule, "b?\r");
    ms += 6;
    event(LineDirection::FromModule, "$b=8*00\r\n");
    for (int b = 0; b < blocks; ++b) {
        ms += 100;
        event(LineDirection::ToModule, "go\r");
        for (int k = 0; k < kSentencesPerBlock; ++k) {
            ms += kSentenceMs;
            event(LineDirection::FromModule, sentence(k));
        }
        ms += 1;
        event(LineDirection::ToModule, "h\r");
        ms += 8;
        event(LineDirection::FromModule, "$h*68\r\n");
    }
    file.write(text);
    return events;
}

// Reads from fd until `lines` line feeds came, or the wait is over.
bool readLines(int fd, qint64 lines)
{
    char buffer[65536];
    QElapsedTimer waited;
    waited.start();
    while (lines > 0) {
        if (waited.elapsed() > kWaitMs) return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        for (ssize_t i = 0; i < n; ++i)
            if (buffer[i] == '\n') --lines;
    }
    return true;
}

// A number field of /proc/PID/status, in kB.
double statusField(qint64 pid, const char* field)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(qsizetype(strlen(field))).trimmed().split(' ').value(0).toDouble();
    return -1;
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int blocks = argc > 1 ? qMax(1, atoi(argv[1])) : 10;
    const QString zunoSim = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(ZUNO_SIM_PATH);
    QTemporaryDir folder;
    const QString path = folder.filePath("long-session.txt");
    QElapsedTimer timer;
    timer.start();
    const qint64 events = writeRecording(path, blocks);
    if (events == 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const double fileMB = double(QFile(path).size()) / 1e6;
    std::printf("recording: %lld events, %.1f MB, written in %.1f s\n", qlonglong(events), fileMB,
                double(timer.elapsed()) / 1000);

    QProcess sim;
    sim.start(zunoSim, {"--replay", path, "--speed", "1000", "--seconds", "600"});
    if (!sim.waitForStarted() || !sim.waitForReadyRead(kWaitMs)) {
        std::fprintf(stderr, "zuno-sim did not start: %s\n", sim.readAllStandardError().constData());
        return 1;
    }
    const QByteArray terminal = sim.readLine().trimmed();
    const int fd = ::open(terminal.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        std::perror(terminal.constData());
        return 1;
    }
    timer.restart();
    auto command = [&](const char* bytes, qint64 lines) {
        if (::write(fd, bytes, strlen(bytes)) < 0) return false;
        return readLines(fd, lines);
    };
    bool ok = command("h\r", 1) && command("b?\r", 1);
    for (int b = 0; ok && b < blocks; ++b) ok = command("go\r", kSentencesPerBlock) && command("h\r", 1);
    const double replaySeconds = double(timer.elapsed()) / 1000;
    QByteArray said;
    for (QElapsedTimer end; ok && !said.contains("end of the recording");) {
        if (!end.isValid()) end.start();
        if (end.elapsed() > 10000) break;
        sim.waitForReadyRead(100);
        said += sim.readAllStandardError();
    }
    const double peakMB = statusField(sim.processId(), "VmHWM:") / 1024;
    ::close(fd);
    sim.kill();
    sim.waitForFinished();
    said += sim.readAllStandardError();
    if (!ok) {
        std::fprintf(stderr, "the replay stopped short; zuno-sim said:\n%s\n", said.constData());
        return 1;
    }
    std::printf("zuno-sim --replay: %lld events played in %.1f s; peak resident %.1f MiB (target: at most 64 MiB)\n",
                qlonglong(events), replaySeconds, peakMB);
    std::printf("zuno-sim said: %s", said.constData());
    return peakMB <= 64 ? 0 : 2;
}
