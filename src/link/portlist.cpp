/*
 * Keeps the catalog as one vector of entries, ordered by group and, within the system group, by
 * location; each entry owns its port and a present flag. Ports come in through insert, and scan
 * sets the flags from the scanner and from the paths' device nodes. refresh reports a change only
 * when the present names differ from those last recorded.
 */
#include "portlist.h"

#include <QFileInfo>

SerialPort* PortList::add(std::unique_ptr<SerialPort> port, Group group)
{
    // Seen by the next refresh as a change, as a port the system adds would be.
    SerialPort* added = insert(Entry{std::move(port), group, true, {}});
    if (mChanged) mChanged();
    return added;
}

SerialPort* PortList::insert(Entry entry)
{
    // After every entry of the same or an earlier group; system ports by location.
    auto at = mEntries.begin();
    // Example: with system locations "a" and "c", a new "b" stops before "c", and an equal
    // location goes after the existing one. A Path, Last or location-less entry walks past its
    // whole group.
    while (at != mEntries.end() &&
           (at->group < entry.group ||
            (at->group == entry.group &&
             (entry.location.isEmpty() || entry.group != Group::System || at->location <= entry.location))))
        ++at;
    return mEntries.insert(at, std::move(entry))->port.get();
}

void PortList::watchSystem(Scanner scanner, Maker maker)
{
    mScanner = std::move(scanner);
    mMaker = std::move(maker);
    scan();
    // Recorded so that the first refresh reports only what changed after this scan.
    mLastNames = portNames();
}

void PortList::setPresent(const QString& name, bool present)
{
    if (Entry* e = find(name)) e->present = present;
    if (mChanged) mChanged();
}

QStringList PortList::deviceFolders() const
{
    QStringList folders;
    if (mScanner) folders << QStringLiteral("/dev");
    for (const Entry& e : mEntries) {
        if (e.group != Group::Path || e.location.isEmpty()) continue;
        const QString folder = QFileInfo(e.location).absolutePath();
        if (!folders.contains(folder)) folders << folder;
    }
    return folders;
}

QStringList PortList::portNames() const
{
    QStringList names;
    for (const Entry& e : mEntries)
        if (e.present) names << e.port->name();
    return names;
}

SerialPort* PortList::portNamed(const QString& name, int nth)
{
    Entry* e = find(name, nth);
    return e ? e->port.get() : nullptr;
}

bool PortList::isPresent(const SerialPort* port) const
{
    for (const Entry& e : mEntries)
        if (e.port.get() == port) return e.present;
    return false;
}

PortList::Entry* PortList::find(const QString& name, int nth)
{
    if (name.isEmpty()) return nullptr;
    for (Entry& e : mEntries)
        if (e.port->name() == name && nth-- == 0) return &e;
    return nullptr;
}

void PortList::scan()
{
    if (mScanner) {
        const QList<serial::SystemPort> found = mScanner();
        // Only ports the scanner brought in lose their flag here; a System port given through add
        // has no location and keeps its flag. A found name matches the first entry of that name.
        for (Entry& e : mEntries)
            if (e.group == Group::System && !e.location.isEmpty()) e.present = false;
        for (const serial::SystemPort& port : found) {
            if (Entry* e = find(port.name)) {
                e->present = true;
            } else if (mMaker) {
                // A maker that gives no port leaves the name unlisted, and it is asked again at
                // the next scan.
                if (std::unique_ptr<SerialPort> made = mMaker(port.name, port.location))
                    insert(Entry{std::move(made), Group::System, true, port.location});
            }
        }
    }
    // A named path is there while its device node is.
    for (Entry& e : mEntries)
        if (e.group == Group::Path && !e.location.isEmpty()) e.present = QFileInfo::exists(e.location);
}

bool PortList::refresh()
{
    scan();
    const QStringList names = portNames();
    if (names == mLastNames) return false;
    mLastNames = names;
    return true;
}

SerialPort* PortList::addDevicePath(const QString& path)
{
    if (Entry* e = find(path)) {
        e->present = true;
        return e->port.get();
    }
    if (!mMaker) return nullptr;
    std::unique_ptr<SerialPort> made = mMaker(path, path);
    if (!made) return nullptr;
    SerialPort* added = insert(Entry{std::move(made), Group::Path, true, path});
    // Recorded now so that the next refresh does not report the new path as a change. An already
    // listed path, marked present above, is left for refresh to report.
    mLastNames = portNames();
    return added;
}
