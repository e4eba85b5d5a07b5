#include "families/yd/YDcommands.h"

#include <algorithm>

#include "bus/NexCustomDevice.h"
#include "families/zq/ZQcommands.h"

namespace {

using R = TYDRecord;
using C = TAsciiConv;

// Character of each ordinal of the enumerations (see TYDdevice).
constexpr std::string_view RelayModeChars = "012345";  // rm_off .. rm_TIntNc
constexpr std::string_view OutputModeChars = "123";    // om_mV, om_TCJ, om_TCK

constexpr bool RO = true;  // read only

void parseTemperature(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  const size_t end = std::min(text.find(' '), text.size());
  const std::string_view part = std::string_view(text).substr(0, end);
  double v;
  if (AsciiParseNumber(part, v)) {
    ctx.Record.SetNumber(c.Field, v);
  } else if (part.starts_with(">>>")) {
    ctx.Record.SetNumber(c.Field, 9999.0);
  } else if (part.starts_with("<<<")) {
    ctx.Record.SetNumber(c.Field, -999.0);
  } else if (part.starts_with("---")) {
    ctx.Record.SetNumber(c.Field, SubstituteValueDefault);
    ctx.Post = TAsciiPost::DevMalFunctionDynData;
  }
  if (ctx.Post == TAsciiPost::None) ctx.Post = TAsciiPost::NewDynamicData;
  AsciiTake(text, end + 1);
}

std::optional<std::string> answerTemperature(const TAsciiCommand& c, const TAsciiRecord& r,
                                             const TAsciiAnswerContext& ctx) {
  // The instrument sends every temperature six characters wide.
  TAsciiCommand wide = c;
  wide.W = 6;
  TAsciiAnswerContext plain = ctx;
  plain.TemperatureExtra = 0;
  return C::Temperature.Answer(wide, r, plain);
}

}  // namespace

const TAsciiConverter TYDConv::Temperature{parseTemperature, nullptr, answerTemperature};

const TAsciiCommandTable& YDCommandTable() {
  using Y = TYDConv;
  // The error bits are four hexadecimal digits, as ZQ's.
  static const TAsciiCommandTable table({
      {"", "No Command Entry"},
      {"$", "BurstStringFormat", R::BurstStringFormat, &C::TextRest, 255, 0},
      {"DG", "DeviceAdjGain", R::DeviceAdjGain, &C::Real, 6, 4},
      {"DO", "DeviceAdjOffset", R::DeviceAdjOffset, &C::Real, 5, 1},
      {"DS", "SpecialStr", R::SpecialStr, &C::TextFixedRest, 3, 0},
      {"EC", "ErrorCode", R::ErrorCode, &TZQConv::ErrorBits, 4, 0, {}, RO},
      {"E", "Emissivity", R::Emissivity, &C::Real, 5, 3},
      {"F", "ValleyHoldTime", R::ValleyHoldTime, &C::Real, 5, 1},
      {"G", "AverageTime", R::AverageTime, &C::Real, 5, 1},
      {"H", "UpperRange", R::UpperRange, &C::PointReal, 5, 1},
      {"I", "TempIntern", R::TempIntern, &Y::Temperature, 4, 1, {}, RO},
      {"K", "RelayControl", R::RelayControl, &C::CharMap, 1, 0, RelayModeChars},
      {"L", "LowerRange", R::LowerRange, &C::PointReal, 5, 1},
      {"O", "OutputVoltage", R::OutputVoltage, &C::Real, 3, 0},
      {"P", "PeakHoldTime", R::PeakHoldTime, &C::Real, 5, 1},
      {"Q", "Power", R::Power, &C::Integer, 5, 0, {}, RO},
      {"T", "TempTarget", R::TempTarget, &Y::Temperature, 5, 1, {}, RO},
      {"U", "TempUnit", R::TempUnit, &C::TempUnit, 1, 0},
      {"V", "BurstMode", R::BurstMode, &C::LetterPair, 3, 0},
      {"X$", "BurstStrContents"},
      {"XB", "LowerLimit", R::LowerLimit, &C::PointReal, 6, 1, {}, RO},
      {"XD", "DeadBand", R::DeadBand, &C::PointReal, 6, 1},
      {"XF", "RestoreDefaults"},
      {"XG", "Transmissivity", R::Transmissivity, &C::Real, 5, 3},
      {"XH", "UpperLimit", R::UpperLimit, &C::PointReal, 6, 1, {}, RO},
      {"XI", "SensorInit", R::SensorInit, &C::SensorInit, 0, 0},
      {"XJ", "BoxTemp", R::BoxTemp, &Y::Temperature, 5, 1, {}, RO},
      {"XO", "OutputMode", R::OutputMode, &C::CharMap, 1, 0, OutputModeChars, RO},
      {"XR", "RevisionCode", R::RevisionCode, &C::Real, 8, 6},
      {"XS", "Setpoint", R::Setpoint, &C::PointReal, 6, 1},
      {"XU", "Identifier", R::Identifier, &C::Identifier, 13, 0},
      {"XV", "SerialNumber", R::SerialNumber, &C::TextFixed, 10, 0},
  });
  return table;
}

const TAsciiFamilyInfo& YDFamilyInfo() {
  static const TAsciiFamilyInfo info = [] {
    TAsciiFamilyInfo i{
        "YD", "YD: ", "YD-Errormessage", &YDCommandTable(), TYDRecord::Sizes, TYDRecord::Identifier, {},
    };
    i.UpperLimitField = TYDRecord::UpperLimit;
    i.LowerLimitField = TYDRecord::LowerLimit;
    i.MinSpanField = TYDRecord::MinSpan;
    i.IgnoredMarkers = "~";
    return i;
  }();
  return info;
}
