#include "preferencesstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "preferencesfileaccess.h"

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
    const QString why = prefs::writeFile(mPath, prefs::write(preferences));
    if (why.isEmpty()) return {};
    return QStringLiteral("Could not write preferences file %1: %2").arg(mPath, why);
}
