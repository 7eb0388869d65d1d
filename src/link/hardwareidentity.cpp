#include "hardwareidentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace serial {

namespace {

QString attribute(const QString& folder, const char* name)
{
    QFile file(folder + QLatin1Char('/') + QLatin1String(name));
    // sysfs attributes are a line; anything longer is not one.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.read(256)).trimmed();
}

}  // namespace

QString hardwareIdentity(const QString& ttyName, const QString& ttyClassFolder)
{
    // A name with a path in it is no tty of the class.
    if (ttyName.isEmpty() || ttyName.contains(QLatin1Char('/')) || ttyName.startsWith(QLatin1Char('.')))
        return {};
    const QString device = QFileInfo(ttyClassFolder + QLatin1Char('/') + ttyName + QStringLiteral("/device"))
                               .canonicalFilePath();
    if (device.isEmpty()) return {};
    // The USB device is the nearest folder upwards with a vendor id: the interface
    // and the tty below it come and go with the driver.
    for (QDir folder(device); !folder.isRoot(); ) {
        const QString path = folder.absolutePath();
        const QString vendor = attribute(path, "idVendor");
        if (!vendor.isEmpty()) {
            const QString usb = QStringLiteral("usb %1:%2").arg(vendor, attribute(path, "idProduct"));
            // A serial number follows the adapter to any socket; without one, only
            // the socket tells two adapters of a kind apart.
            if (const QString number = attribute(path, "serial"); !number.isEmpty())
                return usb + QStringLiteral(" serial ") + number;
            return usb + QStringLiteral(" at ") + folder.dirName();
        }
        if (!folder.cdUp()) break;
    }
    return device;
}

}  // namespace serial
