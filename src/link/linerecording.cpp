#include "linerecording.h"

#include <QIODevice>

namespace linerecording {
namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<qint64> decimal(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 15) return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}
}  // namespace

QByteArray header(const QDateTime& started)
{
    return "# Dravik Studio line recording\n# started " +
           started.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toLatin1() +
           "\n# milliseconds since the start, > to the module or < from the module, the bytes\n";
}

QByteArray escaped(QByteArrayView bytes)
{
    QByteArray text;
    text.reserve(bytes.size() + 8);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        switch (c) {
        case '\\': text += "\\\\"; break;
        case '\r': text += "\\r"; break;
        case '\n': text += "\\n"; break;
        case '\t': text += "\\t"; break;
        default:
            if ((c > ' ' && c < 0x7F) || (c == ' ' && i + 1 < bytes.size())) {
                text += c;
            } else {
                text += "\\x";
                text += kHexDigits[(uchar(c) >> 4) & 0xF];
                text += kHexDigits[uchar(c) & 0xF];
            }
        }
    }
    return text;
}

std::optional<QByteArray> unescaped(QByteArrayView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\') {
            if (uchar(c) < 0x20 || uchar(c) >= 0x7F) return std::nullopt;
            bytes += c;
            continue;
        }
        if (++i >= text.size()) return std::nullopt;
        switch (text[i]) {
        case '\\': bytes += '\\'; break;
        case 'r': bytes += '\r'; break;
        case 'n': bytes += '\n'; break;
        case 't': bytes += '\t'; break;
        case 'x': {
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            bytes += char(high * 16 + low);
            i += 2;
            break;
        }
        default: return std::nullopt;
        }
    }
    return bytes;
}

QByteArray eventLine(qint64 ms, LineDirection direction, QByteArrayView bytes)
{
    return QByteArray::number(ms) + (direction == LineDirection::ToModule ? " > " : " < ") + escaped(bytes) + '\n';
}

namespace {
constexpr char kCutOff[] = "the last line has no end: it was cut off, and is left out";
constexpr char kTooLong[] = "the line is longer than any a recording holds";

// What one line, without its line feed, is: an event, nothing (a comment or a blank
// line), or why it is no event. lastMs is the time of the event before it.
struct Parsed {
    std::optional<Event> event;
    const char* problem = nullptr;
};

Parsed parse(QByteArrayView line, qint64 lastMs)
{
    if (line.endsWith('\r')) line.chop(1);  // a file that went through an editor
    if (line.trimmed().isEmpty() || line.startsWith('#')) return {};
    if (line.size() > kLongestLine) return {{}, kTooLong};
    const qsizetype blank = line.indexOf(' ');
    const std::optional<qint64> ms = blank > 0 ? decimal(line.first(blank)) : std::nullopt;
    if (!ms) return {{}, "no time in milliseconds at the start"};
    const QByteArrayView rest = line.sliced(blank + 1);
    if (rest.size() < 3 || (rest[0] != '>' && rest[0] != '<') || rest[1] != ' ')
        return {{}, "no direction (\">\" or \"<\") and blank after the time"};
    std::optional<QByteArray> bytes = unescaped(rest.sliced(2));
    if (!bytes) return {{}, "the bytes are not written as a recording writes them"};
    if (*ms < lastMs) return {{}, "the time goes backwards"};
    return {Event{*ms, rest[0] == '>' ? LineDirection::ToModule : LineDirection::FromModule, std::move(*bytes)}};
}
}  // namespace

Reading read(QByteArrayView text)
{
    Reading reading;
    int number = 0;
    qint64 lastMs = 0;
    while (!text.isEmpty()) {
        ++number;
        const qsizetype end = text.indexOf('\n');
        if (end < 0) {
            reading.problems.append({number, QString::fromLatin1(kCutOff)});
            break;
        }
        const Parsed parsed = parse(text.first(end), lastMs);
        text = text.sliced(end + 1);
        if (parsed.problem) reading.problems.append({number, QString::fromLatin1(parsed.problem)});
        if (!parsed.event) continue;
        lastMs = parsed.event->ms;
        reading.events.append(*parsed.event);
    }
    return reading;
}

Reader::Reader(QIODevice& device, ProblemHandler problems) : mDevice(device), mProblems(std::move(problems)) {}

std::optional<Event> Reader::next()
{
    // Room for the longest line, its line feed and the terminating zero readLine adds.
    if (mBuffer.size() < kLongestLine + 2) mBuffer.resize(kLongestLine + 2);
    for (;;) {
        const qint64 n = mDevice.readLine(mBuffer.data(), mBuffer.size());
        if (n <= 0) return std::nullopt;
        ++mNumber;
        QByteArrayView line(mBuffer.constData(), n);
        if (line.endsWith('\n')) {
            line.chop(1);
        } else if (mDevice.atEnd()) {
            problem(kCutOff);
            return std::nullopt;
        } else {
            // Too long for the buffer: passed over to its end without being kept.
            qint64 more = 0;
            while ((more = mDevice.readLine(mBuffer.data(), mBuffer.size())) > 0 && mBuffer[more - 1] != '\n') {
            }
            problem(kTooLong);
            continue;
        }
        Parsed parsed = parse(line, mLastMs);
        if (parsed.problem) problem(parsed.problem);
        if (!parsed.event) continue;
        mLastMs = parsed.event->ms;
        return std::move(parsed.event);
    }
}

qint64 Reader::position() const { return mDevice.pos(); }

bool Reader::seek(qint64 position, qint64 lastMs)
{
    mLastMs = lastMs;
    mNumber = 0;
    return mDevice.seek(position);
}

void Reader::problem(const char* why)
{
    if (mProblems) mProblems({mNumber, QString::fromLatin1(why)});
}

}  // namespace linerecording
