// Reading and writing "DravikStudio.pref" in the user's preferences folder.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTreeWidget>

#include "../ui/wdwmain.h"
#include "preferences.h"
#include "preferencesfileaccess.h"

namespace {
QString preferencesPath(const QString& folder)
{
    return QDir(folder).filePath(QString::fromLatin1(prefs::kFileName));
}
}  // namespace

bool WdwMain::CheckPreferenceFile(bool linkSettings)
{
    return ReadPreferenceFile(linkSettings) == PreferencesFile::Read;
}

WdwMain::PreferencesFile WdwMain::ReadPreferenceFile(bool linkSettings)
{
    const QString path = preferencesPath(mEnv.preferencesFolder);
    const prefs::FileRead file = prefs::readFile(path);
    if (file.outcome == prefs::FileRead::Outcome::Missing) return PreferencesFile::Missing;
    if (file.outcome == prefs::FileRead::Outcome::Refused) {
        // Said once, at the first of the two reads; the window starts as if there
        // were no file.
        if (linkSettings) {
            QString line = QStringLiteral("Preferences file %1 could not be read (%2), using default baud rate.")
                               .arg(QDir::toNativeSeparators(path), file.why);
            // Kept before anything is written over it: it may hold the user's settings.
            if (file.regularFile) {
                const QString aside = path + QLatin1String(prefs::kUnreadableSuffix);
                if (const QString error = prefs::keepAside(path, aside); error.isEmpty())
                    line += QStringLiteral(" The file is kept as %1.").arg(QFileInfo(aside).fileName());
                else
                    line += QStringLiteral(" The file could not be kept aside (%1).").arg(error);
            }
            NewSystemLogEvent(line);
        }
        return PreferencesFile::Refused;
    }
    const QByteArray& text = file.text;

    if (linkSettings) {
        // A rate row outside the list is ignored: the rate stays as it was.
        const prefs::LinkSettings link = prefs::parseLinkSettings(text, mComputerBaudRate.size());
        if (link.serialPort) mSerialPort = *link.serialPort;
        if (link.baudRateRow) mBaudRate = mComputerBaudRate[*link.baudRateRow];
        if (link.portName) mStoredPortName = QString::fromUtf8(*link.portName);
        return PreferencesFile::Read;
    }

    // Set from here, the boxes and the list raise their handlers as a user change does.
    const prefs::DisplaySettings display =
        prefs::parseDisplaySettings(text, ListData->topLevelItemCount());
    if (display.contrast) CheckContrast->setChecked(*display.contrast);
    if (display.autoScroll) CheckDataLogAutoScroll->setChecked(*display.autoScroll);
    if (display.dataRows) {
        for (int r = 0; r < display.dataRows->size(); ++r)
            ListData->topLevelItem(r)->setSelected(display.dataRows->at(r));
    }
    return PreferencesFile::Read;
}

void WdwMain::UpdatePreferenceFile()
{
    prefs::Preferences preferences;
    preferences.serialPort = mSerialPort;
    preferences.portName = mSerialPortName.toUtf8();
    preferences.baudRateRow = PopupComputerBaudRate->currentIndex();
    preferences.contrast = CheckContrast->isChecked();
    preferences.autoScroll = CheckDataLogAutoScroll->isChecked();
    for (int r = 0; r < ListData->topLevelItemCount(); ++r)
        if (ListData->topLevelItem(r)->isSelected()) preferences.dataRows.append(r);

    const QString path = preferencesPath(mEnv.preferencesFolder);
    // The config folder may not exist yet on a fresh account.
    QString why;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        why = QStringLiteral("the folder cannot be created");
    } else if (const QString unsafe = prefs::unsafeToWrite(path); !unsafe.isEmpty()) {
        // Never written into: a FIFO would block, a device would swallow the text.
        why = unsafe;
    } else {
        // The earlier file's mode is taken over by the new one, and a file its owner
        // may not write is refused: whatever the mode was, the owner must be able to
        // read the settings back.
        constexpr QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (const QFileDevice::Permissions mode = QFile::permissions(path);
            QFileInfo::exists(path) && (mode & owner) != owner)
            QFile::setPermissions(path, mode | owner);
        // QSaveFile: a failed write leaves the earlier file whole.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            why = file.errorString();
        } else {
            const QByteArray text = prefs::write(preferences);
            if ((file.permissions() & owner) != owner) file.setPermissions(file.permissions() | owner);
            // Flushed by hand: commit() does not check its own last flush (QTBUG-75077),
            // so a full disk would otherwise commit a cut-off file.
            if (file.write(text) != text.size() || !file.flush() || !file.commit()) why = file.errorString();
        }
    }
    if (!why.isEmpty())
        NewSystemLogEvent(QStringLiteral("Could not write preferences file %1: %2").arg(path, why));
}
