#include "families/jv/JVrecords.h"

#include <algorithm>

#include "recording/LittleEndian.h"

namespace {

// Fields of a record image at fixed offsets, little-endian.
template <size_t N>
class TImage {
public:
  TImage() { bytes_.fill(0); }
  explicit TImage(std::span<const uint8_t> from) {
    bytes_.fill(0);
    std::copy_n(from.begin(), std::min(from.size(), N), bytes_.begin());
  }
  const std::array<uint8_t, N>& Bytes() const { return bytes_; }

  void U8(size_t at, uint8_t v) { bytes_[at] = v; }
  uint8_t U8(size_t at) const { return bytes_[at]; }
  void U16(size_t at, uint16_t v) { PutLE16(&bytes_[at], v); }
  uint16_t U16(size_t at) const { return GetLE16(&bytes_[at]); }
  void U32(size_t at, uint32_t v) { PutLE32(&bytes_[at], v); }
  uint32_t U32(size_t at) const { return GetLE32(&bytes_[at]); }
  void F32(size_t at, float v) { PutLEFloat(&bytes_[at], v); }
  float F32(size_t at) const { return GetLEFloat(&bytes_[at]); }
  void F64(size_t at, double v) { PutLEDouble(&bytes_[at], v); }
  double F64(size_t at) const { return GetLEDouble(&bytes_[at]); }
  // Length byte, then the characters, the rest of the capacity zero.
  void Str(size_t at, size_t capacity, const std::string& v) {
    const std::string s = JVCut(v, capacity);
    bytes_[at] = static_cast<uint8_t>(s.size());
    std::fill_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at + 1), capacity, 0);
    std::copy(s.begin(), s.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at + 1));
  }
  std::string Str(size_t at, size_t capacity) const {
    const size_t n = std::min<size_t>(bytes_[at], capacity);
    return std::string(reinterpret_cast<const char*>(bytes_.data() + at + 1), n);
  }

private:
  std::array<uint8_t, N> bytes_;
};

}  // namespace

std::string JVCut(const std::string& text, size_t capacity) { return text.substr(0, capacity); }

// ---------------------------------------------------------------- identity

std::array<uint8_t, TJVIdentity::Size> TJVIdentity::Encode() const {
  TImage<Size> m;
  m.U8(0, ManufacturerID);
  m.U8(1, DeviceType);
  m.U8(2, MinPreambles);
  m.U8(3, UniversalRev);
  m.U8(4, DevRev);
  m.U8(5, SoftwareRev);
  m.U8(6, HardwareRev);
  m.U8(7, Flags);
  m.U32(8, DeviceID);
  m.U32(24, SerialNo);
  m.F32(28, PVupperLimit);
  m.F32(32, PVlowerLimit);
  m.F32(36, PVminSpan);
  m.U8(40, PValarmCode);
  m.U8(41, PVtransfCode);
  m.U8(42, PrivateLabel);
  m.U32(44, FinalAssNumber);
  m.Str(48, JVTagLength, UnitTAG);
  m.Str(57, JVDescriptorLength, UnitDescriptor);
  m.F64(80, UnitDate);
  m.U8(88, SpecialChar);
  m.U16(90, SpecialNumber);
  return m.Bytes();
}

TJVIdentity TJVIdentity::Decode(std::span<const uint8_t> bytes) {
  const TImage<Size> m(bytes);
  TJVIdentity r;
  r.ManufacturerID = m.U8(0);
  r.DeviceType = m.U8(1);
  r.MinPreambles = m.U8(2);
  r.UniversalRev = m.U8(3);
  r.DevRev = m.U8(4);
  r.SoftwareRev = m.U8(5);
  r.HardwareRev = m.U8(6);
  r.Flags = m.U8(7);
  r.DeviceID = m.U32(8);
  r.SerialNo = m.U32(24);
  r.PVupperLimit = m.F32(28);
  r.PVlowerLimit = m.F32(32);
  r.PVminSpan = m.F32(36);
  r.PValarmCode = m.U8(40);
  r.PVtransfCode = m.U8(41);
  r.PrivateLabel = m.U8(42);
  r.FinalAssNumber = m.U32(44);
  r.UnitTAG = m.Str(48, JVTagLength);
  r.UnitDescriptor = m.Str(57, JVDescriptorLength);
  r.UnitDate = m.F64(80);
  r.SpecialChar = m.U8(88);
  r.SpecialNumber = m.U16(90);
  return r;
}

// ---------------------------------------------------------------- setup

std::array<uint8_t, TJVSetup::Size> TJVSetup::Encode() const {
  TImage<Size> m;
  m.U8(0, PollAddr);
  m.Str(1, JVTagLength, DevTag);
  m.Str(10, JVMessageLength, DevMessage);
  m.Str(43, JVDescriptorLength, DevDescriptor);
  m.F64(64, DevDate);
  m.U8(72, UnitCode);
  m.F32(76, PVupperRange);
  m.F32(80, PVlowerRange);
  m.F32(84, PVdampingValue);
  m.F32(88, Emissivity);
  m.F32(92, Transmissivity);
  m.U8(96, HoldMode);
  m.F32(100, HoldTime);
  m.U8(104, AlarmMode);
  m.F32(108, AlarmUpperLimit);
  m.F32(112, AlarmLowerLimit);
  m.U8(116, AmbientControl);
  m.F32(120, AmbientValue);
  m.U8(124, FailSafeMode);
  m.F32(128, HoldTriggerTemp);
  m.F32(132, HoldHysterese);
  return m.Bytes();
}

TJVSetup TJVSetup::Decode(std::span<const uint8_t> bytes) {
  const TImage<Size> m(bytes);
  TJVSetup r;
  r.PollAddr = m.U8(0);
  r.DevTag = m.Str(1, JVTagLength);
  r.DevMessage = m.Str(10, JVMessageLength);
  r.DevDescriptor = m.Str(43, JVDescriptorLength);
  r.DevDate = m.F64(64);
  r.UnitCode = m.U8(72);
  r.PVupperRange = m.F32(76);
  r.PVlowerRange = m.F32(80);
  r.PVdampingValue = m.F32(84);
  r.Emissivity = m.F32(88);
  r.Transmissivity = m.F32(92);
  r.HoldMode = m.U8(96);
  r.HoldTime = m.F32(100);
  r.AlarmMode = m.U8(104);
  r.AlarmUpperLimit = m.F32(108);
  r.AlarmLowerLimit = m.F32(112);
  r.AmbientControl = m.U8(116);
  r.AmbientValue = m.F32(120);
  r.FailSafeMode = m.U8(124);
  r.HoldTriggerTemp = m.F32(128);
  r.HoldHysterese = m.F32(132);
  return r;
}

// ---------------------------------------------------------------- dynamic

std::array<uint8_t, TJVDynamic::Size> TJVDynamic::Encode() const {
  TImage<Size> m;
  m.F32(0, TempTarget);
  m.F32(4, TempIntern);
  m.F32(8, Current);
  m.F32(12, Percent);
  m.U8(16, Alarmstatus);
  m.U8(17, HoldStatus);
  m.F32(20, PowerIntern);
  m.F32(24, PowerTarget);
  return m.Bytes();
}

TJVDynamic TJVDynamic::Decode(std::span<const uint8_t> bytes) {
  const TImage<Size> m(bytes);
  TJVDynamic r;
  r.TempTarget = m.F32(0);
  r.TempIntern = m.F32(4);
  r.Current = m.F32(8);
  r.Percent = m.F32(12);
  r.Alarmstatus = m.U8(16);
  r.HoldStatus = m.U8(17);
  r.PowerIntern = m.F32(20);
  r.PowerTarget = m.F32(24);
  return r;
}

// ---------------------------------------------------------------- control

std::array<uint8_t, TJVControl::Size> TJVControl::Encode() const {
  TImage<Size> m;
  m.U8(0, WriteProtect);
  m.U8(1, EEPROMControl);
  m.U8(2, ResponsePreambles);
  m.U8(3, BurstModeCommand);
  m.U8(4, BurstModeControl);
  m.U8(5, DeviceStatus);
  m.U8(6, ErrorCode);
  return m.Bytes();
}

TJVControl TJVControl::Decode(std::span<const uint8_t> bytes) {
  const TImage<Size> m(bytes);
  TJVControl r;
  r.WriteProtect = m.U8(0);
  r.EEPROMControl = m.U8(1);
  r.ResponsePreambles = m.U8(2);
  r.BurstModeCommand = m.U8(3);
  r.BurstModeControl = m.U8(4);
  r.DeviceStatus = m.U8(5);
  r.ErrorCode = m.U8(6);
  return r;
}
