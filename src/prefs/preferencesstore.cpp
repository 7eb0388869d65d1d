#include "preferencesstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "preferencesfileaccess.h"
#include "savetarget.h"

PreferencesStore::PreferencesStore(const QString& folder)
    : mPath(QDir(folder).filePath(QString::fromLatin1(prefs::kFileName)))
{
}

PreferencesStore::Reading PreferencesStore::read(bool sayRefusal) const
{
    Reading reading;
    prefs::FileRead file = prefs::readFile(mPath);
    if (file.outcome == prefs::FileRead::Outcome::Missing) return reading;
    // Text that is not this program's (prose, "BAUDRATE:banana") may be someone's:
    // kept aside like a file that cannot be read, not overwritten at Quit.
    if (file.outcome == prefs::FileRead::Outcome::Read) {
        if (QString why = prefs::whyNotOurs(file.text); !why.isEmpty()) {
            file.outcome = prefs::FileRead::Outcome::Refused;
            file.why = why;
            file.regularFile = true;
        }
    }
    if (file.outcome == prefs::FileRead::Outcome::Refused) {
        reading.outcome = Outcome::Refused;
        if (!sayRefusal) return reading;
        QString line = QStringLiteral("Preferences file %1 could not be read (%2), using default baud rate.")
                           .arg(QDir::toNativeSeparators(mPath), file.why);
        // Kept before anything is written over it: it may hold the user's settings.
        if (file.regularFile) {
            const QString aside = mPath + QLatin1String(prefs::kUnreadableSuffix);
            if (const QString error = prefs::keepAside(mPath, aside); error.isEmpty())
                line += QStringLiteral(" The file is kept as %1.").arg(QFileInfo(aside).fileName());
            else
                line += QStringLiteral(" The file could not be kept aside (%1).").arg(error);
        }
        reading.refusal = line;
        return reading;
    }
    reading.outcome = Outcome::Read;
    reading.text = file.text;
    return reading;
}

QString PreferencesStore::write(const prefs::Preferences& preferences) const
{
    // The config folder may not exist yet on a fresh account.
    QString why;
    if (!QDir().mkpath(QFileInfo(mPath).absolutePath())) {
        why = QStringLiteral("the folder cannot be created");
    } else {
        // The earlier file's mode is taken over by the new one, and a file its owner
        // may not write is refused: whatever the mode was, the owner must be able to
        // read the settings back.
        constexpr QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (const QFileDevice::Permissions mode = QFile::permissions(mPath);
            QFileInfo(mPath).isFile() && (mode & owner) != owner)
            QFile::setPermissions(mPath, mode | owner);
        // Replaced whole: a failed write leaves the earlier file as it was. Never
        // written into a device (it would swallow the text) nor over a FIFO, a socket or
        // a folder.
        SaveTarget file(mPath, SaveTarget::Way::Replace, SaveTarget::Devices::Refuse);
        if (!file.open()) {
            why = file.errorString();
        } else {
            const QByteArray text = prefs::write(preferences);
            if (auto* saved = qobject_cast<QFileDevice*>(file.device());
                saved && (saved->permissions() & owner) != owner)
                saved->setPermissions(saved->permissions() | owner);
            if (file.device()->write(text) != text.size()) why = file.device()->errorString();
            else if (!file.commit()) why = file.errorString();
        }
    }
    if (why.isEmpty()) return {};
    return QStringLiteral("Could not write preferences file %1: %2").arg(mPath, why);
}
