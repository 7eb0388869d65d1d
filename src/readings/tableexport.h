#pragma once
// Writes a list as tab-separated text: a heading line, then one line per row, every
// field followed by a tab. Files are written through SaveTarget: a failed export
// leaves neither a partial file nor a damaged earlier one, a device the user chose is
// written into, and a FIFO, a socket or a folder is refused; the user is told which
// file failed and why. A long export shows its progress and can be cancelled.
#include <QByteArray>
#include <QStringList>
#include <functional>

class Prompter;
class QWidget;

// What an export needs to know of a list.
struct ExportedList {
    QStringList headings;
    qsizetype rows = 0;
    // Appends row's fields, each followed by a tab, without the line end; without
    // trailingTabs, the fields with a tab between them.
    std::function<void(qsizetype row, QByteArray& line)> appendRow;
    bool trailingTabs = true;
    // False once the rows being written have gone (the list was cleared meanwhile).
    std::function<bool()> stillThere = [] { return true; };
};

// Asks for the file (offering defaultName), then takes the list and writes it. Nothing
// happens when the user cancels the dialog. Returns the path written, or an empty
// string when nothing was.
QString exportList(QWidget* window, Prompter* prompter, const QString& defaultName,
                const std::function<ExportedList()>& takeList);
