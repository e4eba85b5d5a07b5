#include "families/zq/ZQcommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "recording/NexTracks.h"
#include "serial/NexComport.h"

namespace {

using R = TZQRecord;
using C = TAsciiConv;
using Z = TZQConv;

// Character of each ordinal of the enumerations (see TZQdevice).
constexpr std::string_view AmbControlChars = "012";       // ac_int, ac_ext, ac_AnalogInp
constexpr std::string_view EmissModeChars = "IE";         // em_Int, em_Ext
constexpr std::string_view RelayModeChars = "01234567";   // rm_off .. rm_TargetNc
constexpr std::string_view OutputModeChars = "04";        // om_0to20, om_4to20
constexpr std::string_view LaserChars = "01NT";           // LaserOff, LaserOn, NoLaser, LaserOverTrigger
constexpr std::string_view VideoChars = "01N";            // vOff, vOn, NoVideo
constexpr std::string_view TempRangeChars = "SE";         // trStandard, trExtended

constexpr bool RO = true;  // read only

std::string_view head(const std::string& text, int n) {
  return std::string_view(text).substr(0, n > 0 ? static_cast<size_t>(n) : 0);
}

// ---- error bits

void parseErrorBits(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  uint64_t v;
  if (AsciiParseHex(head(text, c.W), v)) {
    ctx.Record.SetNumber(c.Field, static_cast<double>(static_cast<uint32_t>(v)));
    ctx.ErrorBits = static_cast<uint32_t>(v);
  }
  AsciiTake(text, static_cast<size_t>(c.W) + 1);
}

std::optional<std::string> answerErrorBits(const TAsciiCommand& c, const TAsciiRecord& r,
                                           const TAsciiAnswerContext&) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", c.W, static_cast<unsigned>(r.Number(c.Field)) & 0xFFFFu);
  return std::string(buf);
}

// ---- temperatures

void parseTemperature(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  const size_t end = std::min(text.find(' '), text.size());
  double v;
  if (AsciiParseNumber(std::string_view(text).substr(0, end), v)) ctx.Record.SetNumber(c.Field, v);
  if (ctx.Post == TAsciiPost::None) ctx.Post = TAsciiPost::NewDynamicData;
  AsciiTake(text, end + 1);
}

std::optional<std::string> answerTemperature(const TAsciiCommand& c, const TAsciiRecord& r,
                                             const TAsciiAnswerContext& ctx) {
  double v = r.Number(c.Field);
  if (ctx.Fahrenheit) v = ConvertedTemperature(v, true);
  return AsciiFormatReal(v, 6, 1);
}

// ---- focus range: «0.20 1.57 m»

bool takeNumber(std::string& text, double& value) {
  const size_t end = std::min(text.find_first_not_of("0123456789."), text.size());
  if (end == 0 || !AsciiParseNumber(std::string_view(text).substr(0, end), value)) return false;
  AsciiTake(text, end + 1);
  return true;
}

void parseFocusRange(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  double lo, hi;
  if (!takeNumber(text, lo)) return;
  ctx.Record.SetNumber(c.Field, lo, 0);
  if (!takeNumber(text, hi)) return;
  ctx.Record.SetNumber(c.Field, hi, 1);
  ctx.Record.SetText(R::FocusUnit, head(text, 3));
  text.clear();
}

std::optional<std::string> answerFocusRange(const TAsciiCommand& c, const TAsciiRecord& r,
                                            const TAsciiAnswerContext&) {
  // Each number as wide as it needs.
  const auto lo = AsciiFormatReal(r.Number(c.Field, 0), 12, c.D, false);
  const auto hi = AsciiFormatReal(r.Number(c.Field, 1), 12, c.D, false);
  if (!lo || !hi) return std::nullopt;
  auto trim = [](const std::string& t) { return t.substr(t.find_first_not_of(' ')); };
  return trim(*lo) + " " + trim(*hi) + " " + r.Text(R::FocusUnit);
}

// ---- enumerations an instrument may report as missing ("N")

std::optional<std::string> formatReported(const TAsciiCommand& c, const TAsciiValue& v) {
  const auto text = TAsciiConv::CharMap.Format(c, v);
  if (!text || *text == "N") return std::nullopt;
  return text;
}

// The instrument reports what the program never sends.
std::optional<std::string> answerReported(const TAsciiCommand& c, const TAsciiRecord& r,
                                          const TAsciiAnswerContext&) {
  return TAsciiConv::CharMap.Format(c, AsciiFieldValue(r, c.Field));
}

}  // namespace

const TAsciiConverter TZQConv::ErrorBits{parseErrorBits, nullptr, answerErrorBits};
const TAsciiConverter TZQConv::Temperature{parseTemperature, nullptr, answerTemperature};
const TAsciiConverter TZQConv::FocusRange{parseFocusRange, nullptr, answerFocusRange};
const TAsciiConverter TZQConv::ReportedMap{TAsciiConv::CharMap.Parse, formatReported, answerReported};

const TAsciiCommandTable& ZQCommandTable() {
  static const TAsciiCommandTable table({
      {"", "No Command Entry"},
      {"$", "BurstStringFormat", R::BurstStringFormat, &C::TextFixed, 255, 0},
      {"AA", "AdvHoldAvgTime", R::AdvHoldAvgTime, &C::Real, 5, 1},
      {"AC", "AmbientControl", R::AmbientControl, &C::CharMap, 1, 0, AmbControlChars},
      {"AL", "AmbientControlLo", R::AmbientControlLo, &C::PointReal, 5, 1},
      {"AH", "AmbientControlHi", R::AmbientControlHi, &C::PointReal, 5, 1},
      {"A", "AmbientCorrection", R::AmbientCorrection, &C::PointReal, 5, 1},
      {"BR", "BaudRate", R::BaudRate, &C::BaudRate, 6, 0},
      {"CC", "CaliEnable", R::CaliMode, &C::ServiceFlag, 255, 0},
      {"C", "HoldThreshold", R::HoldThreshold, &C::PointReal, 5, 1},
      {"DA", "TintUpperAlarm", R::TintUpperAlarm, &C::PointReal, 5, 1},
      {"DS", "SpecialStr", R::SpecialStr, &C::TextFixedRest, 3, 0},
      {"EC", "ErrorCode", R::ErrorCode, &Z::ErrorBits, 4, 0},
      {"ES", "ExtEmissivityInp", R::ExtEmissivityInp, &C::CharMap, 1, 0, EmissModeChars},
      {"E", "Emissivity", R::Emissivity, &C::Real, 5, 3},
      {"FC", "FocusControl", R::FocusControl, &C::Real, 4, 2},
      {"FR", "FocusRange", R::FocusRange, &Z::FocusRange, 3, 2},
      {"F", "ValleyHoldTime", R::ValleyHoldTime, &C::Real, 5, 1},
      {"G", "AverageTime", R::AverageTime, &C::Real, 5, 1},
      {"HM", "CommunicationMode", R::CommunicationMode, &C::Integer, 1, 1},
      {"H", "UpperRange", R::UpperRange, &C::PointReal, 5, 1},
      {"I", "TempIntern", R::TempIntern, &Z::Temperature, 4, 1},
      {"J", "PanelLock", R::PanelLock, &C::LetterPair, 2, 0},
      {"K", "RelayControl", R::RelayControl, &C::CharMap, 1, 0, RelayModeChars},
      {"L", "LowerRange", R::LowerRange, &C::PointReal, 5, 1},
      {"O", "OutputCurrent", R::OutputCurrent, &C::Real, 5, 2},
      {"P", "PeakHoldTime", R::PeakHoldTime, &C::Real, 5, 1},
      {"RT", "TempRange", R::TempRange, &C::CharMap, 1, 0, TempRangeChars},
      {"Q", "Power", R::Power, &C::Integer, 5, 0, {}, RO},
      {"T", "TempTarget", R::TempTarget, &Z::Temperature, 5, 1},
      {"U", "TempUnit", R::TempUnit, &C::TempUnit, 1, 0},
      {"VI", "VideoControl", R::VideoControl, &Z::ReportedMap, 1, 0, VideoChars},
      {"V", "BurstMode", R::BurstMode, &C::LetterPair, 3, 0},
      {"X$", "BurstStrContents"},
      {"XA", "VindrelAddress", R::VindrelAddress, &C::BusAddress, 3, 0},
      {"XB", "LowerLimit", R::LowerLimit, &C::PointReal, 6, 1, {}, RO},
      {"XD", "DeadBand", R::DeadBand, &C::Real, 6, 1},
      {"XE", "DecayRate", R::DecayRate, &C::PointReal, 5, 1},
      {"XF", "RestoreDefaults"},
      {"XG", "Transmissivity", R::Transmissivity, &C::Real, 5, 3},
      {"XH", "UpperLimit", R::UpperLimit, &C::PointReal, 6, 1, {}, RO},
      {"XI", "SensorInit", R::SensorInit, &C::SensorInit, 0, 0},
      {"XL", "LaserCtrl", R::LaserCtrl, &Z::ReportedMap, 1, 0, LaserChars},
      {"XO", "OutputMode", R::OutputMode, &C::CharMap, 1, 0, OutputModeChars},
      {"XP", "LowerSetpoint", R::LowerSetpoint, &C::Real, 6, 1},
      {"XR", "RevisionCode", R::RevisionCode, &C::Real, 8, 6},
      {"XS", "UpperSetpoint", R::UpperSetpoint, &C::PointReal, 6, 1},
      {"XT", "Trigger", R::Trigger, &C::LetterPair, 0, 0, {}, RO},
      {"XU", "Identifier", R::Identifier, &C::Identifier, 13, 0},
      {"XV", "SerialNumber", R::SerialNumber, &C::TextFixed, 10, 0, {}, RO},
      {"XY", "HoldHysteresis", R::HoldHysteresis, &C::PointReal, 5, 1},
      {"%BA", "ADCBurst"},
      {"%BT", "TempBurst"},
      {"%DA", "SetDac"},
      {"%EE", "EraseEEProm"},
      {"%E", "EERdWr", R::EERdWr, &C::MemDump, 0, 0},
      {"%ID", "BurnID", R::BurnID, &C::TextFixedRest, 6, 0},
      {"%M", "MemRdWr", R::MemRdWr, &C::MemDump, 0, 0},
  });
  return table;
}

const TAsciiFamilyInfo& ZQFamilyInfo() {
  static const TAsciiFamilyInfo info = [] {
    TAsciiFamilyInfo i{
        "ZQ",
        "ZQ: ",
        "ZQ-Errormessage",
        &ZQCommandTable(),
        TZQRecord::Sizes,
        TZQRecord::Identifier,
        {{'~', TZQRecord::AdcWords, "ProcessADC: "}},
    };
    i.AddressField = TZQRecord::VindrelAddress;
    i.BaudRateField = TZQRecord::BaudRate;
    return i;
  }();
  return info;
}
