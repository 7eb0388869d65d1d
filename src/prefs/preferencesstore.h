#pragma once
// "DravikStudio.pref" in the user's preferences folder: read as text, written whole
// through QSaveFile. What the text means is preferences.h's; who fills it is the window's.
#include <QByteArray>
#include <QString>

#include "preferences.h"

class PreferencesStore {
public:
    explicit PreferencesStore(const QString& folder);

    enum class Outcome { Missing, Read, Refused };
    struct Reading {
        Outcome outcome = Outcome::Missing;
        QByteArray text;  // when read
        // When refused and asked to say so: the system log's line, the file kept
        // aside first (it may hold the user's settings).
        QString refusal;
    };
    // sayRefusal: a file that is there but cannot be used is kept aside and a line
    // for the system log made.
    Reading read(bool sayRefusal) const;
    // Writes the file; the system log's line when that failed, else an empty text.
    QString write(const prefs::Preferences& preferences) const;

    QString path() const { return mPath; }

private:
    QString mPath;
};
