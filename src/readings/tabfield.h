#pragma once
// The one rule for a text written into a tab-separated file: a control character (a
// tab, a carriage return, a line feed or any other below space, and delete) is written
// as the mark U+FFFD, so that every row stays one line with its columns in place.
// Everything else is written as UTF-8.
#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QStringView>

namespace tabfield {

inline constexpr QChar kControlMark{0xFFFD};
constexpr bool isControl(char16_t c) { return c < 0x20 || c == 0x7f; }

// Appends text by the rule, without a tab after it.
void append(QByteArray& line, QStringView text);
// Appends Latin-1 bytes (a cell as it came from the line) by the rule.
void appendLatin1(QByteArray& line, QByteArrayView latin1);

}  // namespace tabfield
