#include "families/jv/JVsimulation.h"

#include <algorithm>
#include <cmath>

#include "families/jv/JVcommands.h"
#include "recording/FormatProfile.h"

namespace {

std::mutex seedMutex;
std::optional<uint32_t> defaultSeed;

constexpr uint8_t ManufacturerCode = 0x2A;
constexpr uint32_t DeviceIDBase = 920000;
// Device revision, software revision, hardware revision.
constexpr uint8_t RevisionRows[4][3] = {{3, 4, 2}, {4, 5, 2}, {4, 6, 2}, {5, 7, 3}};
// The six sensor heads (low and high limit, °C) and the tags.
constexpr float HeadLimits[6][2] = {{0, 1000}, {-40, 600}, {100, 1400}, {250, 1600}, {500, 2500}, {-20, 300}};
constexpr const char* TagNames[6] = {"OVEN", "HEATER", "CONTROL", "POSTPROC", "VALVE", "PROCESS"};

constexpr uint8_t StatusPVOutOfLimits = 0x01;
constexpr uint8_t StatusNonPVOutOfLimits = 0x02;
constexpr uint8_t StatusPVSaturated = 0x04;
constexpr uint8_t StatusOutputFixed = 0x08;
constexpr uint8_t StatusConfigChanged = 0x40;

constexpr uint8_t RcWriteProtected = 7;
constexpr uint8_t RcNotImplemented = 64;

std::string u8(uint8_t b) { return std::string(1, static_cast<char>(b)); }

std::string f32(float v) {
  std::string s;
  JVPutFloat(s, v);
  return s;
}

std::string u24(uint32_t v) {
  std::string s;
  JVPutU24(s, v);
  return s;
}

std::string date(double d, const TJVDateBytes& received = {}) {
  std::string s;
  JVPutDate(s, d, received);
  return s;
}

const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Manufacturer code (master and burst bits clear), device type, device ID.
TJVLongAddress longAddressOf(const TJVIdentity& id) {
  return {static_cast<uint8_t>(id.ManufacturerID & 0x3F), id.DeviceType, static_cast<uint8_t>(id.DeviceID >> 16),
          static_cast<uint8_t>(id.DeviceID >> 8), static_cast<uint8_t>(id.DeviceID)};
}

}  // namespace

void TJVSimulation::SetDefaultSeed(std::optional<uint32_t> seed) {
  std::lock_guard<std::mutex> lock(seedMutex);
  defaultSeed = seed;
}

TJVSimulation::TJVSimulation(int deviceIndex) { Init(deviceIndex); }

float TJVSimulation::uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random_); }

void TJVSimulation::Init(int deviceIndex) {
  std::lock_guard<std::mutex> lock(mutex_);
  {
    std::lock_guard<std::mutex> seedLock(seedMutex);
    random_.seed(defaultSeed ? *defaultSeed + static_cast<uint32_t>(deviceIndex) : std::random_device()());
  }
  index_ = deviceIndex;
  const int tagIndex = deviceIndex < 2 ? 1 : deviceIndex % 6;
  const uint8_t* rev = RevisionRows[3];
  if (deviceIndex > 1) rev = RevisionRows[std::uniform_int_distribution<int>(0, 3)(random_)];
  const float low = HeadLimits[tagIndex][0], high = HeadLimits[tagIndex][1];

  r_ = TJVRecords{};
  TJVIdentity& id = r_.Identity;
  id.ManufacturerID = ManufacturerCode;
  id.DeviceType = static_cast<uint8_t>(tagIndex + 32);
  id.MinPreambles = 5;
  id.UniversalRev = 5;
  id.DevRev = rev[0];
  id.SoftwareRev = rev[1];
  id.HardwareRev = rev[2];
  id.DeviceID = DeviceIDBase + static_cast<uint32_t>(deviceIndex);
  id.SerialNo = 310000 + static_cast<uint32_t>(deviceIndex);
  id.PVupperLimit = high;
  id.PVlowerLimit = low;
  id.PVminSpan = 20;
  id.FinalAssNumber = 410000 + static_cast<uint32_t>(deviceIndex);
  id.UnitTAG = "JVSIM" + std::to_string(deviceIndex + 1);
  id.UnitDescriptor = "JVIR-TX " + std::to_string(static_cast<int>(high));
  EncodeDate(2000, 1, 1, id.UnitDate);
  id.SpecialChar = 'S';
  id.SpecialNumber = static_cast<uint16_t>(deviceIndex + 1);

  TJVSetup& s = r_.Setup;
  s.PollAddr = static_cast<uint8_t>(deviceIndex & 0x0F);
  s.DevTag = std::string(TagNames[deviceIndex % 6]) + std::to_string(deviceIndex / 6 + 1);
  s.DevMessage = "THIS FIELD IS FOR YOUR MESSAGES!";
  s.DevDescriptor = "NEXT CALIBRATION";
  EncodeDate(2000, 1, 1, s.DevDate);
  s.UnitCode = JVUnitCelsius;
  s.PVupperRange = high;
  s.PVlowerRange = low;
  s.PVdampingValue = 0.1f;
  s.Emissivity = 0.95f;
  s.Transmissivity = 1.0f;
  s.HoldTime = 1.0f;
  s.AlarmUpperLimit = low + 0.8f * (high - low);
  s.AlarmLowerLimit = low + 0.2f * (high - low);
  s.HoldTriggerTemp = (low + high) / 2;
  s.HoldHysterese = 10;

  status_ = 0;
  responsePreambles_ = 0;
  fixedCurrent_ = 0;
  temp_ = smoothed_ = uniform(low, high);
  tempStep_ = 0;
  intern_ = uniform(20, 39);
  drift_ = 0;
  steps_ = 0;
  r_.Dynamic.TempTarget = temp_;
  r_.Dynamic.TempIntern = intern_;
  r_.Dynamic.Current = 4;
}

TJVRecords TJVSimulation::Records() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return r_;
}

void TJVSimulation::SetRecords(const TJVRecords& records) {
  if (!JVDateFits(records.Identity.UnitDate) || !JVDateFits(records.Setup.DevDate))
    throw EJVEncodeError(JVDateRefused);
  std::lock_guard<std::mutex> lock(mutex_);
  r_ = records;
  // The walk goes on from the recorded temperatures.
  temp_ = smoothed_ = toCelsius(r_.Dynamic.TempTarget);
  intern_ = toCelsius(r_.Dynamic.TempIntern);
}

void TJVSimulation::SetSetup(const TJVSetup& setup) {
  if (!JVDateFits(setup.DevDate)) throw EJVEncodeError(JVDateRefused);
  std::lock_guard<std::mutex> lock(mutex_);
  r_.Setup = setup;
}

uint8_t TJVSimulation::PollAddr() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return r_.Setup.PollAddr;
}

void TJVSimulation::SetPollAddr(uint8_t address) {
  std::lock_guard<std::mutex> lock(mutex_);
  r_.Setup.PollAddr = address;
}

TJVLongAddress TJVSimulation::LongAddress() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return longAddressOf(r_.Identity);
}

void TJVSimulation::SetRevisions(uint8_t devRev, uint8_t softwareRev, uint8_t hardwareRev) {
  std::lock_guard<std::mutex> lock(mutex_);
  r_.Identity.DevRev = devRev;
  r_.Identity.SoftwareRev = softwareRev;
  r_.Identity.HardwareRev = hardwareRev;
}

void TJVSimulation::SetResponsePreambles(uint8_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  responsePreambles_ = count;
}

void TJVSimulation::SetWriteProtect(uint8_t code) {
  std::lock_guard<std::mutex> lock(mutex_);
  r_.Control.WriteProtect = code;
}

int TJVSimulation::Steps() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return steps_;
}

float TJVSimulation::fromCelsius(float c) const { return JVConvertUnit(JVUnitCelsius, r_.Setup.UnitCode, c); }
float TJVSimulation::toCelsius(float x) const { return JVConvertUnit(r_.Setup.UnitCode, JVUnitCelsius, x); }

// ---------------------------------------------------------------- answering

std::optional<std::string> TJVSimulation::Answer(const std::string& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  const uint8_t* q = bytes(request);
  const size_t n = request.size();
  // The preamble as the master's frame check finds it: stray bytes are
  // skipped, and it has at least two bytes.
  size_t start = 0, i = 0;
  for (;;) {
    while (start < n && q[start] != 0xFF) ++start;
    for (i = start; i < n && q[i] == 0xFF;) ++i;
    if (i >= n) return std::nullopt;
    if (i - start >= 2) break;
    start = i + 1;
  }
  const size_t preambles = i - start;
  const uint8_t delim = q[i];
  const size_t addrLen = delim == 0x02 ? 1 : delim == 0x82 ? 5 : 0;
  if (addrLen == 0 || i + addrLen + 3 > n) return std::nullopt;
  const size_t cmdPos = i + 1 + addrLen;
  const uint8_t cmd = q[cmdPos];
  const size_t count = q[cmdPos + 1];
  const size_t dataPos = cmdPos + 2;
  if (dataPos + count + 1 > n) return std::nullopt;
  if (JVCheckByte(request.substr(i, dataPos + count + 1 - i)) != 0) return std::nullopt;  // a damaged frame
  const std::string data = request.substr(dataPos, count);

  std::string address = request.substr(i + 1, addrLen);
  if (delim == 0x02) {
    if ((q[i + 1] & 0x0F) != r_.Setup.PollAddr) return std::nullopt;
  } else {
    const uint32_t id = JVGetU24(q + i + 3);
    const bool byTag = id == 0 && cmd == JVCmdReadUniqueIDwithTag && data.size() >= 6 &&
                       JVUnpackAscii(bytes(data), 6) == JVPackedForm(r_.Setup.DevTag, 6);
    if (id != r_.Identity.DeviceID && !byTag) return std::nullopt;
    if (byTag) {
      // The search by tag is answered with the instrument's own address.
      const TJVLongAddress own = longAddressOf(r_.Identity);
      address.assign(own.begin(), own.end());
    }
  }

  uint8_t code = 0;
  std::string payload;
  if (isWrite(cmd) && r_.Control.WriteProtect != 0) {
    code = RcWriteProtected;
  } else if ((cmd >= 144 && cmd <= 149 && r_.Identity.DevRev < 4) || (cmd == 17 && r_.Identity.SoftwareRev < 7)) {
    code = RcNotImplemented;
  } else {
    payload = respond(cmd, data, code);
    if (isWrite(cmd)) status_ |= StatusConfigChanged;
  }

  std::string frame(1, static_cast<char>(delim == 0x02 ? 0x06 : 0x86));
  frame += address;
  frame += static_cast<char>(cmd);
  frame += static_cast<char>(payload.size() + 2);
  frame += static_cast<char>(code);
  frame += static_cast<char>(status_);
  frame += payload;
  const size_t pre = responsePreambles_ ? responsePreambles_ : preambles;
  return std::string(pre, '\xFF') + frame + static_cast<char>(JVCheckByte(frame));
}

bool TJVSimulation::isWrite(uint8_t cmd) const {
  switch (cmd) {
    case 6: case 17: case 18: case 19: case 34: case 35: case 44: case 45: case 46: case 108: case 109:
    case 129: case 131: case 133: case 135: case 138: case 140: case 141: case 145:
      return true;
    default:
      return false;
  }
}

std::string TJVSimulation::respond(uint8_t cmd, const std::string& data, uint8_t& code) {
  TJVIdentity& id = r_.Identity;
  TJVSetup& s = r_.Setup;
  TJVDynamic& dy = r_.Dynamic;
  TJVControl& c = r_.Control;
  const uint8_t* d = bytes(data);
  auto has = [&](size_t k) { return data.size() >= k; };
  // A temperature in unit u, in the instrument's unit.
  auto in = [&](uint8_t u, float x) { return JVConvertUnit(u, s.UnitCode, x); };
  const std::string unit = u8(s.UnitCode);
  code = 0;
  switch (cmd) {
    case 0:
    case 11:
      return u8(254) + u8(id.ManufacturerID) + u8(id.DeviceType) + u8(id.MinPreambles) + u8(id.UniversalRev) +
             u8(id.DevRev) + u8(id.SoftwareRev) + u8(id.HardwareRev) + u8(id.Flags) + u24(id.DeviceID);
    case 1: return unit + f32(dy.TempTarget);
    case 2: return f32(dy.Current) + f32(dy.Percent);
    case 3: return f32(dy.Current) + unit + f32(dy.TempTarget) + unit + f32(dy.TempIntern);
    case 6:
      if (has(1)) s.PollAddr = d[0] & 0x0F;
      return u8(s.PollAddr);
    case 17:
      if (has(24)) s.DevMessage = JVUnpackAscii(d, 24);
      [[fallthrough]];
    case 12: return JVPackAscii(s.DevMessage, 24);
    case 18:
      if (has(21)) {
        s.DevTag = JVUnpackAscii(d, 6);
        s.DevDescriptor = JVUnpackAscii(d + 6, 12);
        s.DevDate = JVGetDate(d + 18);
        std::copy_n(d + 18, 3, s.DevDateBytes.begin());
      }
      [[fallthrough]];
    case 13:
      return JVPackAscii(s.DevTag, 6) + JVPackAscii(s.DevDescriptor, 12) + date(s.DevDate, s.DevDateBytes);
    case 14: return u24(id.SerialNo) + unit + f32(id.PVupperLimit) + f32(id.PVlowerLimit) + f32(id.PVminSpan);
    case 15:
      return u8(id.PValarmCode) + u8(id.PVtransfCode) + unit + f32(s.PVupperRange) + f32(s.PVlowerRange) +
             f32(s.PVdampingValue) + u8(c.WriteProtect) + u8(id.PrivateLabel);
    case 19:
      if (has(3)) id.FinalAssNumber = JVGetU24(d);
      [[fallthrough]];
    case 16: return u24(id.FinalAssNumber);
    case 34:
      if (has(4)) s.PVdampingValue = JVGetFloat(d);
      return f32(s.PVdampingValue);
    case 35:
      if (has(9)) {
        s.PVupperRange = in(d[0], JVGetFloat(d + 1));
        s.PVlowerRange = in(d[0], JVGetFloat(d + 5));
      }
      return unit + f32(s.PVupperRange) + f32(s.PVlowerRange);
    case 38:
      status_ &= static_cast<uint8_t>(~StatusConfigChanged);
      return {};
    case 39:
      if (has(1)) c.EEPROMControl = d[0];
      return u8(c.EEPROMControl);
    case 40:
      if (has(4)) {
        fixedCurrent_ = JVGetFloat(d);
        if (fixedCurrent_ != 0) {
          dy.Current = fixedCurrent_;
          status_ |= StatusOutputFixed;
        } else {
          status_ &= static_cast<uint8_t>(~StatusOutputFixed);
        }
      }
      return f32(fixedCurrent_ != 0 ? fixedCurrent_ : dy.Current);
    case 41:
    case 42: return {};
    case 44:
      if (has(1) && d[0] != s.UnitCode) JVChangeUnit(r_, d[0]);
      return u8(s.UnitCode);
    case 45:
    case 46: return has(4) ? data.substr(0, 4) : f32(dy.Current);
    case 57: return JVPackAscii(id.UnitTAG, 6) + JVPackAscii(id.UnitDescriptor, 12) + date(id.UnitDate);
    case 59:
      if (has(1)) responsePreambles_ = c.ResponsePreambles = d[0];
      return u8(c.ResponsePreambles);
    case 108:
      if (has(1)) c.BurstModeCommand = d[0];
      return u8(c.BurstModeCommand);
    case 109:
      if (has(1)) c.BurstModeControl = d[0];
      return u8(c.BurstModeControl);
    case 129:
      if (has(4)) s.Emissivity = JVGetFloat(d);
      [[fallthrough]];
    case 128: return f32(s.Emissivity);
    case 131:
      if (has(4)) s.Transmissivity = JVGetFloat(d);
      [[fallthrough]];
    case 130: return f32(s.Transmissivity);
    case 133:
      if (has(5)) {
        s.HoldMode = d[0];
        s.HoldTime = JVGetFloat(d + 1);
      }
      [[fallthrough]];
    case 132: return u8(s.HoldMode) + f32(s.HoldTime);
    case 135:
      if (has(10)) {
        s.AlarmMode = d[0];
        s.AlarmUpperLimit = in(d[1], JVGetFloat(d + 2));
        s.AlarmLowerLimit = in(d[1], JVGetFloat(d + 6));
      }
      [[fallthrough]];
    case 134: return u8(s.AlarmMode) + unit + f32(s.AlarmUpperLimit) + f32(s.AlarmLowerLimit);
    case 136: return u8(dy.Alarmstatus) + u8(dy.HoldStatus);
    case 138:
      if (has(1)) s.AmbientControl = d[0];
      [[fallthrough]];
    case 137: return u8(s.AmbientControl);
    case 140:
      if (has(5)) s.AmbientValue = in(d[0], JVGetFloat(d + 1));
      [[fallthrough]];
    case 139: return unit + f32(s.AmbientValue);
    case 141:
      if (has(7) && JVUnpackAscii(d, 6) == JVPackedForm(s.DevTag, 6)) c.WriteProtect = d[6];
      return u8(c.WriteProtect);
    case 142: return u8(dy.Alarmstatus) + u8(dy.HoldStatus) + unit + f32(dy.TempTarget) + f32(dy.TempIntern);
    case 143: {
      step();
      std::string out = u8(dy.Alarmstatus) + u8(dy.HoldStatus) + unit + f32(dy.TempTarget) + f32(dy.TempIntern);
      if (id.DevRev == 1) out += std::string(2, '\0');
      return out + f32(dy.Current) + f32(dy.Percent);
    }
    case 145:
      if (has(1)) s.FailSafeMode = d[0];
      [[fallthrough]];
    case 144: return u8(s.FailSafeMode);
    case 146: return u8(id.SpecialChar) + u8(id.SpecialNumber & 0xFF) + u8(id.SpecialNumber >> 8);
    case 147: return u8(c.ErrorCode);
    case 149:
      if (has(9)) {
        s.HoldTriggerTemp = in(d[0], JVGetFloat(d + 1));
        s.HoldHysterese = JVConvertDiff(d[0], s.UnitCode, JVGetFloat(d + 5));
      }
      [[fallthrough]];
    case 148: return unit + f32(s.HoldTriggerTemp) + f32(s.HoldHysterese);
    default: return data;
  }
}

// ---------------------------------------------------------------- the measured values

void TJVSimulation::step() {
  TJVSetup& s = r_.Setup;
  TJVDynamic& dy = r_.Dynamic;
  ++steps_;
  float low = toCelsius(r_.Identity.PVlowerLimit), high = toCelsius(r_.Identity.PVupperLimit);
  if (high < low) std::swap(low, high);
  const float span = std::max(high - low, 1.0f);
  // A damped random walk, now and then a larger jump.
  tempStep_ = tempStep_ * 0.8f + uniform(-1, 1) * span * 0.002f;
  if (std::uniform_int_distribution<int>(0, 39)(random_) == 0) tempStep_ += uniform(-1, 1) * span * 0.05f;
  temp_ += tempStep_;
  if (temp_ < low || temp_ > high) {
    temp_ = std::clamp(temp_, low, high);
    tempStep_ = -tempStep_ * 0.5f;
  }
  smoothed_ += (temp_ - smoothed_) * 0.5f;
  drift_ = drift_ * 0.9f + uniform(-0.02f, 0.02f);
  intern_ = std::clamp(intern_ + drift_, 0.0f, 70.0f);

  dy.TempTarget = fromCelsius(smoothed_);
  dy.TempIntern = fromCelsius(intern_);
  const float lrv = s.PVlowerRange, urv = s.PVupperRange;
  const float rangeSpan = urv - lrv;
  const float fraction = rangeSpan > 0 ? (dy.TempTarget - lrv) / rangeSpan : 0.0f;
  dy.Percent = fraction * 100.0f;
  if (fixedCurrent_ != 0)
    dy.Current = fixedCurrent_;
  else if (s.PollAddr != 0)
    dy.Current = 4.0f;  // multidrop: the loop current stays at 4 mA
  else
    dy.Current = std::clamp(4.0f + 16.0f * fraction, 3.8f, 20.5f);
  dy.Alarmstatus = dy.TempTarget > s.AlarmUpperLimit ? 3 : dy.TempTarget < s.AlarmLowerLimit ? 2 : 0;

  uint8_t status = status_ & StatusConfigChanged;
  if (intern_ < 0 || intern_ > 60) status |= StatusNonPVOutOfLimits;
  if (dy.TempTarget < lrv || dy.TempTarget > urv) status |= StatusPVOutOfLimits | StatusPVSaturated;
  if (fixedCurrent_ != 0) status |= StatusOutputFixed;
  status_ = status;
}
