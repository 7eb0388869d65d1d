#pragma once
// The commands typed into the Line tab, for Up and Down as a shell has them: Up shows
// the one before, Down the one after, and Down past the newest gives back what was
// being typed. Pure code.
#include <QString>
#include <QStringList>

class CommandHistory {
public:
    static constexpr int kMaxEntries = 100;

    // A command was sent: it becomes the newest entry (once, if the newest is the
    // same), and browsing starts again below it.
    void add(const QString& command);
    // The entry before the one shown; typed is the field's text, kept when browsing
    // starts. Nothing changes at the oldest entry: it stays shown.
    QString older(const QString& typed);
    // The entry after the one shown; past the newest, what was being typed.
    QString newer(const QString& typed);

    const QStringList& entries() const { return mEntries; }

private:
    QStringList mEntries;   // oldest first
    int mPosition = 0;      // mEntries.size(): not browsing
    QString mTyped;
};
