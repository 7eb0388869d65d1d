#pragma once
// The World Magnetic Model: the Earth's main magnetic field at a place and a date, from
// the model's spherical-harmonic coefficients. Pure arithmetic, no widgets and no Qt, so
// a dialog, the command-line tool and the tests all use the same code.
//
// The place is geodetic, on the WGS84 ellipsoid: latitude and longitude in degrees,
// height above the ellipsoid in km. It is turned into geocentric spherical coordinates,
// where the model's potential is defined; the field is summed there with Schmidt
// semi-normalised associated Legendre functions and turned back into the local
// geodetic frame (north, east, down).
#include <optional>
#include <span>
#include <string_view>

namespace field {

// One row of a coefficient table: degree n, order m, the Gauss coefficients at the
// epoch (nT) and their yearly change (nT a year).
struct GaussCoefficient {
    int n = 0;
    int m = 0;
    double g = 0;
    double h = 0;
    double gDot = 0;
    double hDot = 0;
};

struct MagneticModel {
    std::string_view name;         // as the coefficient file names it, "WMM-2025"
    std::string_view releaseDate;  // as the file writes it
    double epoch = 0;              // decimal year the coefficients hold for
    double validUntil = 0;         // decimal year after which it is extrapolating
    int degree = 0;
    // n = 1..degree, m = 0..n, in that order.
    std::span<const GaussCoefficient> coefficients;
    // Said when a date lies outside [epoch, validUntil].
    std::string_view outsideValidityMessage;
};

// WMM2025 (NOAA NCEI and BGS), degree 12, epoch 2025.0, valid to 2030.0.
const MagneticModel& wmm2025();

struct FieldElements {
    // Degrees east of true north (negative: west). None at a geographic pole, where
    // every direction is south (or north) and the angle means nothing.
    std::optional<double> declination;
    double inclination = 0;  // degrees below the horizontal (negative: above)
    double horizontal = 0;   // H, nT
    double north = 0;        // X, nT
    double east = 0;         // Y, nT
    double down = 0;         // Z, nT
    double total = 0;        // F, nT

    // The yearly change, from the secular-variation coefficients.
    std::optional<double> declinationPerYear;  // degrees a year; none at a pole
    double inclinationPerYear = 0;             // degrees a year
    double horizontalPerYear = 0;              // nT a year, likewise below
    double northPerYear = 0;
    double eastPerYear = 0;
    double downPerYear = 0;
    double totalPerYear = 0;

    // The date lies outside the model's years: the figures are still computed, by
    // carrying the yearly change on, but are less accurate.
    bool outsideValidity = false;
    std::string_view warning;  // the model's message when outsideValidity, else empty
};

// latitude in [-90, 90] degrees (geodetic), longitude in degrees (any turn),
// heightKm above the WGS84 ellipsoid, date as a decimal year (decimalyear.h).
FieldElements magneticField(double latitude, double longitude, double heightKm, double decimalYear,
                            const MagneticModel& model = wmm2025());

}  // namespace field
