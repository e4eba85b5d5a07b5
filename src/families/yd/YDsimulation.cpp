#include "families/yd/YDsimulation.h"

#include <algorithm>
#include <cstdio>

#include "families/yd/YDcommands.h"

namespace {

using R = TYDRecord;

std::string serialNumber(int deviceIndex) {
  char serial[16];
  std::snprintf(serial, sizeof serial, "0599%02d", std::clamp(deviceIndex, 0, 99));
  return serial;
}

}  // namespace

TYDSimulation::TYDSimulation(int deviceIndex)
    : TAsciiSimulation(YDCommandTable(), R::Sizes, R::SimAddress), deviceIndex_(deviceIndex) {
  SetBaudRate(9600);
  Restore();
}

void TYDSimulation::SetDeviceIndex(int deviceIndex) {
  SetText(R::SerialNumber, serialNumber(deviceIndex));
  deviceIndex_ = deviceIndex;
}

void TYDSimulation::Defaults(TAsciiRecord& r) {
  r.Clear();
  r.SetText(R::Identifier, "YDKR");
  r.SetText(R::SpecialStr, "QVT");
  r.SetNumber(R::RevisionCode, 1.0);
  r.SetText(R::SerialNumber, serialNumber(deviceIndex_));
  r.SetNumber(R::LowerLimit, -20);
  r.SetNumber(R::UpperLimit, 500);
  r.SetNumber(R::MinSpan, 20);
  r.SetNumber(R::TempTarget, 240);
  r.SetNumber(R::TempIntern, 30);
  r.SetNumber(R::BoxTemp, 31);
  r.SetNumber(R::TempUnit, 32);
  r.SetNumber(R::UpperRange, 500);
  r.SetNumber(R::LowerRange, 0);
  r.SetNumber(R::Emissivity, 0.95);
  r.SetNumber(R::Transmissivity, 1.0);
  r.SetNumber(R::DeviceAdjGain, 1.0);
  r.SetNumber(R::Setpoint, 100);
  r.SetNumber(R::RelayControl, 2);  // rm_TargetNo
  r.SetNumber(R::OutputMode, 0);    // om_mV
  r.SetText(R::BurstStringFormat, "TI");
  r.SetNumber(R::DeadBand, 1.0);
}

TAsciiAnswerContext TYDSimulation::AnswerContext(const TAsciiRecord& r) const {
  TAsciiAnswerContext ctx;
  ctx.Fahrenheit = static_cast<int>(r.Number(R::TempUnit)) == 33;
  return ctx;
}

void TYDSimulation::walk(const TAsciiField& field) {
  if (field == R::TempTarget)
    State.SetNumber(field, Walk(State.Number(field), 1.0, State.Number(R::LowerLimit), State.Number(R::UpperLimit)));
  else
    State.SetNumber(field, Walk(State.Number(field), 0.1, 20.0, 45.0));
}

void TYDSimulation::Advance(int index) {
  const TAsciiField& f = Table[index].Field;
  if (f == R::TempTarget || f == R::TempIntern || f == R::BoxTemp) walk(f);
}

bool TYDSimulation::Special(const std::string& command, std::string& answer) {
  if (command != "?X$") return false;
  walk(R::TempTarget);
  walk(R::TempIntern);
  walk(R::BoxTemp);
  answer = "!" + BurstItems(R::BurstStringFormat) + " ";
  return true;
}
