// zuno-field: the Earth's magnetic field at a place and date by the World Magnetic Model,
// one figure a line. Bad input is told on standard error, with exit status 2.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "field/coordinates.h"
#include "field/decimalyear.h"
#include "field/wmm.h"

namespace {

constexpr int kBadInput = 2;

constexpr const char* kUsage =
    "usage: zuno-field LAT LON [HEIGHT_KM] [DECIMAL_YEAR]\n"
    "  The Earth's magnetic field by the World Magnetic Model WMM2025.\n"
    "  LAT, LON      decimal degrees, south and west negative (52.52 -13.41), or degrees\n"
    "                and minutes with N/S/E/W, quoted (\"52 31.2 N\" \"13 24.6 W\")\n"
    "  HEIGHT_KM     above the WGS84 ellipsoid; 0 when left out\n"
    "  DECIMAL_YEAR  e.g. 2026.5; today when left out\n";

int badInput(const std::string& message, bool withUsage = false)
{
    std::fprintf(stderr, "zuno-field: %s\n", message.c_str());
    if (withUsage) std::fputs(kUsage, stderr);
    return kBadInput;
}

// Fixed decimals, and no "-0.00" for a value that rounds to nought.
std::string fixed(double value, int decimals)
{
    if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals)) value = 0;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

double today()
{
    using namespace std::chrono;
    const year_month_day date{floor<days>(system_clock::now())};
    return *field::decimalYear(int(date.year()), int(unsigned(date.month())), int(unsigned(date.day())));
}

void print(const field::FieldElements& e)
{
    const auto line = [](const char* name, const std::string& value) { std::printf("%s  %s\n", name, value.c_str()); };
    if (e.declination) {
        line("D", fixed(*e.declination, 2) + (*e.declination >= 0 ? "  (E)" : "  (W)"));
    } else {
        line("D", "undefined at a geographic pole");
    }
    line("I", fixed(e.inclination, 2));
    line("H", fixed(e.horizontal, 1) + " nT");
    line("X", fixed(e.north, 1) + " nT");
    line("Y", fixed(e.east, 1) + " nT");
    line("Z", fixed(e.down, 1) + " nT");
    line("F", fixed(e.total, 1) + " nT");
    line("dD/dt", e.declinationPerYear ? fixed(*e.declinationPerYear, 2) + " °/year" : "undefined at a geographic pole");
    line("dI/dt", fixed(e.inclinationPerYear, 2) + " °/year");
    line("dH/dt", fixed(e.horizontalPerYear, 1) + " nT/year");
    line("dX/dt", fixed(e.northPerYear, 1) + " nT/year");
    line("dY/dt", fixed(e.eastPerYear, 1) + " nT/year");
    line("dZ/dt", fixed(e.downPerYear, 1) + " nT/year");
    line("dF/dt", fixed(e.totalPerYear, 1) + " nT/year");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::string_view(argv[1]) == "-h" || std::string_view(argv[1]) == "--help")) {
        std::fputs(kUsage, stdout);
        return EXIT_SUCCESS;
    }
    if (argc < 3 || argc > 5)
        return badInput("expected 2 to 4 arguments, got " + std::to_string(argc - 1), true);

    const field::ParsedCoordinate latitude = field::parseCoordinate(argv[1], field::CoordinateKind::Latitude);
    if (!latitude) return badInput(latitude.error);
    const field::ParsedCoordinate longitude = field::parseCoordinate(argv[2], field::CoordinateKind::Longitude);
    if (!longitude) return badInput(longitude.error);

    double height = 0;
    if (argc > 3) {
        const std::optional<double> h = field::parseDecimal(argv[3]);
        if (!h) return badInput("\"" + std::string(argv[3]) + "\" is no height; give kilometres, e.g. 0.3");
        height = *h;
    }
    double year = 0;
    if (argc > 4) {
        const std::optional<double> y = field::parseDecimal(argv[4]);
        if (!y) return badInput("\"" + std::string(argv[4]) + "\" is no decimal year; write e.g. 2026.5");
        year = *y;
    } else {
        year = today();
    }

    const field::FieldElements e = field::magneticField(*latitude.degrees, *longitude.degrees, height, year);
    if (e.outsideValidity) std::fprintf(stderr, "zuno-field: %.*s\n", int(e.warning.size()), e.warning.data());
    print(e);
    return EXIT_SUCCESS;
}
