#pragma once
// How the Line tab writes the bytes of the line and their times: pure functions.
#include <QByteArrayView>
#include <QString>

namespace linetext {

// Bytes as a person reads them: printable ASCII as it is, carriage return "\r", line
// feed "\n", tab "\t", the flow-control bytes "<XON>" and "<XOFF>", and every other
// byte as two hex digits in angle brackets ("<1B>", "<FF>").
QString shown(QByteArrayView bytes);

// Every byte as two upper-case hex digits, separated by blanks: "24 68 0D 0A".
QString hex(QByteArrayView bytes);

// A time of day, given in milliseconds since midnight, as "hh:mm:ss.mmm".
QString timeOfDay(qint64 msSinceMidnight);

}  // namespace linetext
