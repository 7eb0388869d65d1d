#include "identitywatch.h"

QString IdentityWatch::identified(const QString& port, const ModuleIdentity& now)
{
    const ModuleIdentity was = mLastKnown;
    mCurrent = now;
    mLastKnown = now;
    mSilenceTold = true;
    if (was.isEmpty() || was == now) return {};
    return QStringLiteral("Another module answered on %1: %2 (was %3).").arg(port, now.describe(), was.describe());
}

QString IdentityWatch::silent(const QString& port)
{
    if (mSilenceTold) return {};
    mSilenceTold = true;
    mCurrent = {};
    if (mLastKnown.isEmpty()) return {};
    return QStringLiteral("No module answered on %1 (was %2).").arg(port, mLastKnown.describe());
}

QString previousModuleNote(const QString& what, const ModuleIdentity& owner, const ModuleIdentity& current)
{
    if (owner.isEmpty() || owner == current) return {};
    return QStringLiteral("%1 are from the previous module: %2.").arg(what, owner.name());
}
