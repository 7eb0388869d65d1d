#pragma once
// Text of the large heading display, as a plain function of the reading.
#include <QString>

namespace readingformat {

// The heading as the display shows it: "-1.0" for exactly -1 in either unit (the value
// the module reports when it has no heading), otherwise "0000" for mils and "000.0" for
// degrees. Rounding is half away from zero on the float exactly as stored, and there is
// no wrap: 359.96 degrees shows "360.0". Wider values keep all their digits.
// Not a number or infinite (garbage on the line): unshownText(mils).
QString headingText(float heading, bool mils);

// What the display shows for a reading it cannot show: "---.-" for degrees, "----"
// for mils. Used for a reading that is no number and for one too wide to fit.
QString unshownText(bool mils);

// Whether the module could have sent this as a heading: a number from 0 to a full turn
// (360 degrees, 6400 mils), the full turn itself being the module's own wrap to north.
// Anything else (and -1, the module's "no heading") is no reading: not taken, not
// averaged, not drawn.
bool inRange(float heading, bool mils);

// What the user is told of the headings left out: "1 heading out of range ignored",
// "3 headings out of range ignored"; an empty text for none.
QString outOfRangeText(qint64 count);

}  // namespace readingformat
