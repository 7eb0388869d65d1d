#include "modulevalues.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

void ModuleValues::remember(QWidget* control)
{
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        mValues.insert(control, button->isChecked());
    else if (auto* popup = qobject_cast<QComboBox*>(control))
        mValues.insert(control, popup->currentIndex());
    else if (auto* field = qobject_cast<QLineEdit*>(control))
        mValues.insert(control, field->text());
}

bool ModuleValues::restore(QWidget* control) const
{
    const auto it = mValues.constFind(control);
    if (it == mValues.constEnd()) return false;
    if (auto* radio = qobject_cast<QRadioButton*>(control)) {
        if (it->toBool() && !radio->isChecked()) radio->setChecked(true);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        if (button->isChecked() != it->toBool()) button->setChecked(it->toBool());
    } else if (auto* popup = qobject_cast<QComboBox*>(control)) {
        if (popup->currentIndex() != it->toInt()) popup->setCurrentIndex(it->toInt());
    } else if (auto* field = qobject_cast<QLineEdit*>(control)) {
        if (field->text() != it->toString()) field->setText(it->toString());
    }
    return true;
}
