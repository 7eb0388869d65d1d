#include "modulefile.h"

#include <QDir>

#include "keylines.h"
#include "preferencesfileaccess.h"

namespace prefs {

namespace {
const KeyLine<ModuleIdentity> kKeys[] = {
    {"BOARD:", &ModuleIdentity::boardInfo},
    {"MODULE:", &ModuleIdentity::moduleInfo},
    {"ID:", &ModuleIdentity::id},
};
}  // namespace

ModuleIdentity parseModule(QByteArrayView text)
{
    ModuleIdentity module;
    readKeyLines(text, kKeys, module);
    return module;
}

QByteArray moduleText(const ModuleIdentity& module) { return keyLinesText(module, kKeys); }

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
