#include "families/wq/WQsetupRules.h"

#include "families/wq/WQdevice.h"

namespace {
using R = TWQRecord;
using W = TWQDevice;
}  // namespace

TWQLaserView WQLaserViewOf(int laserCtrl) {
  switch (laserCtrl) {
    case W::LaserOff:
    case W::LaserOn: return {true, true, false};
    case W::LaserOverheat: return {false, true, true};
    default: return {};
  }
}

int WQAppliedLaser(int shownLaserCtrl, int listChoice) {
  return WQLaserViewOf(shownLaserCtrl).List ? listChoice : shownLaserCtrl;
}

const TAsciiUnitFields& WQUnitFields() {
  static const TAsciiUnitFields fields{
      R::TempUnit,
      {R::UpperLimit, R::LowerLimit, R::UpperRange, R::LowerRange, R::UpperSetpoint, R::HoldThreshold,
       R::AmbientCorrection, R::SetpointTable, R::TempTarget, R::HeadAmbient, R::BoxTemp},
      {R::HoldHysteresis, R::MinSpan}};
  return fields;
}

std::string WQSwitchPictureName(int outputMode, bool flash) {
  const char* name = outputMode == W::om_mV                              ? "WQMV"
                     : outputMode == W::om_TCJ || outputMode == W::om_TCK ? "WQTC"
                                                                          : "WQMA";
  return std::string(name) + (flash ? "_FLASH" : "");
}
