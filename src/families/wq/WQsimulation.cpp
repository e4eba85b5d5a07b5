#include "families/wq/WQsimulation.h"

#include "families/wq/WQcommands.h"

namespace {
using R = TWQRecord;
}  // namespace

TWQSimulation::TWQSimulation(int deviceIndex) : TQJSimulation(deviceIndex, WQCommandTable(), R::Sizes) {
  SetBaudRate(9600);
  Restore();
}

void TWQSimulation::Defaults(TAsciiRecord& r) {
  SharedDefaults(r);
  r.SetText(R::Identifier, "WQPMRKSV");
  r.SetNumber(R::RevisionCode, 1.0);
  r.SetNumber(R::RelayControl, 0);  // rm_off
  r.SetNumber(R::OutputCurrent, 255);  // the output follows the temperature
  r.SetNumber(R::LaserCtrl, 0);  // LaserOff
}

const TAsciiCommandTable& TWQSimulation::TableOf(const TAsciiRecord& r) const {
  return WQOldFirmware(r.Number(R::RevisionCode)) ? WQOldFirmwareCommandTable() : WQCommandTable();
}
