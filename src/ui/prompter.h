#pragma once
// Everything that asks or tells the user in a modal box goes through this interface,
// so that tests and the scenario runner can answer without a dialog.
#include <QString>
#include <QStringList>
#include <optional>

#include "../settings/fieldlookup.h"

class QWidget;

class Prompter {
public:
    virtual ~Prompter() = default;
    // A message box with an OK button.
    virtual void message(const QString& text) = 0;
    // A question box with a question icon, Yes and No and no title; true means Yes.
    virtual bool question(const QString& text) = 0;
    // A save dialog for the file type "text"; returns the chosen path or an empty
    // string when the user cancels.
    virtual QString saveFileName(const QString& defaultName) = 0;
    // A save dialog for another file type, given as a name filter ("PDF (*.pdf)").
    virtual QString saveFileNameOfType(const QString& defaultName, const QString& fileType)
    {
        (void)fileType;
        return saveFileName(defaultName);
    }
    // Asks for the path of a serial device the system does not list; the user types
    // one or picks one of the suggestions. An empty string when the user cancels.
    virtual QString devicePath(const QStringList& suggestions) = 0;
    // The declination look-up ("Look up…" on the Configuration tab): a dialog that opens
    // with the fields of `start` (the remembered place, today's date), shows the magnetic
    // model's field for what the user types, and offers "Use" only while that gives a
    // declination. Returns the fields as they were when the user pressed Use; none when
    // they cancelled.
    virtual std::optional<fieldlookup::Entry> lookUpDeclination(const fieldlookup::Entry& start) = 0;
};
