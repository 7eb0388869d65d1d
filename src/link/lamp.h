#pragma once
// The codes SetCanvasBackdrop takes: the connection lamp's pictures, and 0 for a
// picture of the caller's own (a logo).
namespace lamp {

enum Code : int {
    CallersPicture = 0,
    Green = 1,   // connected, quiet
    Hidden = 2,
    Off = 3,     // not connected
    Orange = 4,  // bytes arriving
    Red = 5,     // the port failed or was lost, or the module reported an error
};

}  // namespace lamp
