#include "families/yvyw/YVYWcommands.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "recording/NexTracks.h"
#include "recording/ValueToStr.h"
#include "serial/NexComport.h"

namespace {

using R = TYVYWRecord;
using C = TAsciiConv;

constexpr bool RO = true;  // read only
// Character of each TLaser ordinal: LaserOff, LaserOn, LaserOverheat, NoLaser.
constexpr std::string_view LaserChars = "01HN";

std::string_view head(const std::string& text, int n) {
  return std::string_view(text).substr(0, n > 0 ? static_cast<size_t>(n) : 0);
}

double number(const TAsciiValue& v) {
  if (const double* d = std::get_if<double>(&v)) return *d;
  return 0.0;
}

// ---- temperature: a number, or one of the instrument's error words

void parseTemperature(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  double v;
  size_t used = static_cast<size_t>(c.W) + 1;
  if (AsciiParseNumber(head(text, c.W), v)) {
    ctx.Record.SetNumber(c.Field, v);
  } else {
    for (const auto& code : InstrumentErrorCodes) {
      if (!text.starts_with(code.Text)) continue;
      ctx.Record.SetNumber(c.Field, code.Value);
      // An error word may be wider than the field (I is 3 wide).
      used = std::strlen(code.Text) + 1;
      break;
    }
  }
  if (ctx.Post == TAsciiPost::None) ctx.Post = TAsciiPost::NewDynamicData;
  AsciiTake(text, used);
}

std::optional<std::string> answerTemperature(const TAsciiCommand& c, const TAsciiRecord& r,
                                             const TAsciiAnswerContext& ctx) {
  const double celsius = r.Number(c.Field);
  if (const char* word = InstrumentErrorText(celsius)) return std::string(word);
  const double v = ctx.Fahrenheit ? ConvertedTemperature(celsius, true) : celsius;
  // Whole degrees: decimals would run past the field the parser reads.
  if (auto text = AsciiFormatReal(std::round(v), c.W, 0)) return text;
  return std::string(v > 0 ? "EHHH" : "EUUU");
}

// ---- baud rate in hundreds

void parseBaud(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  int64_t hundreds;
  if (AsciiParseInteger(head(text, c.W), hundreds) && hundreds > 0 && hundreds < 100000) {
    try {
      const TBaudrate index = DeviceBaudrate(static_cast<uint32_t>(hundreds * 100));
      ctx.Record.SetNumber(c.Field, static_cast<double>(hundreds * 100));
      ctx.BaudIndex = index;
    } catch (const EWrongBaudRate&) {
      // A rate outside the table changes nothing.
    }
  }
  AsciiTake(text, static_cast<size_t>(c.W) + 1);
}

std::optional<std::string> formatBaud(const TAsciiCommand& c, const TAsciiValue& v) {
  const double bps = number(v);
  if (!(bps > 0 && bps < 1e9)) return std::nullopt;
  return AsciiFormatInteger(std::llround(bps / 100.0), c.W);
}

std::optional<std::string> answerBaud(const TAsciiCommand& c, const TAsciiRecord& r, const TAsciiAnswerContext&) {
  return formatBaud(c, r.Number(c.Field));
}

// ---- bus address: a negative one means the instrument has none

void parseBusAddress(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  int64_t v;
  if (AsciiParseInteger(head(text, c.W), v)) {
    ctx.Record.SetNumber(R::HasBusAddress, v >= 0 ? 1 : 0);
    ctx.Record.SetNumber(c.Field, static_cast<double>(std::max<int64_t>(v, 0)));
    ctx.Address = static_cast<int64_t>(ctx.Record.Number(c.Field));
  }
  AsciiTake(text, static_cast<size_t>(c.W) + 1);
}

std::optional<std::string> formatInteger(const TAsciiCommand& c, const TAsciiValue& v) {
  const double x = std::round(number(v));
  if (!(std::fabs(x) < 1e15)) return std::nullopt;
  return AsciiFormatInteger(static_cast<int64_t>(x), c.W);
}

std::optional<std::string> answerInteger(const TAsciiCommand& c, const TAsciiRecord& r, const TAsciiAnswerContext&) {
  return formatInteger(c, r.Number(c.Field));
}

// ---- one character

void parseCharacter(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  if (!text.empty()) ctx.Record.SetNumber(c.Field, static_cast<unsigned char>(text.front()));
  AsciiTake(text, 2);
}

std::optional<std::string> formatCharacter(const TAsciiCommand&, const TAsciiValue& v) {
  const long long ch = std::llround(number(v));
  // No control characters: a CR or LF would end the frame.
  if (ch < 0x20 || ch > 0xFF || ch == 0x7F) return std::nullopt;
  return std::string(1, static_cast<char>(ch));
}

std::optional<std::string> answerCharacter(const TAsciiCommand& c, const TAsciiRecord& r,
                                           const TAsciiAnswerContext&) {
  return formatCharacter(c, r.Number(c.Field));
}

// ---- serial text: the first character is a separator

void parseSerial(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  ctx.Record.SetText(c.Field, std::string_view(text).substr(std::min<size_t>(1, text.size()), c.W));
  AsciiTake(text, static_cast<size_t>(c.W) + 1);
}

std::optional<std::string> answerSerial(const TAsciiCommand& c, const TAsciiRecord& r, const TAsciiAnswerContext&) {
  std::string text = r.Text(c.Field);
  for (char& ch : text)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = '?';
  return " " + text;
}

// ---- laser

void parseLaser(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  if (!text.empty()) {
    const size_t ordinal = LaserChars.find(text.front());
    if (ordinal != std::string_view::npos) ctx.Record.SetNumber(c.Field, static_cast<double>(ordinal));
  }
  AsciiTake(text, 1);
}

std::optional<std::string> formatLaser(const TAsciiCommand&, const TAsciiValue& v) {
  return std::string(std::llround(number(v)) == 1 ? "1" : "0");
}

std::optional<std::string> answerLaser(const TAsciiCommand& c, const TAsciiRecord& r, const TAsciiAnswerContext&) {
  const long long ordinal = std::llround(r.Number(c.Field));
  if (ordinal < 0 || ordinal >= static_cast<long long>(LaserChars.size())) return std::nullopt;
  return std::string(1, LaserChars[static_cast<size_t>(ordinal)]);
}

const TAsciiConverter Temperature{parseTemperature, nullptr, answerTemperature};
const TAsciiConverter BaudHundreds{parseBaud, formatBaud, answerBaud};
const TAsciiConverter BusAddress{parseBusAddress, formatInteger, answerInteger};
const TAsciiConverter Character{parseCharacter, formatCharacter, answerCharacter};
const TAsciiConverter SerialText{parseSerial, nullptr, answerSerial};
const TAsciiConverter Laser{parseLaser, formatLaser, answerLaser};

}  // namespace

const TAsciiCommandTable& YVYWCommandTable() {
  static const TAsciiCommandTable table({
      {"", "No Command Entry"},
      {"$", "BurstStringFormat", R::BurstStringFormat, &C::TextFixed, 255, 0},
      {"A", "AmbientCorrection", R::AmbientCorrection, &C::Real, 4, 0},
      {"B", "Attenuation", R::Attenuation, &C::Integer, 2, 0, {}, RO},
      {"C", "HoldTreshold", R::HoldTreshold, &C::Real, 4, 0},
      {"D", "BaudRate", R::BaudRate, &BaudHundreds, 3, 0},
      {"E", "Emissivity", R::Emissivity, &C::Real, 4, 2},
      {"F", "ValleyHoldTime", R::ValleyHoldTime, &C::Real, 5, 1},
      {"G", "AverageTime", R::AverageTime, &C::Real, 5, 1},
      {"H", "UpperRange", R::UpperRange, &C::Real, 4, 0},
      {"I", "TempIntern", R::TempIntern, &Temperature, 3, 0, {}, RO},
      {"J", "PanelLock", R::PanelLock, &C::LetterPair, 2, 0},
      {"K", "RelayControl", R::RelayControl, &C::Integer, 1, 0},
      {"L", "LowerRange", R::LowerRange, &C::Real, 4, 0},
      {"M", "DeviceMode", R::DeviceMode, &Character, 0, 0},
      {"N", "TempNarrow", R::TempNarrow, &Temperature, 4, 0, {}, RO},
      {"O", "OutputCurrent", R::OutputCurrent, &C::Integer, 2, 0},
      {"P", "PeakHoldTime", R::PeakHoldTime, &C::Real, 5, 1},
      {"Q", "Power", R::Power, &C::Real, 8, 3, {}, RO},
      {"R", "NarrowPower", R::NarrowPower, &C::Real, 8, 3, {}, RO},
      {"S", "Slope", R::Slope, &C::Real, 5, 3},
      {"T", "TempTarget", R::TempTarget, &Temperature, 4, 3},
      {"U", "TempUnit", R::TempUnit, &C::TempUnit, 1, 0},
      {"V", "BurstMode", R::BurstMode, &C::LetterPair, 3, 0},
      {"W", "TempWide", R::TempWide, &Temperature, 4, 0},
      {"Y", "RelayAtt", R::RelayAtt, &C::Integer, 2, 0},
      {"Z", "FailsafeAtt", R::FailsafeAtt, &C::Integer, 2, 0},
      {"X$", "BurstStrContents"},
      {"XA", "VindrelAddress", R::VindrelAddress, &BusAddress, 3, 0},
      {"XB", "LowerLimit", R::LowerLimit, &C::Real, 4, 0, {}, RO},
      {"XD", "DeadBand", R::DeadBand, &C::Real, 2, 0},
      {"XE", "DecayRate", R::DecayRate, &C::Real, 4, 0},
      {"XF", "RestoreDefaults"},
      {"XH", "UpperLimit", R::UpperLimit, &C::Real, 4, 0, {}, RO},
      {"XI", "SensorInit", R::SensorInit, &C::LetterPair, 0, 0},
      {"XL", "LaserCtrl", R::LaserCtrl, &Laser, 1, 0},
      {"XM", "ModelType", R::ModelType, &Character, 0, 0, {}, RO},
      {"XO", "OutputMode", R::OutputMode, &C::LetterPair, 4, 0},
      {"XP", "LowerSetpoint", R::LowerSetpoint, &C::Real, 4, 0},
      {"XR", "RevisionCode", R::RevisionCode, &C::TextFixed, 2, 0},
      {"XS", "UpperSetpoint", R::UpperSetpoint, &C::Real, 4, 0},
      {"XT", "Trigger", R::Trigger, &C::LetterPair, 0, 0, {}, RO},
      {"XU", "Identifier", R::Identifier, &C::Identifier, 10, 0, {}, RO},
      {"XV", "SerialNumber", R::SerialNumber, &SerialText, 10, 0, {}, RO},
  });
  return table;
}

std::string_view YVYWItemCode(std::string_view text) {
  return text.substr(0, !text.empty() && text.front() == 'X' ? 2 : 1);
}

const TAsciiFamilyInfo& YVYWFamilyInfo(const std::string& code) {
  auto make = [](const char* family) {
    TAsciiFamilyInfo info{family, "", "", &YVYWCommandTable(), R::Sizes, R::Identifier, {}};
    info.ExactCodes = true;
    info.AnswersWithoutAddress = true;
    info.AnswerMarkers = "!#";
    info.ReportsRefusals = false;
    info.RefreshMs = 0;
    info.WriteTimeOutFloor = 800;
    info.AddressField = R::VindrelAddress;
    info.BaudRateField = R::BaudRate;
    return info;
  };
  static const TAsciiFamilyInfo yv = make("YV"), xv = make("XV"), yw = make("YW"), xw = make("XW");
  if (code == "YV") return yv;
  if (code == "XV") return xv;
  if (code == "YW") return yw;
  if (code == "XW") return xw;
  throw std::invalid_argument("no YVYW family " + code);
}
