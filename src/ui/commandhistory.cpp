#include "commandhistory.h"

void CommandHistory::add(const QString& command)
{
    if (!command.isEmpty() && (mEntries.isEmpty() || mEntries.last() != command)) mEntries.append(command);
    while (mEntries.size() > kMaxEntries) mEntries.removeFirst();
    mPosition = int(mEntries.size());
    mTyped.clear();
}

QString CommandHistory::older(const QString& typed)
{
    if (mEntries.isEmpty()) return typed;
    if (mPosition == int(mEntries.size())) mTyped = typed;
    if (mPosition > 0) --mPosition;
    return mEntries[mPosition];
}

QString CommandHistory::newer(const QString& typed)
{
    if (mPosition >= int(mEntries.size())) return typed;
    ++mPosition;
    return mPosition == int(mEntries.size()) ? mTyped : mEntries[mPosition];
}
