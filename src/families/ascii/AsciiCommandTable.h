#pragma once
// The command table of a table-driven ASCII family and its value converters.
//
// Every entry names a command code, the record field it carries and a
// converter: the parse half turns answer text into the field (and removes
// what it consumed from the front of the text, so that further items may
// follow in the same frame), the format half turns a value into the value
// text of a set frame, and the answer half renders the field as an
// instrument does (the simulated instruments use it). Families only write
// their tables; converters of their own have the same shape.
//
// Numbers on the wire always use the point, whatever the locale.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "families/ascii/AsciiRecord.h"

// A value to be written: a number (also Booleans and enumerations as their
// ordinal), a text, or the elements of an array field.
using TAsciiValue = std::variant<double, std::string, std::vector<double>>;

// The notification a decoded frame asks for (the frame's post-processing).
enum class TAsciiPost : uint8_t { None, NewDynamicData, DevMalFunctionDynData, DevMalFunctionOn, DevMalFunctionOff };

struct TAsciiCommand;

// What the parse half of a converter works on. Converters only touch the
// record; what the device must do beyond it is noted here and done by the
// device once the record is released.
struct TAsciiParseContext {
  explicit TAsciiParseContext(TAsciiRecord& record) : Record(record) {}
  TAsciiRecord& Record;
  int TemperatureExtra = 0;  // characters temperature items have beyond W
  TAsciiPost Post = TAsciiPost::None;

  bool Connected = false;               // an identification answer arrived
  std::optional<int64_t> Address;       // the instrument reported its bus address
  std::optional<int> UnitCode;          // ... its temperature unit
  std::optional<uint32_t> ErrorBits;    // ... its error bits
  std::optional<int> BaudIndex;         // ... the line rate it now answers at (TBaudrate)
  bool SensorInit = false;              // ... that its sensor was initialised

  // Multi-head instruments: the index of the head the current item names
  // (per-head entries store at this element; -1, a head the instrument
  // does not have: nothing is stored), and how the log names it.
  int Head = 0;
  std::string HeadLabel;
  // The element a converter of entry cmd stores at.
  int ElementOf(const TAsciiCommand& cmd) const;
};

// How a simulated instrument renders its fields.
struct TAsciiAnswerContext {
  int TemperatureExtra = 0;
  bool Fahrenheit = false;  // temperatures are kept in °C and sent in °F
  int Head = 0;             // the head a per-head entry answers for
};

struct TAsciiConverter {
  void (*Parse)(const TAsciiCommand& cmd, std::string& text, TAsciiParseContext& ctx);
  // Null: the entry is read only. Nullopt: the value cannot be sent.
  std::optional<std::string> (*Format)(const TAsciiCommand& cmd, const TAsciiValue& value);
  // Null or nullopt: an instrument does not answer this entry.
  std::optional<std::string> (*Answer)(const TAsciiCommand& cmd, const TAsciiRecord& record,
                                       const TAsciiAnswerContext& ctx);
};

struct TAsciiCommand {
  std::string_view Code;
  std::string_view Name;
  TAsciiField Field = AsciiNoField;
  const TAsciiConverter* Conv = nullptr;  // null: nothing to store
  int W = 0;
  int D = 0;
  // Character-map converters: the character of each ordinal of the field.
  std::string_view Chars = {};
  // The program reads the entry but never writes it.
  bool ReadOnly = false;
  // The field is an array with one element per head of a multi-head
  // instrument; the command names the head.
  bool PerHead = false;

  bool HasField() const { return Field.Valid() && Conv; }
  bool Writable() const { return HasField() && Conv->Format && !ReadOnly; }
};

// The converter kinds every ASCII family shares.
struct TAsciiConv {
  // W characters as a number; W + 1 removed.
  static const TAsciiConverter Real;
  // As Real, but the W characters count only when they hold a ".".
  static const TAsciiConverter PointReal;
  // W (+ TemperatureExtra) characters; ">>>", "<<<", "---" give the special
  // values; then one blank is removed. Read only.
  static const TAsciiConverter Temperature;
  // W characters as a decimal integer; W + 1 removed.
  static const TAsciiConverter Integer;
  // As Integer; the device takes the value as its bus address.
  static const TAsciiConverter BusAddress;
  // W characters; W + 1 removed.
  static const TAsciiConverter TextFixed;
  // W characters; the rest of the answer is dropped. Read only.
  static const TAsciiConverter TextFixedRest;
  // The whole remaining text.
  static const TAsciiConverter TextRest;
  // W characters; the device becomes connected; the rest is dropped.
  static const TAsciiConverter Identifier;
  // After one leading character, W characters as a hexadecimal number.
  static const TAsciiConverter ErrorBits;
  // The pair W of "01", "CF", "UL", "PB", "04", "IE": true when the first
  // character is the pair's second letter; 2 characters removed.
  static const TAsciiConverter LetterPair;
  // "F" gives unit code 33, any other letter 32; 2 characters removed.
  static const TAsciiConverter TempUnit;
  // One character: its position in Chars is the field's ordinal; other
  // characters leave the field; 1 character removed.
  static const TAsciiConverter CharMap;
  // The field becomes true; the answer is consumed. Read only.
  static const TAsciiConverter ServiceFlag;
  // As ServiceFlag, noted for the device; written as the letter pair "01".
  static const TAsciiConverter SensorInit;
  // Groups of 4 hexadecimal digits at positions 1, 6, 11, ..., one per
  // element of an array field.
  static const TAsciiConverter HexWords;
  // Characters 2..5 a hexadecimal address, then 2-digit hexadecimal bytes
  // at positions 7, 10, 13, ... (at most 16). Read only.
  static const TAsciiConverter MemDump;
  // W digits, a rate of the baud table in bits per second; the device
  // follows it.
  static const TAsciiConverter BaudRate;
};

class TAsciiCommandTable {
public:
  explicit TAsciiCommandTable(std::vector<TAsciiCommand> entries);

  int Count() const { return static_cast<int>(entries_.size()); }
  const TAsciiCommand& operator[](int i) const { return entries_[static_cast<size_t>(i)]; }

  // The first entry in table order whose code begins text; entries with an
  // empty code never match. -1 when none does.
  int Match(std::string_view text) const;
  // The entry with exactly this code; -1 when none has it.
  int FindCode(std::string_view code) const;
  // The first entry after the placeholder 0 that names the field; 0 when
  // none does.
  int FindField(const TAsciiField& field) const;
  // The names of entries whose field does not fit the record (a table fault).
  std::vector<std::string> Misfits(const TAsciiSectionSizes& sizes) const;

private:
  std::vector<TAsciiCommand> entries_;
};

// ---- helpers for the converters of the families

// The value with d decimals, right-aligned in w characters. zeroPad: leading
// blanks become "0" and a minus sign moves to the front («-05.0»). Decimals
// may run past w («1000.0» in 5); nullopt when the sign, the integer part
// and the point do not fit w characters, or for no number.
std::optional<std::string> AsciiFormatReal(double value, int w, int d, bool zeroPad = true);
// An integer with leading zeros to w characters, a minus sign in front;
// nullopt when it does not fit.
std::optional<std::string> AsciiFormatInteger(int64_t value, int w);
// A number with the point as decimal separator; blanks around it are
// allowed, nothing else. False (value unchanged) when it is none.
bool AsciiParseNumber(std::string_view text, double& value);
bool AsciiParseInteger(std::string_view text, int64_t& value);
bool AsciiParseHex(std::string_view text, uint64_t& value);
// Removes up to n characters from the front.
void AsciiTake(std::string& text, size_t n);
// The letter pair selected by w (0..5); "01" for others.
std::string_view AsciiLetterPair(int w);
// The value of a field as the format half of its converter takes it.
TAsciiValue AsciiFieldValue(const TAsciiRecord& record, const TAsciiField& field, int element = 0);
// The value entry cmd answers with: a per-head entry's element of the head.
TAsciiValue AsciiEntryValue(const TAsciiRecord& record, const TAsciiCommand& cmd, int head);
