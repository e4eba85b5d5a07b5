#pragma once
// How every view shows one value of a track, so that a lost or failing
// instrument never looks like a reading.

#include <string>

#include "recording/ValueToStr.h"

struct TShownValue {
  std::string Text;
  // Not a reading (an instrument error code, or no number at all): shown
  // without unit and without alarm colours.
  bool Error = false;
};

// A value in the instrument error band goes through the error-code formatter
// ("EEEE", "EHHH", ...) whatever the track's formatter is; other values go
// through formatter (none: the error-code formatter) and get the unit when
// the text reads as a number. A value that cannot be shown is "????".
TShownValue ShownValue(double value, TValueToStrFunc formatter, const std::string& unit);
