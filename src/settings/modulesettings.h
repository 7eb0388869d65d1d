#pragma once
// The module's settings that other tabs follow, as the Configuration tab shows them:
// the module's own once read, else the last ones the user chose. Kept as plain values
// so that a sentence's handling never asks a widget.
#include <QString>

// Where the declination the module has came from.
struct DeclinationOrigin {
    enum class Kind {
        Module,    // read from the module (set before this program knew of it)
        Typed,     // typed into the declination field
        Default,   // set by Default
        LookedUp,  // set by "Look up…" from the magnetic model
    };
    Kind kind = Kind::Module;
    QString place;  // LookedUp: the place as the user wrote it ("52 31.2 N, 13 24.6 E")
    QString date;   // LookedUp: the day it was looked up for (yyyy-MM-dd)
    bool operator==(const DeclinationOrigin&) const = default;
};

struct ModuleSettings {
    bool singleCharacterHalt = false;  // the halt is the single byte "h"
    bool mils = false;                 // headings in mils, not degrees
    bool varoMode = false;             // the Varo sentences, not the raw ones
    bool trueNorth = false;            // headings against true north, not magnetic
    // The declination as the module has it ("5.1", east positive), as it was read or
    // sent; empty while neither happened.
    QString declination;
    DeclinationOrigin declinationOrigin;
};
