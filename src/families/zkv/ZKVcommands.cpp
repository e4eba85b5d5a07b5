#include "families/zkv/ZKVcommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "recording/FormatProfile.h"

namespace {

using R = TZKVRecord;
using C = TAsciiConv;
using Z = TZKVConv;

// Character of each ordinal of the enumerations (see TZKVdevice).
constexpr std::string_view AmbControlChars = "012";  // ac_int, ac_ext, ac_AnalogInp
constexpr std::string_view EmissModeChars = "IED";   // em_Int, em_Ext, em_Dig
constexpr std::string_view TriggerModeChars = "TH";  // tm_Trigger, tm_Hold

constexpr bool RO = true;  // read only
constexpr bool PH = true;  // per head

// The blank-separated numbers of a text, at most max of them; parsing stops
// at the first that is no number.
std::vector<double> numbersOf(std::string_view text, size_t max) {
  std::vector<double> out;
  size_t pos = 0;
  while (out.size() < max) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos >= text.size()) break;
    const size_t end = std::min(text.find(' ', pos), text.size());
    double v;
    if (!AsciiParseNumber(text.substr(pos, end - pos), v)) break;
    out.push_back(v);
    pos = end;
  }
  return out;
}

void parseHeadList(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  std::vector<int> heads;
  for (const double v : numbersOf(text, ZKVMaxHeads))
    if (v == std::floor(v) && v >= 0 && v <= 99) heads.push_back(static_cast<int>(v));
  std::sort(heads.begin(), heads.end());
  heads.erase(std::unique(heads.begin(), heads.end()), heads.end());
  ctx.Record.SetNumber(c.Field, static_cast<double>(heads.size()), 0);
  for (int i = 0; i < ZKVMaxHeads; ++i)
    ctx.Record.SetNumber(c.Field, i < static_cast<int>(heads.size()) ? heads[static_cast<size_t>(i)] : 0, i + 1);
  text.clear();
}

std::optional<std::string> answerHeadList(const TAsciiCommand& c, const TAsciiRecord& r, const TAsciiAnswerContext&) {
  std::string s;
  for (const int a : ZKVHeadAddresses(r, c.Field)) {
    if (!s.empty()) s += ' ';
    s += std::to_string(a);
  }
  return s;
}

void parseCaliDate(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  ctx.Record.SetNumber(c.Field, ZKVCaliDate(text).value_or(DateTimeNow()), ctx.ElementOf(c));
  text.clear();
}

std::optional<std::string> answerCaliDate(const TAsciiCommand& c, const TAsciiRecord& r,
                                          const TAsciiAnswerContext& ctx) {
  const TDateTimeParts p = DecodeDateTime(r.Number(c.Field, ctx.Head));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d %02d%02d%02d", p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second);
  return std::string(buf);
}

size_t caliCount(const TAsciiCommand& c) {
  return c.Field.Offset == R::CaliVerifyLow.Offset ? ZKVCaliLowNumbers : ZKVCaliHighNumbers;
}

void parseCaliNumbers(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  const size_t n = caliCount(c);
  const std::vector<double> v = numbersOf(text, n);
  for (size_t k = 0; k < v.size(); ++k)
    ctx.Record.SetNumber(c.Field, v[k], ctx.Head < 0 ? -1 : ctx.Head * static_cast<int>(n) + static_cast<int>(k));
  text.clear();
}

std::optional<std::string> answerCaliNumbers(const TAsciiCommand& c, const TAsciiRecord& r,
                                             const TAsciiAnswerContext& ctx) {
  const size_t n = caliCount(c);
  std::string s;
  for (size_t k = 0; k < n; ++k) {
    const auto t = AsciiFormatReal(r.Number(c.Field, ctx.Head * static_cast<int>(n) + static_cast<int>(k)), 6, 1,
                                   false);
    if (!t) return std::nullopt;
    if (!s.empty()) s += ' ';
    s += *t;
  }
  return s;
}

void parseErrorBits(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  const std::string_view window = std::string_view(text).substr(0, static_cast<size_t>(c.W));
  size_t n = 0;
  while (n < window.size() && std::isxdigit(static_cast<unsigned char>(window[n]))) ++n;
  uint64_t v = 0;
  if (n == 0 || !AsciiParseHex(window.substr(0, n), v)) v = 0;
  ctx.Record.SetNumber(c.Field, static_cast<double>(v & 0xFFFF));
  ctx.ErrorBits = static_cast<uint32_t>(v & 0xFFFF);
  AsciiTake(text, static_cast<size_t>(c.W) + 1);
}

std::optional<std::string> answerErrorBits(const TAsciiCommand& c, const TAsciiRecord& r, const TAsciiAnswerContext&) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(r.Number(c.Field)) & 0xFFFFu);
  return std::string(buf);
}

}  // namespace

const TAsciiConverter TZKVConv::HeadList{parseHeadList, nullptr, answerHeadList};
const TAsciiConverter TZKVConv::CaliDate{parseCaliDate, nullptr, answerCaliDate};
const TAsciiConverter TZKVConv::CaliNumbers{parseCaliNumbers, nullptr, answerCaliNumbers};
const TAsciiConverter TZKVConv::ErrorBits{parseErrorBits, nullptr, answerErrorBits};

std::vector<int> ZKVHeadAddresses(const TAsciiRecord& r, const TAsciiField& list) {
  const int n = std::clamp(static_cast<int>(r.Number(list, 0)), 0, ZKVMaxHeads);
  std::vector<int> heads;
  for (int i = 0; i < n; ++i) heads.push_back(static_cast<int>(r.Number(list, i + 1)));
  return heads;
}

std::optional<double> ZKVCaliDate(std::string_view s) {
  // 1-based character positions of the answer's fields.
  auto field = [&](size_t from, size_t len, int& out) {
    if (from + len - 1 > s.size()) return false;
    int64_t v;
    const std::string_view part = s.substr(from - 1, len);
    if (part.find_first_not_of("0123456789") != std::string_view::npos || !AsciiParseInteger(part, v)) return false;
    out = static_cast<int>(v);
    return true;
  };
  int year, month, day, hour, minute, second;
  if (!field(3, 2, year) || !field(5, 2, month) || !field(7, 2, day)) return std::nullopt;
  const bool shortHour = s.size() <= 14;
  if (shortHour ? !(field(10, 1, hour) && field(11, 2, minute) && field(13, 2, second))
                : !(field(10, 2, hour) && field(12, 2, minute) && field(14, 2, second)))
    return std::nullopt;
  double date, time;
  if (!EncodeDate(2000 + year, month, day, date) || !EncodeTime(hour, minute, second, 0, time)) return std::nullopt;
  return date + time;
}

const TAsciiCommandTable& ZKVCommandTable() {
  // Codes of the analog outputs: H1O .. H4O and so on.
  static const TAsciiCommandTable table({
      {"", "No Command Entry"},
      {"$", "BurstStringFormat", R::BurstStringFormat, &C::TextRest, 255, 0},
      {"AA", "AdvHoldAvgTime", R::AdvHoldAvgTime, &C::Real, 5, 1, {}, false, PH},
      {"AC", "AmbientControl", R::AmbientControl, &C::CharMap, 1, 0, AmbControlChars, false, PH},
      {"A", "AmbientCorrection", R::AmbientCorrection, &C::PointReal, 6, 1, {}, false, PH},
      {"BR", "Baudrate", R::Baudrate, &C::BaudRate, 6, 1},
      {"CFDT", "Cali Date Time", R::CaliDateTime, &Z::CaliDate, 255, 0, {}, RO, PH},
      {"CFHT", "Cali Verify 80\xC2\xB0" "C", R::CaliVerifyHigh, &Z::CaliNumbers, 255, 0, {}, RO, PH},
      {"CFLT", "Cali Verify 23\xC2\xB0" "C", R::CaliVerifyLow, &Z::CaliNumbers, 255, 0, {}, RO, PH},
      {"C", "HoldThreshold", R::HoldThreshold, &C::PointReal, 5, 1, {}, false, PH},
      {"DG", "DeviceAdjGain", R::DeviceAdjGain, &C::Real, 6, 4, {}, false, PH},
      {"DO", "DeviceAdjOffset", R::DeviceAdjOffset, &C::Real, 6, 1, {}, false, PH},
      {"DS", "SpecialStr", R::SpecialStr, &C::TextFixedRest, 3, 0},
      {"EC", "ErrorCode", R::ErrorCode, &Z::ErrorBits, 5, 0},
      {"EM", "Extension Module", R::ExtensionModule, &C::Integer, 1, 0, {}, RO},
      {"EP", "EpsTablePointer", R::EpsTablePointer, &C::Integer, 1, 0, {}, false, PH},
      {"ES", "ExtEmissivityInp", R::ExtEmissivityInp, &C::CharMap, 1, 0, EmissModeChars, false, PH},
      {"EV", "EpsTableData", R::EpsTableData, &C::Real, 5, 3},
      {"E", "Emissivity", R::Emissivity, &C::Real, 5, 3, {}, false, PH},
      {"F", "ValleyHoldTime", R::ValleyHoldTime, &C::Real, 5, 1, {}, false, PH},
      {"G", "AverageTime", R::AverageTime, &C::Real, 5, 1, {}, false, PH},
      {"HA", "Head Address", R::HeadAddress, &C::Integer, 1, 1, {}, false, PH},
      {"HCR", "HeadCountRegistered", R::HeadCountRegistered, &Z::HeadList, 1, 1},
      {"HC", "HeadCount", R::HeadCount, &Z::HeadList, 1, 1},
      {"HI", "HeadUnitID", R::HeadUnitID, &C::TextFixedRest, 13, 1, {}, false, PH},
      {"HL", "Laser", R::Laser, &C::Integer, 1, 1, {}, false, PH},
      {"HN", "HeadSerialNumber", R::HeadSerialNumber, &C::TextFixedRest, 10, 1, {}, false, PH},
      {"HS", "HeadSpecial", R::HeadSpecial, &C::TextFixedRest, 3, 1, {}, false, PH},
      {"HV", "HeadFirmwareRev", R::HeadFirmwareRev, &C::Real, 8, 6, {}, RO, PH},
      {"H1O", "UpperRange1", R::UpperRange(0), &C::PointReal, 6, 1},
      {"H2O", "UpperRange2", R::UpperRange(1), &C::PointReal, 6, 1},
      {"H3O", "UpperRange3", R::UpperRange(2), &C::PointReal, 6, 1},
      {"H4O", "UpperRange4", R::UpperRange(3), &C::PointReal, 6, 1},
      {"I", "HeadAmbient", R::HeadAmbient, &C::Temperature, 6, 1, {}, false, PH},
      {"J", "PanelLock", R::PanelLock, &C::LetterPair, 2, 0},
      {"KB", "RelayControl", R::RelayControl, &C::Integer, 1, 0},
      {"KH", "HeadAlarmMode", R::HeadAlarmMode, &C::Integer, 1, 0, {}, false, PH},
      {"L1O", "LowerRange1", R::LowerRange(0), &C::PointReal, 6, 1},
      {"L2O", "LowerRange2", R::LowerRange(1), &C::PointReal, 6, 1},
      {"L3O", "LowerRange3", R::LowerRange(2), &C::PointReal, 6, 1},
      {"L4O", "LowerRange4", R::LowerRange(3), &C::PointReal, 6, 1},
      {"XO1O", "OutputMode1", R::OutputMode(0), &C::Integer, 2, 0},
      {"XO2O", "OutputMode2", R::OutputMode(1), &C::Integer, 2, 0},
      {"XO3O", "OutputMode3", R::OutputMode(2), &C::Integer, 2, 0},
      {"XO4O", "OutputMode4", R::OutputMode(3), &C::Integer, 2, 0},
      {"O1O", "Output1Current", R::OutputCurrent(0), &C::TextRest, 255, 3},
      {"O2O", "Output2Current", R::OutputCurrent(1), &C::TextRest, 255, 3},
      {"O3O", "Output3Current", R::OutputCurrent(2), &C::TextRest, 255, 3},
      {"O4O", "Output4Current", R::OutputCurrent(3), &C::TextRest, 255, 3},
      {"P", "PeakHoldTime", R::PeakHoldTime, &C::Real, 5, 1, {}, false, PH},
      {"Q", "Power", R::Power, &C::Integer, 5, 0, {}, RO},
      {"SV", "AlarmTableData", R::EpsTableData, &C::Real, 6, 1},
      {"T", "TempTarget", R::TempTarget, &C::Temperature, 6, 1, {}, false, PH},
      {"U", "TempUnit", R::TempUnit, &C::TempUnit, 1, 0},
      {"V", "BurstMode", R::BurstMode, &C::LetterPair, 3, 0},
      {"X$", "BurstStrContents"},
      {"XA", "VindrelAddress", R::VindrelAddress, &C::BusAddress, 3, 0},
      {"XB", "LowerLimit", R::LowerLimit, &C::PointReal, 6, 1, {}, RO, PH},
      {"XF", "RestoreDefaults"},
      {"XG", "Transmissivity", R::Transmissivity, &C::Real, 5, 3, {}, false, PH},
      {"XH", "UpperLimit", R::UpperLimit, &C::PointReal, 6, 1, {}, RO, PH},
      {"XI", "SensorInit", R::SensorInit, &C::SensorInit, 0, 0},
      {"XJ", "BoxTemp", R::BoxTemp, &C::Temperature, 6, 1},
      {"XN", "TriggerMode", R::TriggerMode, &C::CharMap, 1, 1, TriggerModeChars, false, PH},
      {"XR", "RevisionCode", R::RevisionCode, &C::Real, 8, 6},
      {"XS", "UpperSetpoint", R::UpperSetpoint, &C::PointReal, 6, 1, {}, false, PH},
      {"XT", "Trigger", R::Trigger, &C::LetterPair, 0, 0, {}, RO},
      {"XU", "Identifier", R::Identifier, &C::Identifier, 13, 0},
      {"XV", "SerialNumber", R::SerialNumber, &C::TextFixed, 10, 0},
      {"XY", "HoldHysteresis", R::HoldHysteresis, &C::PointReal, 6, 1, {}, false, PH},
      {"%RS", "ResetFirmWare"},
  });
  return table;
}

const TAsciiFamilyInfo& ZKVFamilyInfo() {
  static const TAsciiFamilyInfo info = [] {
    TAsciiFamilyInfo i{"ZKV", "ZKV: ", "ZKV-Errormessage", &ZKVCommandTable(), TZKVRecord::Sizes,
                       TZKVRecord::Identifier, {}};
    i.AddressField = TZKVRecord::VindrelAddress;
    i.BaudRateField = TZKVRecord::Baudrate;
    i.FixedAddressField = true;
    return i;
  }();
  return info;
}
