#include "swingdetailsfile.h"

#include <QDir>

#include "preferences.h"
#include "preferencesfileaccess.h"

namespace prefs {

namespace {
struct Key {
    const char* name;
    QString SwingDetails::*field;
};
const Key kKeys[] = {
    {"INSTALLATION:", &SwingDetails::installation}, {"POSITION:", &SwingDetails::position},
    {"PLACE:", &SwingDetails::place},               {"ADJUSTER:", &SwingDetails::adjuster},
    {"METHOD:", &SwingDetails::method},             {"DUE:", &SwingDetails::nextDue},
};

QByteArray oneLine(const QString& value)
{
    QByteArray bytes = value.toUtf8();
    bytes.replace('\r', ' ');
    bytes.replace('\n', ' ');
    return bytes;
}
}  // namespace

QStringList referenceMethods()
{
    return {QStringLiteral("turntable"), QStringLiteral("sighted landmark"), QStringLiteral("transit"),
            QStringLiteral("other")};
}

SwingDetails parseSwingDetails(QByteArrayView text)
{
    SwingDetails details;
    for (QByteArrayView line : splitLines(text))
        for (const Key& key : kKeys) {
            const QByteArrayView name(key.name);
            if (line.startsWith(name)) details.*key.field = QString::fromUtf8(line.sliced(name.size()));
        }
    return details;
}

QByteArray swingDetailsText(const SwingDetails& details)
{
    QByteArray text;
    for (const Key& key : kKeys) text += key.name + oneLine(details.*key.field) + '\n';
    return text;
}

QString swingDetailsPath(const QString& folder)
{
    return QDir(folder).filePath(QString::fromLatin1(kSwingDetailsFileName));
}

SwingDetails readSwingDetails(const QString& folder)
{
    const FileRead file = readFile(swingDetailsPath(folder));
    if (file.outcome != FileRead::Outcome::Read) return {};
    return parseSwingDetails(file.text);
}

QString writeSwingDetails(const QString& folder, const SwingDetails& details)
{
    return writeFile(swingDetailsPath(folder), swingDetailsText(details));
}

}  // namespace prefs
