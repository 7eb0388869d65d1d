#pragma once
// "DravikStudio.module" beside the preferences file: the module that answered last,
// so that the first link of the next run can tell whether the same one answers. A file
// of its own, so that the five-line preferences file stays as it is.
//
// One "KEY:value" a line: BOARD, MODULE, ID (the module's own texts). A key counts
// only at the start of its line; other lines are ignored.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "../link/moduleidentity.h"

namespace prefs {

inline constexpr const char* kModuleFileName = "DravikStudio.module";

ModuleIdentity parseModule(QByteArrayView text);
// The lines, each ended by "\n"; a line break inside a text is written as a blank.
QByteArray moduleText(const ModuleIdentity& module);

QString modulePath(const QString& folder);
// The module in folder's file; empty when there is none, or it is no regular text file
// of at most 64 KiB (a FIFO or a device is never opened).
ModuleIdentity readModule(const QString& folder);
// Writes the file whole; why it could not, or an empty string.
QString writeModule(const QString& folder, const ModuleIdentity& module);

}  // namespace prefs
