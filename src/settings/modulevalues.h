#pragma once
// What the module has for each setting control: the value its configuration reply
// gave, or the last one a command carried to it. A control whose command could not be
// sent goes back to it, so the window never shows a setting the module does not have.
#include <QHash>
#include <QVariant>

class QWidget;

class ModuleValues {
public:
    // The control's value now is the module's (radio buttons: each of a pair).
    void remember(QWidget* control);
    // Sets the control back to the module's value, from code; false when none is known.
    // A radio button remembered unselected is left alone: its partner selects itself.
    bool restore(QWidget* control) const;
    bool knows(QWidget* control) const { return mValues.contains(control); }

private:
    QHash<QWidget*, QVariant> mValues;
};
