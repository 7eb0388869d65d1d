#include "tabfield.h"

namespace tabfield {
namespace {
// U+FFFD in UTF-8.
constexpr char kMarkUtf8[] = "\xef\xbf\xbd";
}  // namespace

void append(QByteArray& line, QStringView text)
{
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isControl(text[i].unicode())) continue;
        line += text.sliced(from, i - from).toUtf8();
        line += kMarkUtf8;
        from = i + 1;
    }
    line += text.sliced(from).toUtf8();
}

void appendLatin1(QByteArray& line, QByteArrayView latin1)
{
    // Plain ASCII runs are copied as they are: a data log holds millions of cells.
    const char* from = latin1.data();
    const char* const end = from + latin1.size();
    while (from != end) {
        const char* plain = from;
        while (plain != end && quint8(*plain) < 0x80 && !isControl(quint8(*plain))) ++plain;
        line.append(from, plain - from);
        if (plain == end) break;
        const auto byte = quint8(*plain);
        if (isControl(byte)) {
            line += kMarkUtf8;
        } else {
            line += char(0xc0 | (byte >> 6));
            line += char(0x80 | (byte & 0x3f));
        }
        from = plain + 1;
    }
}

}  // namespace tabfield
