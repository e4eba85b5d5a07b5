#include "families/zkv/ZKVsimulation.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "families/zkv/ZKVcommands.h"
#include "recording/FormatProfile.h"

namespace {

using R = TZKVRecord;

constexpr int SimulatedHeads = 3;
constexpr float EmissivityTable[8] = {1.0f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.95f, 0.97f};
// Ambient, then pairs of black body temperature and reading.
constexpr double CaliLow[ZKVCaliLowNumbers] = {23.0, 100.0, 100.2, 300.0, 299.7, 500.0, 500.4};
constexpr double CaliHigh[ZKVCaliHighNumbers] = {80.0, 100.0, 100.3, 500.0, 499.5};

// "0599" and the device's place in its line.
std::string serialNumber(int deviceIndex) {
  char serial[16];
  std::snprintf(serial, sizeof serial, "0599%02d", std::clamp(deviceIndex, 0, 99));
  return serial;
}

// Moves the elements of field so that group i holds what group order[i]
// held (groups of `group` elements, one per head).
void permute(TAsciiRecord& r, const TAsciiField& field, int group, const std::vector<int>& order) {
  const TAsciiRecord before = r;
  for (size_t i = 0; i < order.size(); ++i)
    for (int k = 0; k < group; ++k) {
      const int to = static_cast<int>(i) * group + k, from = order[i] * group + k;
      if (field.Type == TAsciiType::Str)
        r.SetText(field, before.Text(field, from), to);
      else
        r.SetNumber(field, before.Number(field, from), to);
    }
}

}  // namespace

TZKVSimulation::TZKVSimulation(int deviceIndex)
    : TAsciiSimulation(ZKVCommandTable(), R::Sizes, R::VindrelAddress), deviceIndex_(deviceIndex) {
  SetBaudRate(38400);
  Restore();
}

void TZKVSimulation::SetDeviceIndex(int deviceIndex) {
  SetText(R::SerialNumber, serialNumber(deviceIndex));
  deviceIndex_ = deviceIndex;
}

void TZKVSimulation::SetHeads(const std::vector<int>& addresses) {
  const size_t n = std::min<size_t>(addresses.size(), ZKVMaxHeads);
  SetNumber(R::HeadCount, static_cast<double>(n), 0);
  for (size_t i = 0; i < ZKVMaxHeads; ++i) {
    SetNumber(R::HeadCount, i < n ? addresses[i] : 0, static_cast<int>(i) + 1);
    SetNumber(R::HeadAddress, i < n ? addresses[i] : 0, static_cast<int>(i));
  }
}

void TZKVSimulation::Defaults(TAsciiRecord& r) {
  r.Clear();
  r.SetText(R::Identifier, "ZKVCOMM");
  r.SetText(R::SpecialStr, "000");
  r.SetNumber(R::RevisionCode, 2.12);
  r.SetText(R::SerialNumber, serialNumber(deviceIndex_));
  r.SetNumber(R::ExtensionModule, 4);
  r.SetNumber(R::MinSpan, 20);
  r.SetNumber(R::TempUnit, 32);
  r.SetNumber(R::Baudrate, 38400);
  for (int o = 0; o < ZKVOutputs; ++o) {
    r.SetNumber(R::UpperRange(o), 500);
    r.SetNumber(R::LowerRange(o), 0);
    r.SetNumber(R::OutputMode(o), o < 2 ? 1 : 6);  // 4..20 mA, 0..5 V
    r.SetText(R::OutputCurrent(o), std::to_string(o % 2 == 0 ? 1 : 2) + (o < 2 ? "T" : "I"));
  }
  r.SetNumber(R::RelayControl, 2);
  const double now = DateTimeNow();
  r.SetNumber(R::HeadCount, SimulatedHeads, 0);
  for (int h = 0; h < SimulatedHeads; ++h) {
    r.SetNumber(R::HeadCount, h + 1, h + 1);
    r.SetNumber(R::HeadAddress, h + 1, h);
    r.SetText(R::HeadUnitID, h == 0 ? "ZKVH7V" : "ZKVH2L", h);
    r.SetNumber(R::HeadFirmwareRev, 2.03, h);
    r.SetText(R::HeadSerialNumber, "1004000" + std::to_string(h + 1) + "A", h);
    r.SetText(R::HeadSpecial, "000", h);
    r.SetNumber(R::UpperLimit, 600, h);
    r.SetNumber(R::LowerLimit, -40, h);
    r.SetNumber(R::CaliDateTime, now, h);
    for (int k = 0; k < ZKVCaliLowNumbers; ++k) r.SetNumber(R::CaliVerifyLow, CaliLow[k], h * ZKVCaliLowNumbers + k);
    for (int k = 0; k < ZKVCaliHighNumbers; ++k)
      r.SetNumber(R::CaliVerifyHigh, CaliHigh[k], h * ZKVCaliHighNumbers + k);
    r.SetNumber(R::DeviceAdjGain, 1.0, h);
    r.SetNumber(R::Emissivity, 0.95, h);
    r.SetNumber(R::Transmissivity, 1.0, h);
    for (int i = 0; i < ZKVTableEntries; ++i) {
      r.SetNumber(R::EmissivityTable, EmissivityTable[i], R::TableElement(h, i));
      r.SetNumber(R::SetpointTable, 200 + 10 * i, R::TableElement(h, i));
    }
    r.SetNumber(R::HoldThreshold, 100, h);
    r.SetNumber(R::HoldHysteresis, 2, h);
    r.SetNumber(R::UpperSetpoint, 500, h);
    r.SetNumber(R::AmbientCorrection, 23, h);
    r.SetNumber(R::TempTarget, 200 + 50 * h, h);
    r.SetNumber(R::HeadAmbient, 30, h);
  }
  r.SetText(R::BurstStringFormat, "1T1I2T2I3T3IXJXT");
  r.SetNumber(R::BoxTemp, 30);
}

TAsciiAnswerContext TZKVSimulation::AnswerContext(const TAsciiRecord& r) const {
  TAsciiAnswerContext ctx;
  ctx.Fahrenheit = static_cast<int>(r.Number(R::TempUnit)) == 33;
  return ctx;
}

int TZKVSimulation::TakeHead(std::string& code, std::string& headText) const {
  size_t digits = 0;
  while (digits < code.size() && digits < 2 && code[digits] >= '0' && code[digits] <= '9') ++digits;
  headText = code.substr(0, digits);
  code.erase(0, digits);
  if (digits == 0) return 0;
  const std::vector<int> heads = ZKVHeadAddresses(State);
  const auto it = std::find(heads.begin(), heads.end(), std::stoi(headText));
  return it == heads.end() ? -1 : static_cast<int>(it - heads.begin());
}

void TZKVSimulation::walk(int head) {
  if (head < 0) {
    State.SetNumber(R::BoxTemp, Walk(State.Number(R::BoxTemp), 0.1, 20.0, 45.0));
    return;
  }
  State.SetNumber(R::TempTarget,
                  Walk(State.Number(R::TempTarget, head), 1.0, State.Number(R::LowerLimit, head),
                       State.Number(R::UpperLimit, head)),
                  head);
  State.SetNumber(R::HeadAmbient, Walk(State.Number(R::HeadAmbient, head), 0.1, 20.0, 45.0), head);
}

void TZKVSimulation::Advance(int index) {
  const TAsciiField& f = Table[index].Field;
  if (f == R::BoxTemp) walk(-1);
}

std::string TZKVSimulation::burstString() {
  const int heads = static_cast<int>(ZKVHeadAddresses(State).size());
  for (int h = 0; h < heads; ++h) walk(h);
  walk(-1);
  // The format names each item, a head item with its head's address.
  std::string format = State.Text(R::BurstStringFormat), items;
  while (!format.empty()) {
    std::string headText;
    const int head = TakeHead(format, headText);
    const int i = Table.Match(format);
    if (i <= 0) break;
    const TAsciiCommand& e = Table[i];
    format.erase(0, e.Code.size());
    if (head < 0 || e.PerHead == headText.empty() || !e.HasField() || !e.Conv->Answer) continue;
    TAsciiAnswerContext ctx = AnswerContext(State);
    ctx.Head = head;
    const auto text = e.Conv->Answer(e, State, ctx);
    if (!text) continue;
    if (!items.empty()) items += ' ';
    items += headText + std::string(e.Code) + *text;
  }
  return items;
}

bool TZKVSimulation::tableCommand(const std::string& command, std::string& answer) {
  // "?" h "EV", h "EV=" v and the same for SV go through the head's EP.
  const bool query = !command.empty() && command[0] == '?';
  std::string code = command.substr(query ? 1 : 0), headText;
  const int head = TakeHead(code, headText);
  const bool emissivity = code.starts_with("EV"), setpoint = code.starts_with("SV");
  if ((!emissivity && !setpoint) || headText.empty() || (query ? code.size() != 2 : code.size() < 3 || code[2] != '='))
    return false;
  if (head < 0) {
    answer = "*";
    return true;
  }
  const TAsciiField& table = emissivity ? R::EmissivityTable : R::SetpointTable;
  const int el = R::TableElement(head, std::clamp(static_cast<int>(State.Number(R::EpsTablePointer, head)), 0, 7));
  const int width = emissivity ? 5 : 6, decimals = emissivity ? 3 : 1;
  double v;
  if (!query && AsciiParseNumber(std::string_view(code).substr(3), v)) {
    if (!AsciiFormatReal(TAsciiRecord::Stored(table, v), width, decimals)) {
      answer = "*";
      return true;
    }
    State.SetNumber(table, v, el);
  }
  State.SetNumber(R::EpsTableData, State.Number(table, el));
  const auto text = AsciiFormatReal(State.Number(table, el), width, decimals);
  answer = text ? "!" + headText + code.substr(0, 2) + *text : "*";
  return true;
}

bool TZKVSimulation::headAddressCommand(const std::string& command, std::string& answer) {
  std::string code = command, headText;
  const int head = TakeHead(code, headText);
  if (headText.empty() || !code.starts_with("HA=")) return false;
  int64_t address;
  const std::vector<int> heads = ZKVHeadAddresses(State);
  if (head < 0 || !AsciiParseInteger(std::string_view(code).substr(3), address) || address < 1 ||
      address > ZKVNewHeadAddress ||
      (address != heads[static_cast<size_t>(head)] &&
       std::find(heads.begin(), heads.end(), address) != heads.end())) {
    answer = "*";
    return true;
  }
  // The echo names the head by the address the command gave.
  answer = "!" + headText + "HA" + std::to_string(address);
  if (addressesFixed_) return true;
  State.SetNumber(R::HeadCount, static_cast<double>(address), head + 1);
  State.SetNumber(R::HeadAddress, static_cast<double>(address), head);
  sortHeads();
  return true;
}

void TZKVSimulation::sortHeads() {
  const std::vector<int> heads = ZKVHeadAddresses(State);
  std::vector<int> order(heads.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return heads[size_t(a)] < heads[size_t(b)]; });
  for (int i = 0; i < Table.Count(); ++i)
    if (Table[i].PerHead && Table[i].Field.Count == ZKVMaxHeads) permute(State, Table[i].Field, 1, order);
  permute(State, R::CaliVerifyLow, ZKVCaliLowNumbers, order);
  permute(State, R::CaliVerifyHigh, ZKVCaliHighNumbers, order);
  permute(State, R::EmissivityTable, 16, order);
  for (size_t i = 0; i < order.size(); ++i)
    State.SetNumber(R::HeadCount, heads[static_cast<size_t>(order[i])], static_cast<int>(i) + 1);
}

bool TZKVSimulation::Special(const std::string& command, std::string& answer) {
  if (command == "?X$") {
    answer = "!" + burstString();
    return true;
  }
  if (command.starts_with("BR=")) {
    const int i = Table.FindCode("BR");
    std::string value = command.substr(3);
    TAsciiParseContext ctx(State);
    Table[i].Conv->Parse(Table[i], value, ctx);
    answer = QueryAnswer(i);
    // The echo still goes out at the old rate.
    if (ctx.BaudIndex) ChangeBaudRate(static_cast<int>(State.Number(R::Baudrate)));
    return true;
  }
  return tableCommand(command, answer) || headAddressCommand(command, answer);
}
