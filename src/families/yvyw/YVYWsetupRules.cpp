#include "families/yvyw/YVYWsetupRules.h"

#include <cmath>

#include "families/DeviceDialogRules.h"
#include "families/yvyw/YVYWcommands.h"
#include "recording/FormatProfile.h"

namespace {

using R = TYVYWRecord;

constexpr double HoldForTrigger = 300;  // a hold time of 300 s or more waits for the trigger

bool present(const TAsciiRecord& s, const TAsciiField& f) { return s.Number(f) >= 0; }
bool on(const TAsciiRecord& s, const TAsciiField& f) { return s.Number(f) > 0; }

// Sets a setting the instrument has; an absent one stays absent.
void store(TAsciiRecord& s, const TAsciiField& f, double v) {
  if (present(s, f)) s.SetNumber(f, v);
}

// The code within one hold family (peak: base 2, valley: base 8).
int holdCode(const TAsciiRecord& s, double time, int base) {
  if (time >= HoldForTrigger) return on(s, R::HoldTreshold) ? base + 4 : base + 1;
  return base + 3 * (on(s, R::HoldTreshold) ? 1 : 0) + 2 * (on(s, R::DecayRate) ? 1 : 0);
}

std::string fixed2(double v) { return FormatFixed(v, 2); }

}  // namespace

std::vector<int> YVYWModeCodes(const TAsciiRecord& s) {
  std::vector<int> codes = {0};
  if (present(s, R::AverageTime)) codes.push_back(1);
  const bool decay = present(s, R::DecayRate);
  const bool advanced = present(s, R::HoldTreshold) && present(s, R::HoldHysteresis);
  for (const auto& [time, base] : {std::pair{R::PeakHoldTime, 2}, std::pair{R::ValleyHoldTime, 8}}) {
    if (!present(s, time)) continue;
    codes.insert(codes.end(), {base, base + 1});
    if (decay) codes.push_back(base + 2);
    if (advanced) codes.insert(codes.end(), {base + 3, base + 4});
    if (advanced && decay) codes.push_back(base + 5);
  }
  return codes;
}

int YVYWShownModeCode(const TAsciiRecord& s) {
  if (on(s, R::AverageTime)) return 1;
  if (on(s, R::PeakHoldTime)) return holdCode(s, s.Number(R::PeakHoldTime), 2);
  if (on(s, R::ValleyHoldTime)) return holdCode(s, s.Number(R::ValleyHoldTime), 8);
  return 0;
}

TYVYWModeFields YVYWModeFieldsOf(int code) {
  TYVYWModeFields f;
  f.AverageTime = code == 1;
  const int k = code >= 8 ? code - 8 : code - 2;  // 0..5 within a hold family
  if (code < 2 || code > 13) return f;
  f.HoldTime = k == 0 || k == 2 || k == 3 || k == 5;
  f.Threshold = k >= 3;
  f.Decay = k == 2 || k == 5;
  return f;
}

void YVYWStoreMode(TAsciiRecord& s, int code, const TYVYWModeValues& v) {
  for (const TAsciiField& f : {R::AverageTime, R::PeakHoldTime, R::ValleyHoldTime, R::HoldTreshold, R::DecayRate})
    store(s, f, 0);
  if (code == 1) {
    store(s, R::AverageTime, v.AverageTime);
    return;
  }
  if (code < 2 || code > 13) return;
  const TAsciiField& time = code >= 8 ? R::ValleyHoldTime : R::PeakHoldTime;
  const int k = code >= 8 ? code - 8 : code - 2;
  const bool trigger = k == 1 || k == 4;
  store(s, time, trigger ? HoldForTrigger : v.HoldTime);
  if (k >= 3) store(s, R::HoldTreshold, v.Threshold);
  if (k == 2 || k == 5) store(s, R::DecayRate, v.Decay);
}

int YVYWRelayItemCount(const TAsciiRecord& s) { return present(s, R::LowerSetpoint) ? 6 : 4; }

int YVYWShownRelayItem(const TAsciiRecord& s) {
  const int relay = static_cast<int>(s.Number(R::RelayControl));
  if (relay != 2 && relay != 3) return 0;
  if (s.Number(R::UpperSetpoint) == 0) return relay - 2;
  if (on(s, R::LowerSetpoint)) return relay + 2;
  return relay;
}

void YVYWStoreRelay(TAsciiRecord& s, int item, const TYVYWRelayValues& v) {
  store(s, R::UpperSetpoint, 0);
  store(s, R::LowerSetpoint, 0);
  s.SetNumber(R::RelayControl, item % 2 == 0 ? 2 : 3);
  if (item >= 2) {
    store(s, R::UpperSetpoint, v.Upper);
    store(s, R::DeadBand, v.DeadBand);
  }
  if (item >= 4) store(s, R::LowerSetpoint, v.Lower);
}

std::string YVYWPercentText(double t, double lower, double upper) {
  if (std::fabs(upper - lower) < 0.001) return "\xE2\x80\x93";
  return fixed2(PercentOfRange(t, lower, upper));
}

std::string YVYWCurrentText(double t, double lower, double upper, bool output4to20) {
  if (std::fabs(upper - lower) < 0.001) return "\xE2\x80\x93";
  const double fraction = (t - lower) / (upper - lower);
  if (fraction > 1) return "Max";
  if (fraction < 0) return "Min";
  return fixed2(output4to20 ? 4 + 16 * fraction : 20 * fraction);
}

void YVYWConvertUnit(TAsciiRecord& c, int from, int to) {
  if (from == to) return;
  auto temperature = [&](const TAsciiField& f) { c.SetNumber(f, TemperatureInUnit(c.Number(f), from, to)); };
  auto difference = [&](const TAsciiField& f) {
    if (on(c, f)) c.SetNumber(f, DifferenceInUnit(c.Number(f), from, to));
  };
  for (const TAsciiField& f : {R::UpperRange, R::LowerRange, R::UpperLimit, R::LowerLimit, R::TempTarget,
                               R::TempIntern, R::TempWide, R::TempNarrow})
    temperature(f);
  for (const TAsciiField& f : {R::UpperSetpoint, R::LowerSetpoint, R::HoldTreshold, R::AmbientCorrection})
    if (on(c, f)) temperature(f);
  for (const TAsciiField& f : {R::DeadBand, R::HoldHysteresis, R::DecayRate, R::MinSpan}) difference(f);
  c.SetNumber(R::TempUnit, to);
}
