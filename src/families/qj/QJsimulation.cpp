#include "families/qj/QJsimulation.h"

#include <algorithm>
#include <cstdio>

#include "families/qj/QJcommands.h"

namespace {

using R = TQJRecord;

constexpr float EmissivityTable[8] = {1.1f, 0.5f, 0.6f, 0.7f, 0.8f, 0.97f, 1.0f, 0.95f};
constexpr int HeadCaliWords[4] = {42280, 30717, 21242, 62123};

// "0599" and the device's place in its line.
std::string serialNumber(int deviceIndex) {
  char serial[16];
  std::snprintf(serial, sizeof serial, "0599%02d", std::clamp(deviceIndex, 0, 99));
  return serial;
}

}  // namespace

TQJSimulation::TQJSimulation(int deviceIndex) : TQJSimulation(deviceIndex, QJCommandTable(), R::Sizes) {}

TQJSimulation::TQJSimulation(int deviceIndex, const TAsciiCommandTable& table, const TAsciiSectionSizes& sizes)
    : TAsciiSimulation(table, sizes, R::VindrelAddress), deviceIndex_(deviceIndex) {
  SetBaudRate(9600);
  Restore();
}

void TQJSimulation::SetDeviceIndex(int deviceIndex) {
  SetText(R::SerialNumber, serialNumber(deviceIndex));
  deviceIndex_ = deviceIndex;
}

void TQJSimulation::Defaults(TAsciiRecord& r) {
  SharedDefaults(r);
  r.SetText(R::Identifier, "QJPX5");
  r.SetNumber(R::RevisionCode, 2.07);
  r.SetNumber(R::RelayControl, 6);  // rm_HdAmb
  r.SetNumber(R::OutputCurrent, 60);  // the output follows the temperature
  for (int i = 0; i < 4; ++i) r.SetNumber(R::HeadCaliRdWr, HeadCaliWords[i], i);
}

void TQJSimulation::SharedDefaults(TAsciiRecord& r) const {
  r.Clear();
  r.SetText(R::SpecialStr, "QVT");
  r.SetText(R::SerialNumber, serialNumber(deviceIndex_));
  r.SetNumber(R::UpperLimit, 600);
  r.SetNumber(R::LowerLimit, -40);
  r.SetNumber(R::MinSpan, 20);
  r.SetNumber(R::TempTarget, 280);
  r.SetNumber(R::HeadAmbient, 30);
  r.SetNumber(R::BoxTemp, 30);
  r.SetNumber(R::TempUnit, 32);
  r.SetNumber(R::UpperRange, 500);
  r.SetNumber(R::LowerRange, 0);
  r.SetNumber(R::DeviceAdjGain, 1.0);
  r.SetNumber(R::Emissivity, 0.95);
  r.SetNumber(R::Transmissivity, 1.0);
  r.SetNumber(R::EpsTablePointer, 7);
  for (int i = 0; i < 8; ++i) {
    r.SetNumber(R::EmissivityTable, EmissivityTable[i], i);
    r.SetNumber(R::SetpointTable, 200 + 10 * i, i);
  }
  r.SetNumber(R::HoldThreshold, 100);
  r.SetNumber(R::UpperSetpoint, 500);
  r.SetNumber(R::OutputMode, 1);  // om_4to20
  r.SetText(R::BurstStringFormat, "TIXJXT");
  r.SetNumber(R::AmbientCorrection, 23);
}

TAsciiAnswerContext TQJSimulation::AnswerContext(const TAsciiRecord& r) const {
  TAsciiAnswerContext ctx;
  ctx.TemperatureExtra = 1;
  ctx.Fahrenheit = static_cast<int>(r.Number(R::TempUnit)) == 33;
  return ctx;
}

void TQJSimulation::walk(const TAsciiField& field) {
  if (field == R::TempTarget)
    State.SetNumber(field, Walk(State.Number(field), 1.0, State.Number(R::LowerLimit), State.Number(R::UpperLimit)));
  else
    State.SetNumber(field, Walk(State.Number(field), 0.1, 20.0, 45.0));
}

void TQJSimulation::Advance(int index) {
  const TAsciiField& f = Table[index].Field;
  if (f == R::TempTarget || f == R::HeadAmbient || f == R::BoxTemp) walk(f);
}

std::string TQJSimulation::burstString() {
  walk(R::TempTarget);
  walk(R::HeadAmbient);
  walk(R::BoxTemp);
  return BurstItems(R::BurstStringFormat);
}

bool TQJSimulation::Special(const std::string& command, std::string& answer) {
  if (command == "?X$") {
    answer = "!" + burstString();
    return true;
  }
  // The table entries EV and SV go through the pointer EP.
  const bool emissivity = command.starts_with("EV") || command == "?EV";
  const bool setpoint = command.starts_with("SV") || command == "?SV";
  if (!emissivity && !setpoint) return false;
  const TAsciiField& table = emissivity ? R::EmissivityTable : R::SetpointTable;
  const int entry = std::clamp(static_cast<int>(State.Number(R::EpsTablePointer)), 0, 7);
  const int decimals = emissivity ? 3 : 1;
  if (command[0] != '?') {
    double v;
    if (command.size() < 3 || command[2] != '=') return false;
    if (AsciiParseNumber(std::string_view(command).substr(3), v)) {
      // A value the five characters cannot hold is refused.
      if (!AsciiFormatReal(TAsciiRecord::Stored(table, v), 5, decimals)) {
        answer = "*";
        return true;
      }
      State.SetNumber(table, v, entry);
    }
  }
  const auto text = AsciiFormatReal(State.Number(table, entry), 5, decimals);
  answer = text ? (emissivity ? "!EV" : "!SV") + *text : "*";
  return true;
}
