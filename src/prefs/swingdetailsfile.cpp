#include "swingdetailsfile.h"

#include <QDir>

#include "keylines.h"
#include "preferencesfileaccess.h"

namespace prefs {

namespace {
const KeyLine<SwingDetails> kKeys[] = {
    {"INSTALLATION:", &SwingDetails::installation}, {"POSITION:", &SwingDetails::position},
    {"PLACE:", &SwingDetails::place},               {"ADJUSTER:", &SwingDetails::adjuster},
    {"METHOD:", &SwingDetails::method},             {"DUE:", &SwingDetails::nextDue},
};
}  // namespace

QStringList referenceMethods()
{
    return {QStringLiteral("turntable"), QStringLiteral("sighted landmark"), QStringLiteral("transit"),
            QStringLiteral("other")};
}

SwingDetails parseSwingDetails(QByteArrayView text)
{
    SwingDetails details;
    readKeyLines(text, kKeys, details);
    return details;
}

QByteArray swingDetailsText(const SwingDetails& details) { return keyLinesText(details, kKeys); }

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
