#pragma once
// The small files beside the preferences file (the look-up's place, the module that
// answered last, the swing's details): one "KEY:value" a line. A key counts only at
// the start of its line, a later line overrides an earlier one, lines with other keys
// are ignored, and a line break inside a value is written as a blank.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstddef>

#include "preferences.h"

namespace prefs {

template <typename Record>
struct KeyLine {
    const char* name;  // with its colon: "PLACE:"
    QString Record::*field;
};

// Fills `record` from the text; which keys were there, as bits in the keys' order.
template <typename Record, std::size_t N>
unsigned readKeyLines(QByteArrayView text, const KeyLine<Record> (&keys)[N], Record& record)
{
    static_assert(N <= 32);
    unsigned found = 0;
    for (QByteArrayView line : splitLines(text))
        for (std::size_t i = 0; i < N; ++i)
            if (const QByteArrayView name(keys[i].name); line.startsWith(name)) {
                record.*keys[i].field = QString::fromUtf8(line.sliced(name.size()));
                found |= 1u << i;
            }
    return found;
}

// Every key's line, each ended by "\n".
template <typename Record, std::size_t N>
QByteArray keyLinesText(const Record& record, const KeyLine<Record> (&keys)[N])
{
    QByteArray text;
    for (const KeyLine<Record>& key : keys) {
        QByteArray value = (record.*key.field).toUtf8();
        value.replace('\r', ' ');
        value.replace('\n', ' ');
        text += key.name + value + '\n';
    }
    return text;
}

}  // namespace prefs
