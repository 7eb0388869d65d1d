#pragma once
// A calendar date as the decimal year the magnetic model counts in: 1 January is
// year.0, and each day adds 1/365 of a year, or 1/366 in a leap year.
#include <optional>

namespace field {

// The decimal year at the start (00:00) of the day; none for a date that does not
// exist (month 13, 30 February, 29 February of a common year).
std::optional<double> decimalYear(int year, int month, int day);

bool isLeapYear(int year);

}  // namespace field
