#pragma once
// "DravikStudio.swing" beside the preferences file: what the swing report says of the
// installation, filled in once in the Accuracy tab's "Details…" form and kept between
// runs. A file of its own, so that the five-line preferences file stays as it is.
//
// One "KEY:value" a line: INSTALLATION, POSITION (of the compass), PLACE, ADJUSTER,
// METHOD (how the references were had) and DUE (the next swing). A key counts only at
// the start of its line, a later line overrides an earlier one, other lines are ignored.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace prefs {

inline constexpr const char* kSwingDetailsFileName = "DravikStudio.swing";

struct SwingDetails {
    QString installation;  // vessel, vehicle or aircraft
    QString position;      // where the compass sits in it
    QString place;
    QString adjuster;
    QString method = QStringLiteral("turntable");  // one of referenceMethods()
    QString nextDue;
    bool operator==(const SwingDetails&) const = default;
};

// "turntable", "sighted landmark", "transit", "other".
QStringList referenceMethods();

SwingDetails parseSwingDetails(QByteArrayView text);
// The lines, each ended by "\n"; a line break inside a value is written as a blank.
QByteArray swingDetailsText(const SwingDetails& details);

QString swingDetailsPath(const QString& folder);
// The details in folder's file; the empty details when there is no file, or it is no
// regular text file of at most 64 KiB (a FIFO or a device is never opened).
SwingDetails readSwingDetails(const QString& folder);
// Writes the file whole; why it could not, or an empty string.
QString writeSwingDetails(const QString& folder, const SwingDetails& details);

}  // namespace prefs
