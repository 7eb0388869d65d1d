#pragma once
// Latitudes and longitudes as people type them, read into decimal degrees:
//   52.52   -13.41   +8.5              decimal degrees, south and west negative
//   52 31.2 N   13 24.6 E   N 52 31.2  degrees and decimal minutes with a hemisphere
//   52°31.2'N   52°31'12"N   52 31 12 N  with degree, minute and second marks
// The hemisphere letter may come first or last, in either case; the marks may be the
// typewriter ones (' ") or the typographic ones (′ ″ ’ ”), and º for °.
#include <optional>
#include <string>
#include <string_view>

namespace field {

enum class CoordinateKind { Latitude, Longitude };

// Either the angle, or why the text is none.
struct ParsedCoordinate {
    std::optional<double> degrees;
    std::string error;  // empty when degrees holds a value

    explicit operator bool() const { return degrees.has_value(); }
};

// A latitude must lie within ±90 degrees, a longitude within ±360.
ParsedCoordinate parseCoordinate(std::string_view text, CoordinateKind kind);

// A plain decimal number ("12", "-0.5", "+3."), spaces around it allowed; none for
// anything else, exponents, "nan" and "inf" included.
std::optional<double> parseDecimal(std::string_view text);

}  // namespace field
