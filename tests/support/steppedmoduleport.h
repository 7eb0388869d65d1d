#pragma once
// The simulated module behind a port on which time passes only when the test says so:
// the module's readings then follow its motion exactly, however busy the machine is.
#include <QString>

#include <deque>
#include <utility>

#include "link/serialport.h"
#include "sim/simulatedline.h"
#include "sim/turntable.h"
#include "sim/zunomodule.h"

class SteppedModulePort : public SerialPort, public Turntable {
public:
    explicit SteppedModulePort(const ZunoSettings& settings = {}, const ZunoMotion& motion = {})
        : mModule(settings, motion), mLine(mModule) {}

    // Lets ms pass; what reached the computer meanwhile arrives at once (readyRead).
    void step(double ms)
    {
        mNow += ms;
        if (!mOpen) return;
        QByteArray got = mLine.take(mNow);
        if (mLagMs > 0) {
            // A slow module: what it says reaches the computer mLagMs late, in order.
            if (!got.isEmpty()) mLate.push_back({mNow + mLagMs, std::move(got)});
            got.clear();
            while (!mLate.empty() && mLate.front().first <= mNow) {
                got += mLate.front().second;
                mLate.pop_front();
            }
        }
        if (got.isEmpty()) return;
        mReceived += got;
        emit readyRead();
    }
    // Every answer of the module from now on comes this much later, in order.
    void setLagMs(double ms) { mLagMs = ms; }
    // Everything the computer wrote since the port was made.
    QByteArray written;
    double nowMs() const { return mNow; }
    ZunoModule& module() { return mModule; }

    QString name() const override { return QStringLiteral("Stepped module"); }
    void close() override
    {
        if (mOpen) mLine.take(mNow);
        mOpen = false;
        mReceived.clear();
        mLate.clear();
    }
    bool open(const LineSettings& settings) override
    {
        close();
        mLine.setHostRate(settings.baudRate);
        mLine.reset(mNow);
        mOpen = true;
        return true;
    }
    bool isOpen() const override { return mOpen; }
    bool write(const QByteArray& bytes) override
    {
        if (!mOpen) return false;
        written += bytes;
        mLine.hostWrite(bytes, mNow);
        return true;
    }
    qint64 bytesToWrite() const override { return 0; }
    void discardOutput() override {}
    Turntable* turntable() override { return this; }
    void turnTo(double degrees) override
    {
        step(0);  // the module is brought up to now at the old heading
        mModule.holdAt(degrees);
    }
    QByteArray readAll() override { return std::exchange(mReceived, {}); }

private:
    ZunoModule mModule;
    SimulatedLine mLine;
    double mNow = 0;
    bool mOpen = false;
    QByteArray mReceived;
    double mLagMs = 0;
    std::deque<std::pair<double, QByteArray>> mLate;
};
