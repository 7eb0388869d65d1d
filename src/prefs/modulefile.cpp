#include "modulefile.h"

#include <QDir>

#include "preferences.h"
#include "preferencesfileaccess.h"

namespace prefs {

namespace {
struct Key {
    const char* name;
    QString ModuleIdentity::*field;
};
const Key kKeys[] = {
    {"BOARD:", &ModuleIdentity::boardInfo},
    {"MODULE:", &ModuleIdentity::moduleInfo},
    {"ID:", &ModuleIdentity::id},
};

QByteArray oneLine(const QString& value)
{
    QByteArray bytes = value.toUtf8();
    bytes.replace('\r', ' ');
    bytes.replace('\n', ' ');
    return bytes;
}
}  // namespace

ModuleIdentity parseModule(QByteArrayView text)
{
    ModuleIdentity module;
    for (QByteArrayView line : splitLines(text))
        for (const Key& key : kKeys)
            if (const QByteArrayView name(key.name); line.startsWith(name))
                module.*key.field = QString::fromUtf8(line.sliced(name.size()));
    return module;
}

QByteArray moduleText(const ModuleIdentity& module)
{
    QByteArray text;
    for (const Key& key : kKeys) text += key.name + oneLine(module.*key.field) + '\n';
    return text;
}

QString modulePath(const QString& folder) { return QDir(folder).filePath(QString::fromLatin1(kModuleFileName)); }

ModuleIdentity readModule(const QString& folder)
{
    const FileRead file = readFile(modulePath(folder));
    if (file.outcome != FileRead::Outcome::Read) return {};
    return parseModule(file.text);
}

QString writeModule(const QString& folder, const ModuleIdentity& module)
{
    return writeFile(modulePath(folder), moduleText(module));
}

}  // namespace prefs
