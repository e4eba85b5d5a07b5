#include "families/ascii/AsciiCommandTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "bus/NexCustomDevice.h"
#include "recording/NexTracks.h"
#include "serial/NexComport.h"

namespace {

constexpr double OverRange = 9999.0;
constexpr double UnderRange = -999.0;

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string_view head(const std::string& text, int n) {
  return std::string_view(text).substr(0, n > 0 ? static_cast<size_t>(n) : 0);
}

double number(const TAsciiValue& v) {
  if (const double* d = std::get_if<double>(&v)) return *d;
  return 0.0;
}

// ---- parse halves

void parseReal(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  double v;
  if (AsciiParseNumber(head(text, c.W), v)) ctx.Record.SetNumber(c.Field, v, ctx.ElementOf(c));
  AsciiTake(text, static_cast<size_t>(c.W) + 1);
}

void parsePointReal(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  const std::string_view part = head(text, c.W);
  double v;
  if (part.find('.') != std::string_view::npos && AsciiParseNumber(part, v)) ctx.Record.SetNumber(c.Field, v, ctx.ElementOf(c));
  AsciiTake(text, static_cast<size_t>(c.W) + 1);
}

void parseTemperature(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  const int width = c.W + ctx.TemperatureExtra;
  const std::string_view part = head(text, width);
  double v = SubstituteValueDefault;
  bool noValue = false;
  if (part.find('.') == std::string_view::npos || !AsciiParseNumber(part, v)) {
    if (part.starts_with(">>>"))
      v = OverRange;
    else if (part.starts_with("<<<"))
      v = UnderRange;
    else  // "---" and text that is no reading at all: no value
      noValue = part.starts_with("---");
  }
  ctx.Record.SetNumber(c.Field, v, ctx.ElementOf(c));
  if (noValue)
    ctx.Post = TAsciiPost::DevMalFunctionDynData;
  else if (ctx.Post == TAsciiPost::None)
    ctx.Post = TAsciiPost::NewDynamicData;
  AsciiTake(text, static_cast<size_t>(width));
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
}

void parseInteger(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  int64_t v;
  if (AsciiParseInteger(head(text, c.W), v)) ctx.Record.SetNumber(c.Field, static_cast<double>(v), ctx.ElementOf(c));
  AsciiTake(text, static_cast<size_t>(c.W) + 1);
}

void parseBusAddress(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  int64_t v;
  if (AsciiParseInteger(head(text, c.W), v)) {
    ctx.Record.SetNumber(c.Field, static_cast<double>(v));
    ctx.Address = static_cast<int64_t>(ctx.Record.Number(c.Field));
  }
  AsciiTake(text, static_cast<size_t>(c.W) + 1);
}

void parseTextFixed(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  ctx.Record.SetText(c.Field, head(text, c.W), ctx.ElementOf(c));
  AsciiTake(text, static_cast<size_t>(c.W) + 1);
}

void parseTextFixedRest(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  ctx.Record.SetText(c.Field, head(text, c.W), ctx.ElementOf(c));
  text.clear();
}

void parseTextRest(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  ctx.Record.SetText(c.Field, head(text, 255), ctx.ElementOf(c));
  text.clear();
}

void parseIdentifier(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  ctx.Record.SetText(c.Field, head(text, c.W));
  ctx.Connected = true;
  text.clear();
}

void parseErrorBits(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  uint64_t v = 0;
  const std::string_view part = std::string_view(text).substr(std::min<size_t>(1, text.size()), c.W);
  if (!AsciiParseHex(part, v)) v = 0;
  ctx.Record.SetNumber(c.Field, static_cast<double>(static_cast<uint32_t>(v)));
  ctx.ErrorBits = static_cast<uint32_t>(v);
  AsciiTake(text, static_cast<size_t>(c.W) + 1);
}

void parseLetterPair(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  const std::string_view pair = AsciiLetterPair(c.W);
  ctx.Record.SetNumber(c.Field, !text.empty() && text.front() == pair[1] ? 1.0 : 0.0, ctx.ElementOf(c));
  AsciiTake(text, 2);
}

void parseTempUnit(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  if (!text.empty()) {
    const int unit = text.front() == 'F' ? 33 : 32;
    ctx.Record.SetNumber(c.Field, unit);
    ctx.UnitCode = unit;
  }
  AsciiTake(text, 2);
}

void parseCharMap(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  if (!text.empty()) {
    const size_t ordinal = c.Chars.find(text.front());
    if (ordinal != std::string_view::npos) ctx.Record.SetNumber(c.Field, static_cast<double>(ordinal), ctx.ElementOf(c));
  }
  AsciiTake(text, 1);
}

void parseServiceFlag(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  ctx.Record.SetNumber(c.Field, 1.0);
  text.clear();
}

void parseSensorInit(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  ctx.Record.SetNumber(c.Field, 1.0);
  ctx.SensorInit = true;
  text.clear();
}

void parseHexWords(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  for (int i = 0; i < c.Field.Count; ++i) {
    const size_t pos = static_cast<size_t>(5 * i);
    if (pos >= text.size()) break;
    uint64_t v;
    if (AsciiParseHex(std::string_view(text).substr(pos, 4), v))
      ctx.Record.SetNumber(c.Field, static_cast<double>(v), i);
  }
  text.clear();
}

void parseMemDump(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  uint64_t address = 0;
  if (text.size() > 1) AsciiParseHex(std::string_view(text).substr(1, 4), address);
  std::vector<uint8_t> bytes;
  for (size_t pos = 6; pos < text.size() && bytes.size() < c.Field.Size; pos += 3) {
    uint64_t b;
    if (!AsciiParseHex(std::string_view(text).substr(pos, 2), b)) break;
    bytes.push_back(static_cast<uint8_t>(b));
  }
  ctx.Record.SetMemDump(c.Field, static_cast<uint32_t>(address), bytes);
  text.clear();
}

void parseBaudRate(const TAsciiCommand& c, std::string& text, TAsciiParseContext& ctx) {
  int64_t v;
  if (AsciiParseInteger(head(text, c.W), v)) {
    for (int i = 0; i < BaudrateCount; ++i) {
      if (BaudrateValue(static_cast<TBaudrate>(i)) == static_cast<uint64_t>(v)) {
        ctx.Record.SetNumber(c.Field, static_cast<double>(v));
        ctx.BaudIndex = i;
        break;
      }
    }
  }
  AsciiTake(text, static_cast<size_t>(c.W) + 1);
}

// ---- format halves

std::optional<std::string> formatReal(const TAsciiCommand& c, const TAsciiValue& v) {
  return AsciiFormatReal(number(v), c.W, c.D);
}

std::optional<std::string> formatInteger(const TAsciiCommand& c, const TAsciiValue& v) {
  const double x = std::round(number(v));
  // Beyond this no field holds it, and the conversion to an integer is safe.
  if (!(std::fabs(x) < 1e15)) return std::nullopt;
  return AsciiFormatInteger(static_cast<int64_t>(x), c.W);
}

std::optional<std::string> formatText(const TAsciiCommand& c, const TAsciiValue& v) {
  const std::string* s = std::get_if<std::string>(&v);
  if (!s) return std::nullopt;
  return c.Field.Type == TAsciiType::Str ? s->substr(0, c.Field.Size) : *s;
}

std::optional<std::string> formatLetterPair(const TAsciiCommand& c, const TAsciiValue& v) {
  const std::string_view pair = AsciiLetterPair(c.W);
  return std::string(1, number(v) != 0.0 ? pair[1] : pair[0]);
}

std::optional<std::string> formatTempUnit(const TAsciiCommand&, const TAsciiValue& v) {
  return std::string(std::llround(number(v)) == 33 ? "F" : "C");
}

std::optional<std::string> formatCharMap(const TAsciiCommand& c, const TAsciiValue& v) {
  const long long ordinal = std::llround(number(v));
  if (ordinal < 0 || static_cast<size_t>(ordinal) >= c.Chars.size()) return std::nullopt;
  return std::string(1, c.Chars[static_cast<size_t>(ordinal)]);
}

std::optional<std::string> formatHexWords(const TAsciiCommand&, const TAsciiValue& v) {
  const auto* words = std::get_if<std::vector<double>>(&v);
  if (!words) return std::nullopt;
  std::string s;
  for (const double w : *words) {
    if (!(w >= 0 && w <= 0xFFFF)) return std::nullopt;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(std::lround(w)));
    if (!s.empty()) s += ' ';
    s += buf;
  }
  return s;
}

std::optional<std::string> formatBaudRate(const TAsciiCommand& c, const TAsciiValue& v) {
  const long long rate = std::llround(number(v));
  if (rate <= 0) return std::nullopt;
  return AsciiFormatInteger(rate, c.W);
}

// ---- answer halves (simulated instruments)

std::optional<std::string> answerFormat(const TAsciiCommand& c, const TAsciiRecord& r,
                                        const TAsciiAnswerContext& ctx) {
  return c.Conv->Format(c, AsciiEntryValue(r, c, ctx.Head));
}

std::optional<std::string> answerTemperature(const TAsciiCommand& c, const TAsciiRecord& r,
                                             const TAsciiAnswerContext& ctx) {
  double v = r.Number(c.Field, c.PerHead ? ctx.Head : 0);
  if (ctx.Fahrenheit) v = ConvertedTemperature(v, true);
  const int width = c.W + ctx.TemperatureExtra;
  if (auto text = AsciiFormatReal(v, width, c.D)) return text;
  // A reading its field cannot hold is shown as the instrument shows it.
  std::string mark = std::isnan(v) ? "---" : v > 0 ? ">>>" : "<<<";
  if (mark.size() < static_cast<size_t>(width)) mark.resize(static_cast<size_t>(width), ' ');
  return mark;
}

std::optional<std::string> answerText(const TAsciiCommand& c, const TAsciiRecord& r,
                                      const TAsciiAnswerContext& ctx) {
  // A text from a setup file may hold control characters; a CR or LF would
  // end the answer early.
  std::string text = r.Text(c.Field, c.PerHead ? ctx.Head : 0);
  for (char& ch : text)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = '?';
  return text;
}

std::optional<std::string> answerErrorBits(const TAsciiCommand& c, const TAsciiRecord& r,
                                           const TAsciiAnswerContext&) {
  const int digits = std::clamp(c.W - 1, 1, 8);
  const double bits = r.Number(c.Field);
  if (!(bits >= 0 && bits < std::ldexp(1.0, 4 * digits))) return std::nullopt;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, static_cast<unsigned>(bits));
  return " " + std::string(buf);
}

}  // namespace

const TAsciiConverter TAsciiConv::Real{parseReal, formatReal, answerFormat};
const TAsciiConverter TAsciiConv::PointReal{parsePointReal, formatReal, answerFormat};
const TAsciiConverter TAsciiConv::Temperature{parseTemperature, nullptr, answerTemperature};
const TAsciiConverter TAsciiConv::Integer{parseInteger, formatInteger, answerFormat};
const TAsciiConverter TAsciiConv::BusAddress{parseBusAddress, formatInteger, answerFormat};
const TAsciiConverter TAsciiConv::TextFixed{parseTextFixed, formatText, answerText};
const TAsciiConverter TAsciiConv::TextFixedRest{parseTextFixedRest, nullptr, answerText};
const TAsciiConverter TAsciiConv::TextRest{parseTextRest, formatText, answerText};
const TAsciiConverter TAsciiConv::Identifier{parseIdentifier, nullptr, answerText};
const TAsciiConverter TAsciiConv::ErrorBits{parseErrorBits, nullptr, answerErrorBits};
const TAsciiConverter TAsciiConv::LetterPair{parseLetterPair, formatLetterPair, answerFormat};
const TAsciiConverter TAsciiConv::TempUnit{parseTempUnit, formatTempUnit, answerFormat};
const TAsciiConverter TAsciiConv::CharMap{parseCharMap, formatCharMap, answerFormat};
const TAsciiConverter TAsciiConv::ServiceFlag{parseServiceFlag, nullptr, nullptr};
const TAsciiConverter TAsciiConv::SensorInit{parseSensorInit, formatLetterPair, nullptr};
const TAsciiConverter TAsciiConv::HexWords{parseHexWords, formatHexWords, answerFormat};
const TAsciiConverter TAsciiConv::MemDump{parseMemDump, nullptr, nullptr};
const TAsciiConverter TAsciiConv::BaudRate{parseBaudRate, formatBaudRate, answerFormat};

int TAsciiParseContext::ElementOf(const TAsciiCommand& cmd) const { return cmd.PerHead ? Head : 0; }

// ---------------------------------------------------------------- table

TAsciiCommandTable::TAsciiCommandTable(std::vector<TAsciiCommand> entries) : entries_(std::move(entries)) {}

int TAsciiCommandTable::Match(std::string_view text) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string_view code = entries_[static_cast<size_t>(i)].Code;
    if (!code.empty() && text.starts_with(code)) return i;
  }
  return -1;
}

int TAsciiCommandTable::FindCode(std::string_view code) const {
  if (code.empty()) return -1;
  for (int i = 0; i < Count(); ++i)
    if (entries_[static_cast<size_t>(i)].Code == code) return i;
  return -1;
}

int TAsciiCommandTable::FindField(const TAsciiField& field) const {
  for (int i = 1; i < Count(); ++i)
    if (entries_[static_cast<size_t>(i)].Field.Valid() && entries_[static_cast<size_t>(i)].Field == field) return i;
  return 0;
}

std::vector<std::string> TAsciiCommandTable::Misfits(const TAsciiSectionSizes& sizes) const {
  const TAsciiRecord record(sizes);
  std::vector<std::string> names;
  for (const auto& e : entries_)
    if (e.Field.Valid() && !record.Fits(e.Field)) names.emplace_back(e.Name);
  return names;
}

// ---------------------------------------------------------------- helpers

std::optional<std::string> AsciiFormatReal(double value, int w, int d, bool zeroPad) {
  // A value wider than its field is refused before it is converted, so that
  // its digits always fit the buffer.
  if (!std::isfinite(value) || w <= 0 || !(std::fabs(value) < std::pow(10.0, w))) return std::nullopt;
  char buf[64];
  const auto r =
      std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, std::clamp(d, 0, w));
  if (r.ec != std::errc()) return std::nullopt;
  std::string digits(buf, r.ptr);
  // No "-0.0": a value that rounds to zero has no sign.
  const bool negative = value < 0 && digits.find_first_not_of("0.") != std::string::npos;
  const size_t width = static_cast<size_t>(w);
  const size_t sign = negative ? 1 : 0;
  // Decimals may run past the field, as the instrument prints them; the
  // sign, the integer part and the point must be inside it, so that the
  // field alone still reads as the value's integer part.
  const size_t point = digits.find('.');
  if (sign + (point == std::string::npos ? digits.size() : point + 1) > width) return std::nullopt;
  if (zeroPad) {
    if (digits.size() + sign < width) digits.insert(0, width - sign - digits.size(), '0');
    return negative ? "-" + digits : digits;
  }
  if (negative) digits.insert(0, 1, '-');
  if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
  return digits;
}

std::optional<std::string> AsciiFormatInteger(int64_t value, int w) {
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  const size_t width = w > 0 ? static_cast<size_t>(w) : 0;
  const size_t sign = value < 0 ? 1 : 0;
  if (digits.size() + sign > width) return std::nullopt;
  digits.insert(0, width - sign - digits.size(), '0');
  return value < 0 ? "-" + digits : digits;
}

bool AsciiParseNumber(std::string_view text, double& value) {
  text = trimBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.find_first_not_of("0123456789.-eE") != std::string_view::npos) return false;
  double v;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool AsciiParseInteger(std::string_view text, int64_t& value) {
  text = trimBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int64_t v;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
  value = v;
  return true;
}

bool AsciiParseHex(std::string_view text, uint64_t& value) {
  text = trimBlanks(text);
  uint64_t v;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v, 16);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
  value = v;
  return true;
}

void AsciiTake(std::string& text, size_t n) { text.erase(0, std::min(n, text.size())); }

std::string_view AsciiLetterPair(int w) {
  static constexpr std::string_view pairs[] = {"01", "CF", "UL", "PB", "04", "IE"};
  return w >= 0 && w < 6 ? pairs[w] : pairs[0];
}

TAsciiValue AsciiFieldValue(const TAsciiRecord& record, const TAsciiField& field, int element) {
  if (field.Type == TAsciiType::Str) return record.Text(field, element);
  if (field.Count > 1) return record.Numbers(field);
  return record.Number(field, element);
}

TAsciiValue AsciiEntryValue(const TAsciiRecord& record, const TAsciiCommand& cmd, int head) {
  if (!cmd.PerHead) return AsciiFieldValue(record, cmd.Field);
  if (cmd.Field.Type == TAsciiType::Str) return record.Text(cmd.Field, head);
  return record.Number(cmd.Field, head);
}
