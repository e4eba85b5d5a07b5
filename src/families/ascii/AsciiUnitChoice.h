#pragma once
// What a setup dialog of an ASCII family does when the operator picks a
// temperature unit: the instrument reports its model limits in its current
// unit, so a new unit is written at once (not on OK) and the limits are read
// again after every pick, the same unit or not. The dialog's own copy of the
// record follows: its temperatures are converted, its differences (spans,
// hystereses, dead bands) scaled as differences.

#include <vector>

#include "families/ascii/AsciiRecord.h"

class TAsciiTableDevice;

struct TAsciiUnitFields {
  TAsciiField Unit;
  std::vector<TAsciiField> Temperatures;  // every element of an array field
  std::vector<TAsciiField> Differences;
};

// Converts the fields of shown from its unit to unit (and stores unit).
void ConvertShownUnit(TAsciiRecord& shown, const TAsciiUnitFields& fields, int unit);

// The operator picked unit: a unit other than the shown one goes to the
// instrument through the device's changed-value setter and shown is
// converted; then the device reads its model limits again (the device's
// OnReadTempDataAgainFinished tells when). True when the unit changed.
bool ChooseUnit(TAsciiTableDevice& device, TAsciiRecord& shown, const TAsciiUnitFields& fields, int unit);
