#include "field/decimalyear.h"

#include <array>

namespace field {

bool isLeapYear(int year)
{
    // Gregorian: every fourth year, but not whole centuries unless divisible by 400.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::optional<double> decimalYear(int year, int month, int day)
{
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) return std::nullopt;
    const bool leap = isLeapYear(year);
    const int inMonth = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    if (day > inMonth) return std::nullopt;
    int before = day - 1;  // whole days of the year gone before this one
    for (int i = 0; i < month - 1; ++i) before += kDays[i] + (i == 1 && leap ? 1 : 0);
    return year + before / (leap ? 366.0 : 365.0);
}

}  // namespace field
