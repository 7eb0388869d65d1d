#pragma once
// What tells one serial device from another that later takes its name. A port lost
// and back under the same name is only the same device when this agrees: for a USB
// adapter its vendor, product and serial number, or its place on the bus when it has
// no serial number; for a built-in port the device behind it. Read from sysfs.
#include <QString>

namespace serial {

// "usb 0403:6001 serial A10K5Z3" / "usb 1a86:7523 at 1-1.2" / the device's sysfs
// path for a port on no USB bus; empty when the tty has no device behind it (a
// pseudo-terminal) or nothing can be read.
QString hardwareIdentity(const QString& ttyName, const QString& ttyClassFolder = QStringLiteral("/sys/class/tty"));

}  // namespace serial
