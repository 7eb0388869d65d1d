#include "simulatedport.h"

#include <QElapsedTimer>
#include <QTimer>

#include "simulatedline.h"
#include "turntable.h"
#include "zunomodule.h"

namespace {

// The simulated module behind the port interface. The module lives as long as the
// port object, so it keeps its settings (and its line rate) across close and open,
// like a module that stays powered while the application reopens its port.
class SimulatedModulePort : public SerialPort, public Turntable {
public:
    SimulatedModulePort(QObject* parent, const ZunoSettings& settings, const ZunoMotion& motion)
        : SerialPort(parent), mModule(settings, motion), mLine(mModule)
    {
        mClock.start();
        // Fine enough for 57600 bit/s (58 bytes a tick) and for a smooth 300 bit/s.
        mTimer.setInterval(10);
        connect(&mTimer, &QTimer::timeout, this, &SimulatedModulePort::tick);
    }

    QString name() const override { return QString::fromLatin1(kSimulatedModulePortName); }

    void close() override
    {
        if (!mOpen) return;
        mLine.take(now());  // what had reached the module still counts; the rest is lost
        mTimer.stop();
        mOpen = false;
        mReceived.clear();
    }

    bool open(const LineSettings& settings) override
    {
        close();
        mLine.setHostRate(settings.baudRate);
        mLine.reset(now());
        mReceived.clear();
        mOpen = true;
        mTimer.start();
        return true;
    }

    bool isOpen() const override { return mOpen; }

    bool write(const QByteArray& bytes) override
    {
        if (!mOpen) return false;
        mLine.hostWrite(bytes, now());
        if (!mTimer.isActive()) mTimer.start();
        return true;
    }

    // The bytes are handed to the line at once, as a driver takes them into its buffer;
    // the line then carries them at its own pace.
    qint64 bytesToWrite() const override { return 0; }
    void discardOutput() override {}

    QByteArray readAll() override { return std::exchange(mReceived, {}); }

    Turntable* turntable() override { return this; }

    void turnTo(double degrees) override
    {
        // What the module sent until now was sent at the old heading.
        if (mOpen) tick();
        mModule.holdAt(degrees);
    }

private:
    double now() const { return double(mClock.nsecsElapsed()) / 1e6; }

    void tick()
    {
        const QByteArray got = mLine.take(now());
        // A silent module with nothing on the line either way has nothing to send
        // until the computer writes again, and writing wakes the line.
        if (mLine.idle() && !mLine.module().streaming()) mTimer.stop();
        if (got.isEmpty()) return;
        mReceived += got;
        emit readyRead();
    }

    ZunoModule mModule;
    SimulatedLine mLine;
    QElapsedTimer mClock;
    QTimer mTimer;
    bool mOpen = false;
    QByteArray mReceived;
};

}  // namespace

std::unique_ptr<SerialPort> createSimulatedModulePort(QObject* parent, const ZunoSettings& settings,
                                                      const ZunoMotion& motion)
{
    return std::make_unique<SimulatedModulePort>(parent, settings, motion);
}
