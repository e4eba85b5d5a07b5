#pragma once
// What the WQ setup dialog shows and applies apart from QJ's: the laser row,
// the real-valued offset, and the fields a change of the unit converts.

#include <string>

#include "families/DeviceDialogRules.h"
#include "families/ascii/AsciiUnitChoice.h"

// The laser row for the LaserCtrl of the shown setup.
struct TWQLaserView {
  bool List = false;      // "Off"/"On"
  bool Label = false;     // "Laser:"
  bool Overheat = false;  // "overheat" beside the label
};
TWQLaserView WQLaserViewOf(int laserCtrl);

// The LaserCtrl a setup applied from the dialog carries: the list's choice
// while the list is shown; otherwise what the instrument reported (an
// instrument without laser, or an overheated one, is left alone).
int WQAppliedLaser(int shownLaserCtrl, int listChoice);

// "Adjust Offset:": a real, one decimal, applied without rounding.
constexpr TValueLimits WQOffsetLimits{-20.0, 20.0};
constexpr int WQOffsetDecimals = 1;

// The shown temperatures and differences a unit change converts.
const TAsciiUnitFields& WQUnitFields();

// The picture of the output switches: "WQMA" for the current outputs,
// "WQMV" for mV, "WQTC" for the thermocouples; + "_FLASH" in the flash phase.
std::string WQSwitchPictureName(int outputMode, bool flash);
