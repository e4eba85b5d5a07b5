#include "families/zq/ZQsimulation.h"

#include <algorithm>
#include <cstdio>

#include "families/zq/ZQcommands.h"

namespace {

using R = TZQRecord;

// "0599" and the device's place in its line.
std::string serialNumber(int deviceIndex) {
  char serial[16];
  std::snprintf(serial, sizeof serial, "0599%02d", std::clamp(deviceIndex, 0, 99));
  return serial;
}

constexpr int TriggerPeriod = 10;  // dynamic queries between two trigger changes

}  // namespace

TZQSimulation::TZQSimulation(int deviceIndex)
    : TAsciiSimulation(ZQCommandTable(), R::Sizes, R::VindrelAddress), deviceIndex_(deviceIndex) {
  SetBaudRate(38400);
  Restore();
}

void TZQSimulation::SetDeviceIndex(int deviceIndex) {
  SetText(R::SerialNumber, serialNumber(deviceIndex));
  deviceIndex_ = deviceIndex;
}

void TZQSimulation::Defaults(TAsciiRecord& r) {
  r.Clear();
  r.SetText(R::Identifier, "ZQ7KRTB2N");
  r.SetText(R::SpecialStr, "QVT");
  r.SetNumber(R::RevisionCode, 1.0);
  r.SetText(R::SerialNumber, serialNumber(deviceIndex_));
  r.SetNumber(R::LowerLimit, 450);
  r.SetNumber(R::UpperLimit, 3000);
  r.SetNumber(R::MinSpan, 20);
  r.SetNumber(R::FocusRange, 0.2, 0);
  r.SetNumber(R::FocusRange, 1.57, 1);
  r.SetText(R::FocusUnit, "m");
  r.SetNumber(R::TempTarget, 1725);
  r.SetNumber(R::TempIntern, 30);
  r.SetNumber(R::CommunicationMode, 2);
  r.SetNumber(R::TempUnit, 32);
  r.SetNumber(R::UpperRange, 1143);
  r.SetNumber(R::LowerRange, 450);
  r.SetNumber(R::Emissivity, 0.95);
  r.SetNumber(R::Transmissivity, 1.0);
  r.SetNumber(R::HoldThreshold, 100);
  r.SetNumber(R::UpperSetpoint, 100);
  r.SetNumber(R::TintUpperAlarm, 65);
  r.SetNumber(R::DeadBand, 1);
  r.SetNumber(R::RelayControl, 2);  // rm_no
  r.SetNumber(R::OutputMode, 1);    // om_4to20
  r.SetNumber(R::LaserCtrl, 2);     // NoLaser
  r.SetNumber(R::VideoControl, 1);  // vOn
  r.SetText(R::BurstStringFormat, "TIXTEC");
  r.SetNumber(R::AmbientControlLo, 450);
  r.SetNumber(R::AmbientControlHi, 3000);
  r.SetNumber(R::AmbientCorrection, 23);
}

TAsciiAnswerContext TZQSimulation::AnswerContext(const TAsciiRecord& r) const {
  TAsciiAnswerContext ctx;
  ctx.Fahrenheit = static_cast<int>(r.Number(R::TempUnit)) == 33;
  return ctx;
}

void TZQSimulation::dynamicQueried() {
  State.SetNumber(R::TempTarget,
                  Walk(State.Number(R::TempTarget), 1.0, State.Number(R::LowerLimit), State.Number(R::UpperLimit)));
  State.SetNumber(R::TempIntern, Walk(State.Number(R::TempIntern), 0.1, 20.0, 45.0));
  if (++dynamicQueries_ % TriggerPeriod == 0) State.SetNumber(R::Trigger, State.Number(R::Trigger) != 0.0 ? 0 : 1);
}

void TZQSimulation::Advance(int index) {
  const TAsciiField& f = Table[index].Field;
  if (f == R::TempTarget || f == R::TempIntern || f == R::Trigger) dynamicQueried();
}

bool TZQSimulation::Special(const std::string& command, std::string& answer) {
  if (command == "?X$") {
    dynamicQueried();
    answer = "!" + BurstItems(R::BurstStringFormat);
    return true;
  }
  if (command.starts_with("BR=")) {
    const int i = Table.FindCode("BR");
    std::string value = command.substr(3);
    TAsciiParseContext ctx(State);
    Table[i].Conv->Parse(Table[i], value, ctx);
    answer = QueryAnswer(i);
    // The echo still goes out at the old rate.
    if (ctx.BaudIndex) ChangeBaudRate(static_cast<int>(State.Number(R::BaudRate)));
    return true;
  }
  if (command.starts_with("D=")) {
    int64_t hundreds;
    const std::string digits = command.substr(2, 3);
    if (!AsciiParseInteger(digits, hundreds) || hundreds <= 0) {
      answer = "*";
      return true;
    }
    State.SetNumber(R::BaudRate, static_cast<double>(hundreds * 100));
    ChangeBaudRate(static_cast<int>(hundreds * 100));
    answer = "!D" + AsciiFormatInteger(hundreds, 3).value_or(digits);
    return true;
  }
  return false;
}
