#pragma once
// The HART commands the JV family knows: for each its number, its name (for
// the log), the decoder that fills the records from an answer and the
// encoder that builds a request's data from the caller's values.

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "families/jv/JVcodec.h"
#include "families/jv/JVrecords.h"

// The values a write request carries; each encoder takes what it needs.
struct TJVWriteData {
  uint8_t Byte = 0;  // a code or mode
  uint8_t Unit = 0;
  float Value = 0, Value2 = 0;
  std::string Text, Text2;  // message; tag and descriptor
  double Date = 0;
  TJVDateBytes DateBytes{};  // as received for Date

  static TJVWriteData OfByte(uint8_t b) {
    TJVWriteData d;
    d.Byte = b;
    return d;
  }
  static TJVWriteData OfFloat(float v) {
    TJVWriteData d;
    d.Value = v;
    return d;
  }
  bool operator==(const TJVWriteData&) const = default;
};

// An encoder that cannot build its request.
class EJVEncodeError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// What a decoder works on: the records (locked by the caller), the answer's
// data after the two status bytes, and what the answer leads to. A field is
// taken from the data only when all its bytes are there.
class TJVDecoder {
public:
  TJVDecoder(TJVRecords& records, std::span<const uint8_t> data) : R(records), Data(data) {}

  TJVRecords& R;
  const std::span<const uint8_t> Data;

  bool Has(size_t at, size_t width) const { return at + width <= Data.size(); }
  uint8_t D(size_t at) const { return Data[at]; }
  float F(size_t at) const { return JVGetFloat(Data.data() + at); }
  // A temperature / a temperature difference in unit u, in the device unit.
  // A device whose unit is not known yet takes u.
  float T(uint8_t u, float x);
  float Diff(uint8_t u, float x);

  // The outcome, for what runs after the frame was accepted.
  bool NewDynamicData = false;
  bool AddrChange = false;
  bool ScaleChange = false;  // the device unit changed
  bool ValueLimits = false;  // the sensor limits were read
  std::optional<TJVLongAddress> LongAddress;  // the identity answer gave it

private:
  void adopt(uint8_t u);
};

using TJVDecodeFn = void (*)(TJVDecoder&);
using TJVEncodeFn = std::string (*)(const TJVWriteData&);

struct THartCommandDef {
  uint8_t Number;
  const char* Name;  // up to 22 characters
  TJVDecodeFn Decode;
  TJVEncodeFn Encode;  // nullptr: no data bytes
  uint8_t MinCount;    // an answer with a smaller byte count is refused
};

constexpr int JVCommandCount = 50;
// The table, in its order.
const THartCommandDef& JVCommand(int index);
// The index of a command number; -1 when the table does not hold it.
int JVCommandIndex(uint8_t number);

// The read-once code of a command: 255 stands for command 0.
constexpr uint8_t JVReadOnceCode(uint8_t cmd) { return cmd == 0 ? 255 : cmd; }

// Converts every stored temperature to unit u (the answer to command 44).
void JVChangeUnit(TJVRecords& r, uint8_t u);
