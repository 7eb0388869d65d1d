#pragma once
// Which module the program is talking to, across links: every configuration read
// tells who answered, and a silent port tells that nobody did. What was collected
// belongs to the module it came from (a tab keeps that identity with its data); when
// the module now is another, the data is the previous module's and says so.
#include <QString>

#include "moduleidentity.h"

class IdentityWatch {
public:
    // The identity reply completed who answered on `port`. Returns the line for the
    // log when it is another module than the last one known, else an empty text.
    QString identified(const QString& port, const ModuleIdentity& now);
    // Nobody answered on `port` within the usual wait. The line for the log when a
    // module was known (the data may be another's now), else an empty text. Told once
    // per opening: the next identified() or silent() after linkOpened().
    QString silent(const QString& port);
    // The module that answered last time the program ran: the first answer of this run
    // is compared with it.
    void remember(const ModuleIdentity& last) { mLastKnown = last; }
    // A new link: the next silence is news again.
    void linkOpened() { mSilenceTold = false; }

    // The module the program talks to now; empty after a silence.
    const ModuleIdentity& current() const { return mCurrent; }
    // The last module that answered, whatever happened since.
    const ModuleIdentity& lastKnown() const { return mLastKnown; }

private:
    ModuleIdentity mCurrent;
    ModuleIdentity mLastKnown;
    bool mSilenceTold = false;
};

// The line a tab shows over data collected from `owner` while `current` is the module
// now: empty when they are the same module, or when the data's module is not known.
// `what` names the data ("These points", "The rows above").
QString previousModuleNote(const QString& what, const ModuleIdentity& owner, const ModuleIdentity& current);
