#include "linetext.h"

namespace linetext {
namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char XON = 0x11;
constexpr char XOFF = 0x13;

void appendHexByte(QString& text, char byte)
{
    text += QLatin1Char(kHexDigits[(uchar(byte) >> 4) & 0xF]);
    text += QLatin1Char(kHexDigits[uchar(byte) & 0xF]);
}
}  // namespace

QString shown(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size() + 8);
    for (const char c : bytes) {
        switch (c) {
        case '\r': text += QLatin1String("\\r"); break;
        case '\n': text += QLatin1String("\\n"); break;
        case '\t': text += QLatin1String("\\t"); break;
        case XON: text += QLatin1String("<XON>"); break;
        case XOFF: text += QLatin1String("<XOFF>"); break;
        default:
            if (uchar(c) >= 0x20 && uchar(c) < 0x7F) {
                text += QLatin1Char(c);
            } else {
                text += QLatin1Char('<');
                appendHexByte(text, c);
                text += QLatin1Char('>');
            }
        }
    }
    return text;
}

QString hex(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        if (!text.isEmpty()) text += QLatin1Char(' ');
        appendHexByte(text, c);
    }
    return text;
}

QString timeOfDay(qint64 msSinceMidnight)
{
    const qint64 day = 24LL * 3600 * 1000;
    qint64 ms = msSinceMidnight % day;
    if (ms < 0) ms += day;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

}  // namespace linetext
