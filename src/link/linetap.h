#pragma once
// Where the bytes of the line are seen, both ways: a port catalog that hands out its
// ports wrapped, each wrapper passing every call on and telling the tap what was
// written and what was read. The window reaches its ports only through the catalog,
// so nothing else changes for it.
#include <QByteArray>
#include <QObject>
#include <memory>
#include <unordered_map>

#include "serialport.h"

class LineTap : public QObject {
    Q_OBJECT
signals:
    // Bytes the port took for sending.
    void sent(const QByteArray& bytes);
    // Bytes read from the port, whoever reads them.
    void received(const QByteArray& bytes);
};

// Every member of PortCatalog and SerialPort is passed on: a member left to its default
// here would silently cut the window off from what the real catalog or port can do.
class TappedPortCatalog : public PortCatalog {
public:
    explicit TappedPortCatalog(PortCatalog& inner);
    ~TappedPortCatalog() override;

    LineTap& tap() { return mTap; }

    QStringList portNames() const override { return mInner.portNames(); }
    SerialPort* portNamed(const QString& name, int nth = 0) override;
    bool isPresent(const SerialPort* port) const override;
    bool refresh() override { return mInner.refresh(); }
    void onChanged(std::function<void()> changed) override { mInner.onChanged(std::move(changed)); }
    QStringList deviceFolders() const override { return mInner.deviceFolders(); }
    SerialPort* addDevicePath(const QString& path) override;

private:
    SerialPort* wrapped(SerialPort* port);

    PortCatalog& mInner;
    LineTap mTap;  // outlives the wrappers, which report to it
    // One wrapper per port, for as long as the catalog lives, as the catalog's own ports.
    std::unordered_map<SerialPort*, std::unique_ptr<SerialPort>> mWrappers;
};
