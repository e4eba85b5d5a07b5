#include "families/yvyw/YVYWsimulation.h"

#include <algorithm>
#include <cstdio>

#include "families/yvyw/YVYWcommands.h"

namespace {

using R = TYVYWRecord;

std::string serialNumber(int deviceIndex) {
  char serial[16];
  std::snprintf(serial, sizeof serial, "A0999%02d", std::clamp(deviceIndex, 0, 99));
  return serial;
}

// Where a command's code begins: after "?" of a query, before "=" of a set.
std::string_view codeOf(const std::string& command) {
  std::string_view c = command;
  if (c.starts_with("?")) c.remove_prefix(1);
  return YVYWItemCode(c);
}

}  // namespace

TYVYWSimulation::TYVYWSimulation(std::string identifier, bool ratio, int deviceIndex)
    : TAsciiSimulation(YVYWCommandTable(), R::Sizes, R::VindrelAddress),
      identifier_(std::move(identifier)),
      ratio_(ratio),
      deviceIndex_(deviceIndex) {
  SetBaudRate(38400);
  Restore();
}

void TYVYWSimulation::SetDeviceIndex(int deviceIndex) {
  SetText(R::SerialNumber, serialNumber(deviceIndex));
  deviceIndex_ = deviceIndex;
}

void TYVYWSimulation::Defaults(TAsciiRecord& r) {
  r.Clear();
  r.SetText(R::Identifier, identifier_);
  r.SetNumber(R::ModelType, 'A');
  r.SetText(R::RevisionCode, "F1");
  r.SetText(R::SerialNumber, serialNumber(deviceIndex_));
  r.SetNumber(R::UpperLimit, 2000);
  r.SetNumber(R::LowerLimit, 1000);
  r.SetNumber(R::MinSpan, 10);
  r.SetNumber(R::HasBusAddress, 1);
  r.SetNumber(R::BaudRate, 38400);
  r.SetNumber(R::TempUnit, 32);
  r.SetNumber(R::UpperRange, 2000);
  r.SetNumber(R::LowerRange, 1000);
  r.SetNumber(R::AverageTime, 0);
  r.SetNumber(R::Emissivity, 0.95);
  r.SetNumber(R::UpperSetpoint, 1800);
  r.SetNumber(R::LowerSetpoint, 1200);
  r.SetNumber(R::DeadBand, 5);
  r.SetNumber(R::RelayControl, 2);
  r.SetNumber(R::DeviceMode, 'S');
  r.SetNumber(R::OutputMode, 1);
  r.SetText(R::BurstStringFormat, ratio_ ? "TIWBXT" : "TIXT");
  r.SetNumber(R::HoldTreshold, 0);
  r.SetNumber(R::DecayRate, 0);
  r.SetNumber(R::HoldHysteresis, -1);
  r.SetNumber(R::AmbientCorrection, ratio_ ? -1 : 0);
  r.SetNumber(R::Slope, ratio_ ? 1.0 : -1);
  r.SetNumber(R::RelayAtt, ratio_ ? 50 : -1);
  r.SetNumber(R::FailsafeAtt, ratio_ ? 95 : -1);
  r.SetNumber(R::TempTarget, 1500);
  r.SetNumber(R::TempWide, 1500);
  r.SetNumber(R::TempNarrow, 1500);
  r.SetNumber(R::TempIntern, 30);
}

TAsciiAnswerContext TYVYWSimulation::AnswerContext(const TAsciiRecord& r) const {
  TAsciiAnswerContext ctx;
  ctx.Fahrenheit = static_cast<int>(r.Number(R::TempUnit)) == 33;
  return ctx;
}

bool TYVYWSimulation::lacks(std::string_view code) const {
  // A YV has neither the ratio channel nor a valley hold.
  static constexpr std::string_view notOnYV[] = {"S", "Y", "Z", "B", "W", "N", "R", "F"};
  if (code == "A") return ratio_;
  return !ratio_ && std::find(std::begin(notOnYV), std::end(notOnYV), code) != std::end(notOnYV);
}

void TYVYWSimulation::walk(const TAsciiField& field) {
  if (field == R::TempIntern)
    State.SetNumber(field, Walk(State.Number(field), 0.1, 20.0, 45.0));
  else
    State.SetNumber(field, Walk(State.Number(field), 1.0, State.Number(R::LowerLimit), State.Number(R::UpperLimit)));
}

void TYVYWSimulation::Advance(int index) {
  const TAsciiField& f = Table[index].Field;
  if (f == R::TempTarget || f == R::TempWide || f == R::TempNarrow || f == R::TempIntern) walk(f);
}

std::string TYVYWSimulation::burstString() {
  for (const TAsciiField& f : {R::TempTarget, R::TempWide, R::TempIntern}) walk(f);
  const TAsciiAnswerContext ctx = AnswerContext(State);
  const std::string formatText = State.Text(R::BurstStringFormat);
  std::string_view format = formatText;
  std::string items;
  while (!format.empty()) {
    const std::string_view code = YVYWItemCode(format);
    format.remove_prefix(code.size());
    const int i = Table.FindCode(code);
    if (i <= 0 || lacks(code)) continue;
    const TAsciiCommand& e = Table[i];
    const auto text = e.HasField() && e.Conv->Answer ? e.Conv->Answer(e, State, ctx) : std::nullopt;
    if (!text) continue;
    if (!items.empty()) items += ' ';
    items += e.Code;
    items += *text;
  }
  return items;
}

bool TYVYWSimulation::Special(const std::string& command, std::string& answer) {
  if (command == "?X$") {
    answer = "!" + burstString();
    return true;
  }
  if (!lacks(codeOf(command))) return false;
  answer = "*";
  return true;
}
