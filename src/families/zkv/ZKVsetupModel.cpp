#include "families/zkv/ZKVsetupModel.h"

#include <algorithm>
#include <stdexcept>

#include "bus/NexComSocket.h"
#include "families/ascii/AsciiRecord.h"

namespace {

using Z = TZKVdevice;
using R = TZKVRecord;

// Output 1 of a box with two outputs carries the thermocouple modes.
constexpr TZKVOutputItem TwoOutputsFirst[] = {
    {Z::om_TCJ, 'T'},  {Z::om_TCK, 'T'},   {Z::om_TCR, 'T'},  {Z::om_TCS, 'T'},     {Z::om_0to5, 'T'},
    {Z::om_0to10, 'T'}, {Z::om_0to5, 'I'}, {Z::om_0to10, 'I'}, {Z::om_disable, 0},
};
constexpr TZKVOutputItem TwoOutputsSecond[] = {
    {Z::om_0to5, 'T'}, {Z::om_0to10, 'T'}, {Z::om_0to20, 'T'},  {Z::om_4to20, 'T'},
    {Z::om_0to5, 'I'}, {Z::om_0to10, 'I'}, {Z::om_disable, 0},
};
constexpr TZKVOutputItem FourOutputs[] = {
    {Z::om_0to5, 'T'}, {Z::om_0to10, 'T'}, {Z::om_0to20, 'T'}, {Z::om_4to20, 'T'},  {Z::om_0to5, 'I'},
    {Z::om_0to10, 'I'}, {Z::om_0to20, 'I'}, {Z::om_4to20, 'I'}, {Z::om_disable, 0},
};

bool twoOutputs(int outputs) { return outputs <= 2; }

}  // namespace

std::vector<int> ZKVHeadPanels(const std::vector<int>& heads) {
  std::vector<int> panels(ZKVMaxHeads, -1);
  for (size_t i = 0; i < heads.size(); ++i)
    if (heads[i] >= 1 && heads[i] <= ZKVMaxHeads) panels[static_cast<size_t>(heads[i] - 1)] = static_cast<int>(i);
  return panels;
}

std::span<const TZKVOutputItem> ZKVOutputItems(int outputs, int o) {
  if (!twoOutputs(outputs)) return FourOutputs;
  return o == 0 ? std::span<const TZKVOutputItem>(TwoOutputsFirst) : std::span<const TZKVOutputItem>(TwoOutputsSecond);
}

const char* ZKVOutputItemsKey(int outputs, int o) {
  if (!twoOutputs(outputs)) return "ComboOutputC";
  return o == 0 ? "ComboOutputA" : "ComboOutputB";
}

TZKVOutputChoice ZKVOutputChoiceOf(int outputs, int o, int mode, const std::string& text) {
  TZKVOutputChoice c;
  size_t digits = 0;
  while (digits < text.size() && digits < 2 && text[digits] >= '0' && text[digits] <= '9') ++digits;
  const char signal = digits > 0 && digits < text.size() ? text[digits] : 0;
  if (signal == 'T' || signal == 'I') c.Head = std::stoi(text.substr(0, digits));
  const std::span<const TZKVOutputItem> items = ZKVOutputItems(outputs, o);
  for (size_t i = 0; i < items.size() && c.Item < 0; ++i)
    if (items[i].Mode == mode && (items[i].Signal == signal || mode == Z::om_disable)) c.Item = static_cast<int>(i);
  // A text that names no signal (a current forced by hand) shows the mode.
  for (size_t i = 0; i < items.size() && c.Item < 0; ++i)
    if (items[i].Mode == mode) c.Item = static_cast<int>(i);
  return c;
}

TZKVOutputSetting ZKVOutputSettingOf(int outputs, int o, const TZKVOutputChoice& choice, int currentMode,
                                     const std::string& currentText) {
  const std::span<const TZKVOutputItem> items = ZKVOutputItems(outputs, o);
  if (choice.Item < 0 || choice.Item >= static_cast<int>(items.size())) return {currentMode, currentText};
  const TZKVOutputItem& item = items[static_cast<size_t>(choice.Item)];
  if (item.Signal == 0 || choice.Head <= 0) return {item.Mode, currentText};
  return {item.Mode, std::to_string(choice.Head) + item.Signal};
}

TValueLimits ZKVOutputRangeLimits(const TAsciiRecord& r, int head) {
  return {r.Number(R::LowerLimit, head), r.Number(R::UpperLimit, head)};
}

TZKVRangeLabels ZKVRangeLabels(int mode) {
  switch (mode) {
    case Z::om_0to20: return {"Range0mA", "Range20mA"};
    case Z::om_4to20: return {"Range4mA", "Range20mA"};
    case Z::om_0to5: return {"Range0V", "Range5V"};
    case Z::om_0to10: return {"Range0V", "Range10V"};
    default: return {};
  }
}

void ZKVRecordInUnit(TAsciiRecord& r, int fromUnit, int toUnit) {
  if (fromUnit == toUnit) return;
  auto each = [&r](const TAsciiField& f, auto convert) {
    for (int i = 0; i < f.Count; ++i) r.SetNumber(f, convert(r.Number(f, i)), i);
  };
  auto temperature = [&](double v) { return TemperatureInUnit(v, fromUnit, toUnit); };
  auto difference = [&](double v) { return DifferenceInUnit(v, fromUnit, toUnit); };
  for (const TAsciiField& f : {R::UpperLimit, R::LowerLimit, R::UpperSetpoint, R::HoldThreshold,
                               R::AmbientCorrection})
    each(f, temperature);
  // The setpoints lie between the emissivity tables of the heads.
  for (int h = 0; h < ZKVMaxHeads; ++h)
    for (int i = 0; i < ZKVTableEntries; ++i) {
      const int el = R::TableElement(h, i);
      r.SetNumber(R::SetpointTable, temperature(r.Number(R::SetpointTable, el)), el);
    }
  for (int o = 0; o < ZKVOutputs; ++o) {
    each(R::UpperRange(o), temperature);
    each(R::LowerRange(o), temperature);
  }
  each(R::HoldHysteresis, difference);
  each(R::MinSpan, difference);
  r.SetNumber(R::TempUnit, toUnit);
}

std::vector<TZKVRenumberStep> ZKVRenumberPlan(const std::vector<int>& order) {
  std::vector<int> address = order;
  std::vector<TZKVRenumberStep> steps;
  auto holder = [&](int a) {
    const auto it = std::find(address.begin(), address.end(), a);
    return it == address.end() ? -1 : static_cast<int>(it - address.begin());
  };
  auto move = [&](size_t position, int to) {
    steps.push_back({address[position], to});
    address[position] = to;
  };
  for (size_t q = 0; q < address.size(); ++q) {
    const int target = static_cast<int>(q) + 1;
    if (address[q] == target) continue;
    const int other = holder(target);
    if (other < 0) {
      move(q, target);
      continue;
    }
    // The spare address is 9 unless a head holds it; then a free one.
    int spare = ZKVNewHeadAddress;
    for (int a = ZKVMaxHeads; a >= 1 && holder(spare) >= 0; --a)
      if (holder(a) < 0) spare = a;
    const int before = address[q];
    move(static_cast<size_t>(other), spare);
    move(q, target);
    move(static_cast<size_t>(other), before);
  }
  return steps;
}

void ZKVRenumberHeads(TZKVdevice& box, const std::vector<int>& order) {
  if (TNexComSocket* line = box.ComSocket()) line->SetPollDynamicData(false);
  for (const TZKVRenumberStep& step : ZKVRenumberPlan(order)) {
    const int head = box.HeadIndex(step.From);
    if (head >= 0) box.SetHeadAddress(head, step.To);
    if (head < 0 || box.HeadIndex(step.To) < 0)
      throw std::runtime_error("Head " + std::to_string(step.From) + " did not take the address " +
                               std::to_string(step.To) + ".");
  }
}
