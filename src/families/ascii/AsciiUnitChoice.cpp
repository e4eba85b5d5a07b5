#include "families/ascii/AsciiUnitChoice.h"

#include "families/DeviceDialogRules.h"
#include "families/ascii/AsciiTableDevice.h"

void ConvertShownUnit(TAsciiRecord& shown, const TAsciiUnitFields& fields, int unit) {
  const int from = static_cast<int>(shown.Number(fields.Unit)) == UnitFahrenheit ? UnitFahrenheit : UnitCelsius;
  if (from != unit) {
    for (const TAsciiField& f : fields.Temperatures)
      for (int i = 0; i < f.Count; ++i) shown.SetNumber(f, TemperatureInUnit(shown.Number(f, i), from, unit), i);
    for (const TAsciiField& f : fields.Differences)
      for (int i = 0; i < f.Count; ++i) shown.SetNumber(f, DifferenceInUnit(shown.Number(f, i), from, unit), i);
  }
  shown.SetNumber(fields.Unit, unit);
}

bool ChooseUnit(TAsciiTableDevice& device, TAsciiRecord& shown, const TAsciiUnitFields& fields, int unit) {
  const bool changed = static_cast<int>(shown.Number(fields.Unit)) != unit;
  if (changed) {
    device.SetNumber(fields.Unit, unit);
    ConvertShownUnit(shown, fields, unit);
  }
  device.ReadTempDataAgain();
  return changed;
}
