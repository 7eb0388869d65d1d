#pragma once
// The module's north reference as the Accuracy tab and its report tell it: for true
// north, the declination in force and where it came from.
#include <QString>

#include "modulesettings.h"

namespace northreference {

// Empty for magnetic north. For true north one sentence: "True north: declination
// +5.1° (east positive), looked up for 52 31.2 N, 13 24.6 E on 2026-03-01."
QString trueNorthText(const ModuleSettings& settings);

}  // namespace northreference
