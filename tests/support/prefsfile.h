#pragma once
// A preferences file in a scratch folder that makes a new window open the first listed
// port at 57600 bit/s at start-up, as a returning user's would.
#include <QFile>
#include <QString>

inline bool writePreferencesForFirstPort(const QString& folder)
{
    QFile prefs(folder + QStringLiteral("/DravikStudio.pref"));
    return prefs.open(QIODevice::WriteOnly) &&
           prefs.write("SERIALPORT:0\nBAUDRATE:8\nCONTRAST:FALSE\nAUTOSCROLL:FALSE\nDATA:\n") > 0;
}
