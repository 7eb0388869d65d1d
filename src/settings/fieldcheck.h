#pragma once
// The Calibration tab's field check: the horizontal field the module saw (the fitted
// ellipse's mean radius, in the magnetometer's unit) against the World Magnetic
// Model's horizontal intensity H at the user's place. A field much weaker or stronger
// than the Earth's there means something near the module bends it, and a calibration
// made there will not hold elsewhere. Pure text, no widgets.
#include <QString>
#include <QStringList>
#include <optional>

#include "calibrationanalysis.h"

namespace fieldcheck {

// The unit of the module's X and Y readings, as the user says it. Unknown and counts
// say nothing about the field's strength.
enum class Unit { Unknown, Gauss, Microtesla, Nanotesla, Counts };

// The pop-up's rows, in the order of Unit.
QStringList unitNames();
Unit unitOfRow(int row);

// Nanotesla in one of the unit; none for Unknown and Counts.
std::optional<double> nanoteslaPerUnit(Unit unit);

// Within this share of the model's field, nothing suggests a local disturbance.
inline constexpr int kWithinPercent = 10;

// The line or lines the result gains: "Horizontal field 0.203 G, expected 0.196 G here
// (+4 %)" and a plain reading of it. Empty when nothing can be claimed: no fitted
// ellipse, or the unit unknown or counts. Without a place (expectedNanotesla none),
// how to get one.
QString text(const calanalysis::Analysis& analysis, Unit unit, std::optional<double> expectedNanotesla);

}  // namespace fieldcheck
