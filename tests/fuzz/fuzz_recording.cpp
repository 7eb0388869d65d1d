// Arbitrary text as a line recording: read whole and read as a stream, the two must
// agree, and a replay to a program that sends every recorded command in order must
// send every recorded line of the module, in order, and come to its end.
#include <QBuffer>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "link/linerecording.h"
#include "sim/linereplay.h"

namespace {

[[noreturn]] void broken(const char* what)
{
    std::fprintf(stderr, "fuzz_recording: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const linerecording::Reading whole = linerecording::read(text);

    QBuffer device;
    device.setData(text);
    device.open(QIODevice::ReadOnly);
    QList<linerecording::Problem> problems;
    linerecording::Reader reader(device, [&](const linerecording::Problem& p) { problems << p; });
    QList<linerecording::Event> events;
    while (std::optional<linerecording::Event> e = reader.next()) events << *e;
    if (events != whole.events) broken("the stream reader found other events than read()");
    if (problems.size() != whole.problems.size()) broken("the stream reader found other problems than read()");

    QByteArray commands, lines;
    for (const linerecording::Event& e : events) {
        if (linerecording::unescaped(linerecording::escaped(e.bytes)) != e.bytes) broken("an event's bytes escaped read back otherwise");
        (e.direction == LineDirection::ToModule ? commands : lines) += e.bytes;
    }

    LineReplay replay(text, 1000);
    QByteArray sent;
    // Written in pieces of 7 bytes, 1 ms apart: the matching must not care.
    double now = 0;
    for (qsizetype at = 0; at < commands.size(); at += 7, now += 1) {
        replay.hostWrite(QByteArrayView(commands).sliced(at, qMin<qsizetype>(7, commands.size() - at)), now);
        sent += replay.take(now);
    }
    for (int k = 0; k < 100000 && !replay.finished(); ++k) sent += replay.take(now + 1e15);
    if (!replay.finished()) broken("the replay did not come to its end");
    if (sent != lines) broken("the replay sent other lines than the recording holds");
    return 0;
}
