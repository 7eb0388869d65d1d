#include "linetap.h"

namespace {

// Passes every member of SerialPort on to the port it wraps.
class TappedPort final : public SerialPort {
public:
    TappedPort(SerialPort& inner, LineTap& tap) : mInner(inner), mTap(tap)
    {
        connect(&mInner, &SerialPort::readyRead, this, &SerialPort::readyRead);
        connect(&mInner, &SerialPort::lost, this, &SerialPort::lost);
    }

    QString name() const override { return mInner.name(); }
    void close() override { mInner.close(); }
    bool open(const LineSettings& settings) override { return mInner.open(settings); }
    bool isOpen() const override { return mInner.isOpen(); }
    bool write(const QByteArray& bytes) override
    {
        const bool taken = mInner.write(bytes);
        if (taken && !bytes.isEmpty()) emit mTap.sent(bytes);
        return taken;
    }
    qint64 bytesToWrite() const override { return mInner.bytesToWrite(); }
    void discardOutput() override { mInner.discardOutput(); }
    QString devicePath() const override { return mInner.devicePath(); }
    QString openFailure() const override { return mInner.openFailure(); }
    QString hardwareIdentity() const override { return mInner.hardwareIdentity(); }
    Turntable* turntable() override { return mInner.turntable(); }
    void setReadPause(int milliseconds) override { mInner.setReadPause(milliseconds); }
    QByteArray readAll() override
    {
        QByteArray bytes = mInner.readAll();
        if (!bytes.isEmpty()) emit mTap.received(bytes);
        return bytes;
    }

private:
    SerialPort& mInner;
    LineTap& mTap;
};

}  // namespace

TappedPortCatalog::TappedPortCatalog(PortCatalog& inner) : mInner(inner) {}

TappedPortCatalog::~TappedPortCatalog() = default;

SerialPort* TappedPortCatalog::portNamed(const QString& name, int nth)
{
    return wrapped(mInner.portNamed(name, nth));
}

bool TappedPortCatalog::isPresent(const SerialPort* port) const
{
    for (const auto& [inner, wrapper] : mWrappers)
        if (wrapper.get() == port) return mInner.isPresent(inner);
    return mInner.isPresent(port);
}

SerialPort* TappedPortCatalog::addDevicePath(const QString& path)
{
    return wrapped(mInner.addDevicePath(path));
}

SerialPort* TappedPortCatalog::wrapped(SerialPort* port)
{
    if (!port) return nullptr;
    std::unique_ptr<SerialPort>& wrapper = mWrappers[port];
    if (!wrapper) wrapper = std::make_unique<TappedPort>(*port, mTap);
    return wrapper.get();
}
