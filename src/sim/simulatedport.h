#pragma once
// The built-in simulated Zuno module, offered as one more serial port.
#include <memory>

#include "link/serialport.h"
#include "zunomodule.h"

// The port list entry's name.
inline constexpr const char* kSimulatedModulePortName = "Simulated module";

// The module's settings and the field round it (hard iron, soft iron, noise) may be
// chosen, so that a test knows what a calibration ought to find; a turn rate and wobble
// of zero hold it still, so that only the sensor's noise moves the heading.
std::unique_ptr<SerialPort> createSimulatedModulePort(QObject* parent = nullptr, const ZunoSettings& settings = {},
                                                      const ZunoMotion& motion = {});
