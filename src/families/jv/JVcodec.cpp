#include "families/jv/JVcodec.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "bus/NexComSocket.h"
#include "recording/FormatProfile.h"
#include "serial/NexComport.h"

// ---------------------------------------------------------------- numbers

float JVGetFloat(const uint8_t* p) {
  const uint32_t v = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  return std::bit_cast<float>(v);
}

void JVPutFloat(std::string& out, float value) {
  const uint32_t v = std::bit_cast<uint32_t>(value);
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

uint32_t JVGetU24(const uint8_t* p) { return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]; }

void JVPutU24(std::string& out, uint32_t value) {
  for (int shift = 16; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

namespace {

// The year of year byte 0 when a date is written.
constexpr int FirstYear = 1900;

}  // namespace

double JVGetDate(const uint8_t* p) {
  const int y = p[2] % 100;
  double date = 0;
  return EncodeDate(y <= 80 ? 2000 + y : 1900 + y, p[1], p[0], date) ? date : 0.0;
}

void JVPutDate(std::string& out, double date, const TJVDateBytes& received) {
  TJVDateBytes b{};
  if (JVGetDate(received.data()) == std::floor(date)) {
    b = received;
  } else if (date != 0 && JVDateSendable(date)) {
    const TDateTimeParts d = DecodeDateTime(date);
    b = {static_cast<uint8_t>(d.Day), static_cast<uint8_t>(d.Month), static_cast<uint8_t>(d.Year - FirstYear)};
  }
  out.append(reinterpret_cast<const char*>(b.data()), b.size());
}

bool JVSameDate(double a, double b) {
  const TDateTimeParts x = DecodeDateTime(a), y = DecodeDateTime(b);
  return x.Day == y.Day && x.Month == y.Month && x.Year % 100 == y.Year % 100;
}

bool JVDateFits(double date) { return IsValidDateTime(date); }

bool JVDateSendable(double date) {
  if (date == 0) return true;
  const int year = DecodeDateTime(date).Year;
  return JVDateFits(date) && year >= FirstYear && year <= FirstYear + 255;
}

// ---------------------------------------------------------------- packed ASCII

std::string JVPackAscii(std::string_view text, size_t n) {
  std::string chars(text);
  if (chars.size() < n * 4 / 3 + 4) chars.resize(n * 4 / 3 + 4, ' ');
  std::string out;
  for (size_t i = 0; out.size() < n; i += 4) {
    uint8_t c[4];
    for (int k = 0; k < 4; ++k)
      c[k] = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(chars[i + k])) % 64);
    const uint8_t b[3] = {static_cast<uint8_t>(c[0] * 4 + c[1] / 16), static_cast<uint8_t>((c[1] % 16) * 16 + c[2] / 4),
                          static_cast<uint8_t>((c[2] % 4) * 64 + c[3])};
    for (int k = 0; k < 3 && out.size() < n; ++k) out += static_cast<char>(b[k]);
  }
  return out;
}

std::string JVUnpackAscii(const uint8_t* p, size_t n) {
  std::string out;
  for (size_t i = 0; i + 3 <= n; i += 3) {
    const uint32_t v = (uint32_t{p[i]} << 16) | (uint32_t{p[i + 1]} << 8) | p[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) {
      const uint8_t code = (v >> shift) & 0x3F;
      out += static_cast<char>(code < 32 ? code + 64 : code);
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string JVPackedForm(std::string_view text, size_t n) {
  const std::string packed = JVPackAscii(text, n);
  return JVUnpackAscii(reinterpret_cast<const uint8_t*>(packed.data()), n);
}

// ---------------------------------------------------------------- units

namespace {

constexpr std::pair<int, const char*> UnitEntries[] = {
    {1, "InH2O"},      {2, "InHg"},      {3, "FtH2O"},     {4, "mmH2O"},    {5, "mmHg"},       {6, "psi"},
    {7, "bar"},        {8, "mbar"},      {9, "g/cm2"},     {10, "kg/cm2"},  {11, "Pa"},        {12, "kPa"},
    {13, "torr"},      {14, "ATM"},      {15, "Ft3/min"},  {16, "gal/min"}, {17, "l/min"},     {18, "Igalmin"},
    {19, "m3/h"},      {20, "Ft/s"},     {21, "m/s"},      {22, "gal/s"},   {23, "Mgal/d"},    {24, "l/s"},
    {25, "Ml/d"},      {26, "Ft3/s"},    {27, "Ft3/d"},    {28, "m3/s"},    {29, "m3/d"},      {30, "Igal/h"},
    {31, "Igal/d"},    {32, "\xC2\xB0" "C"}, {33, "\xC2\xB0" "F"}, {34, "\xC2\xB0" "R"}, {35, "K"}, {36, "mV"},
    {37, "Ohm"},       {38, "Hz"},       {39, "mA"},       {40, "gal"},     {41, "l"},         {42, "ImpGal"},
    {43, "m3"},        {44, "Ft"},       {45, "m"},        {46, "barrels"}, {47, "inches"},    {48, "cm"},
    {49, "mm"},        {50, "min"},      {51, "s"},        {52, "h"},       {53, "d"},         {54, "cstokes"},
    {55, "cpoise"},    {56, "uS"},       {57, "%"},        {58, "V"},       {59, "pH"},        {60, "g"},
    {61, "kg"},        {62, "t"},        {63, "lb"},       {64, "ShTon"},   {65, "LTon"},      {70, "g/s"},
    {71, "g/min"},     {72, "g/h"},      {73, "kg/s"},     {74, "kg/min"},  {75, "kg/h"},      {76, "kg/d"},
    {77, "t/min"},     {78, "t/h"},      {79, "t/d"},      {80, "lb/s"},    {81, "lb/min"},    {82, "lb/h"},
    {83, "lb/d"},      {84, "ST/min"},   {85, "ST/h"},     {86, "ST/d"},    {87, "LT/h"},      {88, "LT/d"},
    {90, "SGU"},       {91, "g/m3"},     {92, "kg/m3"},    {93, "lb/gal"},  {94, "lb/Ft3"},    {95, "g/ml"},
    {96, "kg/l"},      {97, "g/l"},      {98, "lb/In3"},   {99, "ST/Yd3"},  {100, "\xC2\xB0" "Twad"},
    {101, "\xC2\xB0" "Brix"}, {102, "\xC2\xB0" "Baumh"}, {103, "\xC2\xB0" "Bauml"}, {104, "\xC2\xB0" "API"},
    {105, "%sol/wt"},  {106, "%solvol"}, {107, "\xC2\xB0" "Ball"}, {108, "prf/vol"}, {109, "prf/mass"},
    {110, "bush"},     {111, "Yd3"},     {112, "Ft3"},     {113, "In3"},    {120, "m/h"},      {130, "Ft3/h"},
    {131, "m3/min"},   {132, "bbl/s"},   {133, "bbl/min"}, {134, "bbl/h"},  {135, "bbl/d"},    {136, "gal/h"},
    {137, "Igal/s"},   {138, "l/h"},     {150, "%StmQ"},   {151, "Ftin16"}, {152, "Ft3/lb"},   {153, "pF"},
    {160, "%plato"},   {235, "gal/d"},   {236, "hl"},      {237, "MPa"},    {238, "inH2O-4"},  {239, "mmH2O-4"},
};

}  // namespace

std::string JVUnitText(int code) {
  for (const auto& [c, text] : UnitEntries)
    if (c == code) return text;
  return "-";
}

namespace {

bool isTemperatureUnit(int code) { return code == JVUnitCelsius || code == JVUnitFahrenheit; }

}  // namespace

float JVConvertUnit(int from, int to, float x) {
  if (from == to || !isTemperatureUnit(from) || !isTemperatureUnit(to)) return x;
  return to == JVUnitCelsius ? (x - 32.0f) / 1.8f : x * 1.8f + 32.0f;
}

float JVConvertDiff(int from, int to, float x) {
  if (from == to || !isTemperatureUnit(from) || !isTemperatureUnit(to)) return x;
  return to == JVUnitCelsius ? x / 1.8f : x * 1.8f;
}

// ---------------------------------------------------------------- frames

int64_t JVLongAddressValue(const TJVLongAddress& a) {
  int64_t v = 0;
  for (uint8_t b : a) v = (v << 8) | b;
  return v;
}

TJVLongAddress JVLongAddressOf(int64_t value) {
  TJVLongAddress a{};
  for (int i = 4; i >= 0; --i, value >>= 8) a[static_cast<size_t>(i)] = static_cast<uint8_t>(value & 0xFF);
  return a;
}

int64_t JVReceivedLongAddress(const uint8_t* p) {
  TJVLongAddress a;
  std::copy_n(p, a.size(), a.begin());
  a[0] &= 0x3F;
  return JVLongAddressValue(a);
}

uint8_t JVCheckByte(std::string_view bytes) {
  uint8_t x = 0;
  for (char c : bytes) x ^= static_cast<uint8_t>(c);
  return x;
}

std::string JVBuildRequest(const TJVAddress& to, uint8_t cmd, const std::string& data, std::string_view tag) {
  std::string frame;
  if (to.Long) {
    frame += '\x82';
    for (uint8_t b : *to.Long) frame += static_cast<char>(b);
    frame += static_cast<char>(cmd);
    frame += static_cast<char>(data.size());
    frame += data;
  } else if (cmd == JVCmdReadUniqueIDwithTag) {
    frame.assign("\x82\x00\x00\x00\x00\x00\x0B\x06", 8);
    frame += JVPackAscii(tag, 6);
  } else {
    frame += '\x02';
    frame += static_cast<char>(to.PollAddr);
    frame += static_cast<char>(cmd);
    frame += static_cast<char>(data.size());
    frame += data;
  }
  return std::string("\xFF\xFF\xFF", 3) + frame + static_cast<char>(JVCheckByte(frame)) + '\xFF';
}

std::string JVAnswerPrefix(const TJVAddress& to, uint8_t cmd) {
  std::string p("\xFF\xFF", 2);
  if (to.Long) {
    p += '\x86';
    for (uint8_t b : *to.Long) p += static_cast<char>(b);
    p += static_cast<char>(cmd);
  } else if (cmd == JVCmdReadUniqueIDwithTag) {
    p += '\x86';
  } else {
    p += '\x06';
    p += static_cast<char>(to.PollAddr);
    p += static_cast<char>(cmd);
  }
  return p;
}

std::string JVHexText(std::string_view bytes) {
  std::string out;
  char buf[4];
  for (char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", static_cast<uint8_t>(c));
    out += buf;
  }
  return out;
}

// ---------------------------------------------------------------- the frame check

std::string JVFrameStateName(int state) {
  switch (state) {
    case fsFrameError: return "fsFrameError";
    case fsDelimError: return "fsDelimError";
    case fsFrameEnd: return "fsFrameEnd";
    case fsStart: return "fsStart";
    case fsPreamble: return "fsPreamble";
    case fsDelim: return "fsDelim";
    case fsAddr: return "fsAddr";
    case fsCmd: return "fsCmd";
    case fsByteCount: return "fsByteCount";
    case fsCRC: return "fsCRC";
  }
  return std::to_string(state);
}

namespace {

bool isShortDelimiter(uint8_t b) { return b == 0x02 || b == 0x06; }
bool isLongDelimiter(uint8_t b) { return b == 0x81 || b == 0x82 || b == 0x86; }

void logLine(TNexComSocket* line, const std::string& text) {
  if (line && line->LogEnabled()) line->WriteLog("JV: " + text);
}

void logDecodeState(TNexComSocket* line, const TFrameMsg& f, bool result) {
  if (!line || line->LogLevel() < 10) return;
  logLine(line, "DecPos:" + std::to_string(f.DecPos) + " Bytes:" + std::to_string(f.Count) +
                    " DecState:" + JVFrameStateName(f.DecState) + " PreambPos:" + std::to_string(f.PreambPos) +
                    " DelimPos:" + std::to_string(f.DelimPos));
  logLine(line, "AddrPos:" + std::to_string(f.AddrStartPos) + " CmdPos:" + std::to_string(f.CmdPos) +
                    " DataPos:" + std::to_string(f.DataPos) + " DataBytes:" + std::to_string(f.DataBytes) +
                    " FrameEnd:" + std::to_string(f.FrameEnd) + " Result:" + (result ? "1" : "0"));
  logLine(line, "Frame:" + JVHexText(f.Data()));
}

// The checks at the frame end; false when the frame is refused.
bool checkFrameEnd(TFrameMsg& f, TNexComSocket* line) {
  if (f.CommErrors != 0) {
    // Errors in the preamble are forgiven.
    uint32_t errors = 0;
    for (int p = f.DelimPos; p <= f.DecPos; ++p) errors |= f.ErrorBytes[p - 1];
    f.CommErrors = errors;
    if (errors != 0) {
      f.Result = 2;
      logLine(line, "CommErrors:" + JVErrorText(errors));
      return false;
    }
  }
  uint8_t residue = 0;
  for (int p = f.DelimPos; p <= f.DecPos; ++p) residue ^= f.Text[p];
  if (residue != 0) {
    f.CommErrors = JVChecksumError;
    f.Result = 2;
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", residue);
    logLine(line, std::string("Checksum Error, wrong bits:") + hex);
    return false;
  }
  return true;
}

}  // namespace

bool JVCheckFrameComplete(TFrameMsg& f, TNexComSocket* line) {
  // A decided frame stays decided, whatever arrives after it.
  if (f.DecState == fsDelimError) return true;
  if (f.DecState == fsFrameError) return false;
  const int limit = std::min(f.Count, FrameMsgSize);
  while (f.DecPos < limit) {
    ++f.DecPos;
    const uint8_t b = f.Text[f.DecPos];
    switch (f.DecState) {
      case fsStart:
        f.FrameEnd = 64;
        if (b == 0xFF) {
          f.PreambPos = f.DecPos;
          f.DecState = fsPreamble;
        }
        break;
      case fsPreamble:
        if (b == 0xFF) break;
        if (f.DecPos - f.PreambPos < 2) {
          f.DecState = fsStart;
        } else {
          f.DecState = fsDelim;
          --f.DecPos;  // the delimiter is read again
        }
        break;
      case fsDelim:
        f.DelimPos = f.DecPos;
        f.AddrStartPos = f.DecPos + 1;
        if (isShortDelimiter(b)) {
          f.CmdPos = f.DelimPos + 2;
        } else if (isLongDelimiter(b)) {
          f.CmdPos = f.DelimPos + 6;
        } else {
          f.CommErrors = JVDelimiterError;
          f.Result = 2;
          f.DecState = fsDelimError;
          logLine(line, "CheckFrameComplete: Delimiter Error");
          return true;
        }
        f.DataPos = f.CmdPos + 2;
        f.DecState = fsByteCount;
        break;
      case fsByteCount:
        if (f.DecPos == f.CmdPos + 1) {
          f.DataBytes = b;
          f.FrameEnd = f.DataPos + f.DataBytes;
          f.DecState = fsCRC;
        }
        break;
      case fsCRC:
        if (f.DecPos >= f.FrameEnd) {
          if (!checkFrameEnd(f, line)) {
            f.DecState = fsFrameError;
            logDecodeState(line, f, false);
            return false;
          }
          f.DecState = fsFrameEnd;
        }
        break;
      default:  // fsFrameEnd: later bytes are skipped
        break;
    }
  }
  const bool complete = f.DecState == fsFrameEnd;
  logDecodeState(line, f, complete);
  return complete;
}

void JVMaskAnswerAddresses(TFrameMsg& f) {
  uint8_t* t = f.Text;
  const int n = std::min(f.Count, FrameMsgSize);
  int p = 1;
  while (p < n) {
    if (t[p] != 0xFF || t[p + 1] != 0xFF) {
      ++p;
      continue;
    }
    int d = p + 2;  // the delimiter, after at least two preamble bytes
    while (d <= n && t[d] == 0xFF) ++d;
    if (d > n) break;
    const uint8_t delim = t[d];
    const int addrLen = isShortDelimiter(delim) ? 1 : isLongDelimiter(delim) ? 5 : 0;
    const int countPos = d + addrLen + 2;
    if (addrLen == 0 || countPos > n || countPos + t[countPos] + 1 > n) {
      p = d;
      continue;
    }
    const int checkPos = countPos + t[countPos] + 1;
    uint8_t residue = 0;
    for (int i = d; i <= checkPos; ++i) residue ^= t[i];
    if (residue != 0) {
      p = d;
      continue;
    }
    if (delim == 0x06 || delim == 0x86) {
      const uint8_t address = t[d + 1];
      t[d + 1] = address & 0x3F;
      t[checkPos] ^= address ^ t[d + 1];
    }
    p = checkPos + 1;
  }
}

void JVRestartFrameCheck(TFrameMsg& f, int pos) {
  f.DecPos = std::clamp(pos, 1, f.Count + 1) - 1;
  f.DecState = fsStart;
  f.PreambPos = f.DelimPos = f.AddrStartPos = f.CmdPos = f.DataPos = f.DataBytes = f.FrameEnd = 0;
  // The line errors from there on; those of the frames before do not count.
  f.CommErrors = 0;
  for (int p = f.DecPos; p < std::min(f.Count, FrameMsgSize); ++p) f.CommErrors |= f.ErrorBytes[p];
}

int64_t JVFrameAddress(const TFrameMsg& frame) {
  TFrameMsg f;
  f.Count = frame.Count;
  std::memcpy(f.Text, frame.Text, sizeof f.Text);
  std::memset(f.ErrorBytes, 0, sizeof f.ErrorBytes);
  JVCheckFrameComplete(f, nullptr);
  if (f.DelimPos == 0 || f.DecState == fsDelimError) return -2;
  const uint8_t delim = f.Text[f.DelimPos];
  if (isShortDelimiter(delim)) return f.AddrStartPos <= f.Count ? f.Text[f.AddrStartPos] & 0x3F : -2;
  if (f.AddrStartPos + 4 > f.Count) return -2;
  return JVReceivedLongAddress(f.Text + f.AddrStartPos);
}

// ---------------------------------------------------------------- texts

namespace {

constexpr const char* CommErrorBits[7] = {"not defined (b0)", "Buffer Overflow", "not defined (b2)",
                                          "Long.Parity Error", "Framing Error", "Overrun Error",
                                          "Vert.Parity Error"};
constexpr const char* ResponseCodes[17] = {
    "No Errors",          "Undefined (1)",        "Invalid Selection",     "Parameter too Large",
    "Parameter too Small", "Too Few Data Bytes",  "Transm.Spec.Cmd.Error", "In Write Protect Mode",
    "Nearest Possible Value", "Lower Value too High", "Lower Value too Low", "Upper Value too High",
    "Upper Value too Low", "U+L Val.out of Limits", "Span too Small",       "Undefined (15)",
    "Access Restricted"};
constexpr std::pair<int, const char*> WarningCodes[16] = {
    {2, "Invalid Selection"},
    {3, "Passed Parameter too large"},
    {4, "Passed Parameter too small"},
    {5, "Too few data bytes passed"},
    {7, "Device is write protected"},
    {8, "Parameter set to nearest possible Value"},
    {9, "Lower range value too high"},
    {10, "Lower range value too low"},
    {11, "Upper range value too high"},
    {12, "Upper range value too low"},
    {13, "Upper and Lower range values out of limits"},
    {14, "Span too small"},
    {16, "Access restricted"},
    {28, "Invalid range unit code"},
    {32, "Device busy"},
    {64, "Command not implemented"}};
constexpr const char* StatusBits[8] = {"PV out of Limits", "non-PV out of Limits", "PV saturated",
                                       "PV Output fixed",  "More Status available", "Cold Start",
                                       "Configuration Changed", "MALFUNCTION"};
constexpr std::pair<uint32_t, const char*> FrameErrors[] = {{JVAddressFieldError, "Address Field Error"},
                                                            {JVChecksumError, "Frame Checksumm Error"},
                                                            {JVPreambleError, "Preamble Error"},
                                                            {JVDelimiterError, "Invalid Delimiter"},
                                                            {JVFrameLengthError, "Frame Length Error"},
                                                            {JVCommandError, "Wrong Command"}};

}  // namespace

std::string JVErrorText(uint32_t errorBits) {
  std::string text = ComErrorText(errorBits & 0xFFFF);
  for (const auto& [bit, name] : FrameErrors)
    if (errorBits & bit) text += std::string(name) + ",";
  if (!text.empty() && text.back() == ',') text.pop_back();
  return text;
}

std::string JVResponseCodeText(uint8_t code) {
  if (code & 0x80) {
    std::string text = "Device Error Code:";
    bool first = true;
    for (int bit = 0; bit < 7; ++bit) {
      if (!(code & (1u << bit))) continue;
      text += first ? " " : ",";
      text += CommErrorBits[bit];
      first = false;
    }
    return text;
  }
  if (code <= 16) return ResponseCodes[code];
  for (const auto& [c, text] : WarningCodes)
    if (c == code) return std::string("Device Warning Code: ") + text;
  return "Device Warning Code:???";
}

std::string JVDeviceStatusText(uint8_t status) {
  std::string text = "Device Status Code:";
  if (status == 0) return text + "OK!";
  bool first = true;
  for (int bit = 7; bit >= 0; --bit) {
    if (!(status & (1u << bit))) continue;
    text += first ? " " : ",";
    text += StatusBits[bit];
    first = false;
  }
  return text;
}

bool JVIsErrorResponse(uint8_t code) {
  if (code == 0 || code == 64 || (code & 0x80)) return false;
  const bool warning =
      code == 8 || code == 14 || (code >= 24 && code <= 27) || code == 30 || code == 31 || (code >= 96 && code <= 111);
  return !warning;
}

bool JVIsPassingResponse(uint8_t code) { return code == 32 || code == 33 || code == 34 || code == 36; }
