#pragma once
// The module's settings that other tabs follow, as the Configuration tab shows them:
// the module's own once read, else the last ones the user chose. Kept as plain values
// so that a sentence's handling never asks a widget.
struct ModuleSettings {
    bool singleCharacterHalt = false;  // the halt is the single byte "h"
    bool mils = false;                 // headings in mils, not degrees
    bool varoMode = false;             // the Varo sentences, not the raw ones
};
