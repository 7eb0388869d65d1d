#pragma once
// A port catalog made of ports handed to it, and of the system's ports when it is
// given a way to find them. The application composes the system's ports, the device
// paths the user names and the simulated module this way; tests compose scripted ports.
#include <functional>
#include <memory>
#include <vector>

#include "serialport.h"
#include "systemports.h"

class PortList : public PortCatalog {
public:
    // Where a port sits: the system's ports first, then the paths the user named, then
    // the ports that stay last (the simulated module).
    enum class Group { System, Path, Last };
    using Scanner = std::function<QList<serial::SystemPort>()>;
    using Maker = std::function<std::unique_ptr<SerialPort>(const QString& name, const QString& location)>;

    // Adds a port that is there; within its group it goes after those added before.
    SerialPort* add(std::unique_ptr<SerialPort> port, Group group = Group::System);
    // The system's ports from now on come from scanner, and each new one is made by
    // maker (which also makes the ports of user-named paths). Scans once at once.
    void watchSystem(Scanner scanner, Maker maker);
    // A port is taken out of the list or put back, as unplugging and plugging do.
    void setPresent(const QString& name, bool present);

    QStringList portNames() const override;
    SerialPort* portNamed(const QString& name, int nth = 0) override;
    bool isPresent(const SerialPort* port) const override;
    bool refresh() override;
    SerialPort* addDevicePath(const QString& path) override;
    void onChanged(std::function<void()> changed) override { mChanged = std::move(changed); }
    // "/dev" while the system's ports are watched, and the folders of named paths.
    QStringList deviceFolders() const override;
    int size() const { return int(mEntries.size()); }
    // Every port ever listed, there or gone.
    SerialPort* entry(int index) { return index >= 0 && index < size() ? mEntries[size_t(index)].port.get() : nullptr; }

private:
    struct Entry {
        std::unique_ptr<SerialPort> port;
        Group group;
        bool present = true;
        QString location;  // system ports: their order; paths: checked for existence
    };
    Entry* find(const QString& name, int nth = 0);
    SerialPort* insert(Entry entry);
    void scan();

    std::vector<Entry> mEntries;
    Scanner mScanner;
    Maker mMaker;
    QStringList mLastNames;
    std::function<void()> mChanged;
};
