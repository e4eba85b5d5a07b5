#include "families/jv/JVrecords.h"

#include <algorithm>

#include "recording/LittleEndian.h"

namespace {

// Each record's layout is written once, below, and serves both ways: a
// TWriter puts the fields into an image, a TReader takes them out of one.
// Numbers are little-endian; a text is a length byte, then the characters,
// the rest of its capacity zero.
template <size_t N>
class TWriter {
public:
  TWriter() { bytes_.fill(0); }
  const std::array<uint8_t, N>& Bytes() const { return bytes_; }

  void Field(size_t at, uint8_t v) { bytes_[at] = v; }
  void Field(size_t at, uint16_t v) { PutLE16(&bytes_[at], v); }
  void Field(size_t at, uint32_t v) { PutLE32(&bytes_[at], v); }
  void Field(size_t at, float v) { PutLEFloat(&bytes_[at], v); }
  void Field(size_t at, double v) { PutLEDouble(&bytes_[at], v); }
  void Text(size_t at, size_t capacity, const std::string& v) {
    const std::string s = JVCut(v, capacity);
    bytes_[at] = static_cast<uint8_t>(s.size());
    std::copy(s.begin(), s.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at + 1));
  }

private:
  std::array<uint8_t, N> bytes_;
};

template <size_t N>
class TReader {
public:
  // A shorter image reads as if padded with zeros.
  explicit TReader(std::span<const uint8_t> from) {
    bytes_.fill(0);
    std::copy_n(from.begin(), std::min(from.size(), N), bytes_.begin());
  }

  void Field(size_t at, uint8_t& v) const { v = bytes_[at]; }
  void Field(size_t at, uint16_t& v) const { v = GetLE16(&bytes_[at]); }
  void Field(size_t at, uint32_t& v) const { v = GetLE32(&bytes_[at]); }
  void Field(size_t at, float& v) const { v = GetLEFloat(&bytes_[at]); }
  void Field(size_t at, double& v) const { v = GetLEDouble(&bytes_[at]); }
  void Text(size_t at, size_t capacity, std::string& v) const {
    const size_t n = std::min<size_t>(bytes_[at], capacity);
    v.assign(reinterpret_cast<const char*>(bytes_.data() + at + 1), n);
  }

private:
  std::array<uint8_t, N> bytes_;
};

template <class Io, class R>
void identityLayout(Io& io, R& r) {
  io.Field(0, r.ManufacturerID);
  io.Field(1, r.DeviceType);
  io.Field(2, r.MinPreambles);
  io.Field(3, r.UniversalRev);
  io.Field(4, r.DevRev);
  io.Field(5, r.SoftwareRev);
  io.Field(6, r.HardwareRev);
  io.Field(7, r.Flags);
  io.Field(8, r.DeviceID);
  io.Field(24, r.SerialNo);
  io.Field(28, r.PVupperLimit);
  io.Field(32, r.PVlowerLimit);
  io.Field(36, r.PVminSpan);
  io.Field(40, r.PValarmCode);
  io.Field(41, r.PVtransfCode);
  io.Field(42, r.PrivateLabel);
  io.Field(44, r.FinalAssNumber);
  io.Text(48, JVTagLength, r.UnitTAG);
  io.Text(57, JVDescriptorLength, r.UnitDescriptor);
  io.Field(80, r.UnitDate);
  io.Field(88, r.SpecialChar);
  io.Field(90, r.SpecialNumber);
}

template <class Io, class R>
void setupLayout(Io& io, R& r) {
  io.Field(0, r.PollAddr);
  io.Text(1, JVTagLength, r.DevTag);
  io.Text(10, JVMessageLength, r.DevMessage);
  io.Text(43, JVDescriptorLength, r.DevDescriptor);
  io.Field(64, r.DevDate);
  io.Field(72, r.UnitCode);
  io.Field(76, r.PVupperRange);
  io.Field(80, r.PVlowerRange);
  io.Field(84, r.PVdampingValue);
  io.Field(88, r.Emissivity);
  io.Field(92, r.Transmissivity);
  io.Field(96, r.HoldMode);
  io.Field(100, r.HoldTime);
  io.Field(104, r.AlarmMode);
  io.Field(108, r.AlarmUpperLimit);
  io.Field(112, r.AlarmLowerLimit);
  io.Field(116, r.AmbientControl);
  io.Field(120, r.AmbientValue);
  io.Field(124, r.FailSafeMode);
  io.Field(128, r.HoldTriggerTemp);
  io.Field(132, r.HoldHysterese);
}

template <class Io, class R>
void dynamicLayout(Io& io, R& r) {
  io.Field(0, r.TempTarget);
  io.Field(4, r.TempIntern);
  io.Field(8, r.Current);
  io.Field(12, r.Percent);
  io.Field(16, r.Alarmstatus);
  io.Field(17, r.HoldStatus);
  io.Field(20, r.PowerIntern);
  io.Field(24, r.PowerTarget);
}

template <class Io, class R>
void controlLayout(Io& io, R& r) {
  io.Field(0, r.WriteProtect);
  io.Field(1, r.EEPROMControl);
  io.Field(2, r.ResponsePreambles);
  io.Field(3, r.BurstModeCommand);
  io.Field(4, r.BurstModeControl);
  io.Field(5, r.DeviceStatus);
  io.Field(6, r.ErrorCode);
}

}  // namespace

std::string JVCut(const std::string& text, size_t capacity) { return text.substr(0, capacity); }

std::array<uint8_t, TJVIdentity::Size> TJVIdentity::Encode() const {
  TWriter<Size> w;
  identityLayout(w, *this);
  return w.Bytes();
}

TJVIdentity TJVIdentity::Decode(std::span<const uint8_t> bytes) {
  TJVIdentity r;
  const TReader<Size> in(bytes);
  identityLayout(in, r);
  return r;
}

std::array<uint8_t, TJVSetup::Size> TJVSetup::Encode() const {
  TWriter<Size> w;
  setupLayout(w, *this);
  return w.Bytes();
}

TJVSetup TJVSetup::Decode(std::span<const uint8_t> bytes) {
  TJVSetup r;
  const TReader<Size> in(bytes);
  setupLayout(in, r);
  return r;
}

std::array<uint8_t, TJVDynamic::Size> TJVDynamic::Encode() const {
  TWriter<Size> w;
  dynamicLayout(w, *this);
  return w.Bytes();
}

TJVDynamic TJVDynamic::Decode(std::span<const uint8_t> bytes) {
  TJVDynamic r;
  const TReader<Size> in(bytes);
  dynamicLayout(in, r);
  return r;
}

std::array<uint8_t, TJVControl::Size> TJVControl::Encode() const {
  TWriter<Size> w;
  controlLayout(w, *this);
  return w.Bytes();
}

TJVControl TJVControl::Decode(std::span<const uint8_t> bytes) {
  TJVControl r;
  const TReader<Size> in(bytes);
  controlLayout(in, r);
  return r;
}
