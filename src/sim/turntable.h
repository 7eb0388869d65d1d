#pragma once
// A turntable under the simulated module: it turns the module to a magnetic heading and
// holds it there, so that a compass swing runs without hardware. Ports that carry the
// simulated module offer it (SerialPort::turntable); the window asks its port for one.
class Turntable {
public:
    virtual ~Turntable() = default;
    // Degrees from magnetic north; the module stays there, with its usual sensor noise,
    // until turned again (a calibration still turns it round).
    virtual void turnTo(double degrees) = 0;
};
