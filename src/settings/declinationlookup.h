#pragma once
// The declination look-up of the Configuration tab ("Look up…"): the user types a
// place (latitude and longitude as people write them, height in metres) and a date,
// and sees the World Magnetic Model's declination there with its yearly change, the
// inclination and the horizontal and total field. "Use" is offered only while the
// fields give a declination; what the figures are is fieldlookup's, so the dialog is
// only fields, a text and two buttons.
//
// It is shown through the Prompter (QtPrompter::lookUpDeclination), so the tab, the
// tests and the scenarios never wait for a real modal dialog.
#include <QDialog>

#include "fieldlookup.h"

class QLabel;
class QLineEdit;
class QPushButton;

class DeclinationLookup : public QDialog {
    Q_OBJECT
public:
    // start: the fields as they open (the remembered place, today's date).
    explicit DeclinationLookup(const fieldlookup::Entry& start, QWidget* parent = nullptr);

    // The fields as they are now, and what they give.
    fieldlookup::Entry entry() const;
    const fieldlookup::Lookup& lookup() const { return mLookup; }

    QLineEdit* EditLookupLatitude = nullptr;
    QLineEdit* EditLookupLongitude = nullptr;
    QLineEdit* EditLookupHeight = nullptr;
    QLineEdit* EditLookupDate = nullptr;
    QLabel* StaticLookupResult = nullptr;
    QPushButton* PushLookupUse = nullptr;
    QPushButton* PushLookupCancel = nullptr;

private:
    // Works the field out afresh from the fields (on every change of one).
    void update();

    fieldlookup::Lookup mLookup;
};
