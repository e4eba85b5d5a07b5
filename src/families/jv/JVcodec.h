#pragma once
// The HART side of the JV family without any device state: packed ASCII,
// big-endian numbers and dates as they travel on the wire, the unit table
// with the °C/°F conversions, request frames and answer prefixes, the
// incremental frame check of the receive thread, and the texts of response
// codes, device status bits and frame errors.
//
// Positions inside a received frame are 1-based (TFrameMsg::Text[1] is the
// first byte), as the frame check keeps them in the frame's decode fields.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bus/BusTypes.h"

class TNexComSocket;

// ---------------------------------------------------------------- numbers

// IEEE single, most significant byte first.
float JVGetFloat(const uint8_t* p);
void JVPutFloat(std::string& out, float value);
// Three bytes, most significant first.
uint32_t JVGetU24(const uint8_t* p);
void JVPutU24(std::string& out, uint32_t value);
// The three bytes of a date as they travel: day, month, year byte.
using TJVDateBytes = std::array<uint8_t, 3>;
// Read: year byte mod 100 up to 80 means 20xx, else 19xx. A date that does
// not exist reads as 0 (no date).
double JVGetDate(const uint8_t* p);
// The bytes received for a date while they still read as that date (a value
// nobody changed goes back as it came), else the date written anew with the
// year byte counted from 1900, as other HART masters read it; no date (or
// one that cannot be sent) is 00 00 00.
void JVPutDate(std::string& out, double date, const TJVDateBytes& received = {});
// Same day, month and year modulo 100.
bool JVSameDate(double a, double b);
// A date the records may hold: a date-time in the years 1 to 9999 (0 is no
// date).
bool JVDateFits(double date);
// A date that can be sent: no date, or one in the years 1900 to 2155.
bool JVDateSendable(double date);
// The text of the refusal of a date that does not fit or cannot be sent.
inline constexpr const char* JVDateRefused = "Date out of range";

// ---------------------------------------------------------------- packed ASCII

// n bytes holding 4n/3 six-bit characters: the text upper-cased and padded
// with spaces (6 bytes for 8 characters, 12 for 16, 24 for 32).
std::string JVPackAscii(std::string_view text, size_t n);
// The characters of n packed bytes, trailing spaces removed.
std::string JVUnpackAscii(const uint8_t* p, size_t n);
// What an instrument holds after text was sent in n packed bytes.
std::string JVPackedForm(std::string_view text, size_t n);

// ---------------------------------------------------------------- units

constexpr uint8_t JVUnitCelsius = 32;
constexpr uint8_t JVUnitFahrenheit = 33;
constexpr uint8_t JVUnitKelvin = 35;

// The unit table entry of a HART unit code ("-" where none is defined),
// UTF-8 ("°C").
std::string JVUnitText(int code);
// A temperature x in unit `from` expressed in unit `to`: only between °C
// and °F; any other unit leaves x as it is.
float JVConvertUnit(int from, int to, float x);
// The same for a temperature difference.
float JVConvertDiff(int from, int to, float x);

// ---------------------------------------------------------------- frames

using TJVLongAddress = std::array<uint8_t, 5>;

// Where a request goes: the polling address, or the long address once known.
struct TJVAddress {
  uint8_t PollAddr = 0;
  std::optional<TJVLongAddress> Long;
};

// The 40-bit value of a long address (most significant byte first).
int64_t JVLongAddressValue(const TJVLongAddress& a);
TJVLongAddress JVLongAddressOf(int64_t value);
// The value of the 5 address bytes of a received long frame: the master and
// burst bits of the first byte do not count.
int64_t JVReceivedLongAddress(const uint8_t* p);

constexpr uint8_t JVCmdReadUniqueIDwithTag = 11;

// FF FF FF, the frame proper, its check byte, FF. Command 11 without a long
// address is the search by tag: 82 00 00 00 00 00 0B 06 + the packed tag.
std::string JVBuildRequest(const TJVAddress& to, uint8_t cmd, const std::string& data, std::string_view tag = {});
// The start of the answer expected for a request.
std::string JVAnswerPrefix(const TJVAddress& to, uint8_t cmd);
// Exclusive-or of the bytes.
uint8_t JVCheckByte(std::string_view bytes);
// Each byte as two hex digits and a space.
std::string JVHexText(std::string_view bytes);

// ---------------------------------------------------------------- the frame check

enum THartFrameState : int {
  fsFrameError = -3,  // a damaged frame: stays refused whatever follows
  fsDelimError = -2,  // no valid delimiter: complete, with its error
  fsFrameEnd = -1,
  fsStart = 0,
  fsPreamble = 1,
  fsDelim = 2,
  fsAddr = 3,
  fsCmd = 4,
  fsByteCount = 5,
  fsCRC = 6,
};
std::string JVFrameStateName(int state);

// Error bits of a frame (CommErrors above the serial bits).
constexpr uint32_t JVAddressFieldError = 0x10000;
constexpr uint32_t JVChecksumError = 0x20000;
constexpr uint32_t JVPreambleError = 0x40000;
constexpr uint32_t JVDelimiterError = 0x80000;
constexpr uint32_t JVFrameLengthError = 0x100000;
constexpr uint32_t JVCommandError = 0x200000;  // the answer to another command

// Goes on where the last call on this frame stopped (the frame's decode
// fields) and tells whether the frame is complete. A wrong check byte or
// communication errors inside the frame refuse it for good; a frame without
// a valid delimiter is complete at once, with its error bit. Logs through
// line when given.
bool JVCheckFrameComplete(TFrameMsg& frame, TNexComSocket* line);
// Every whole answer frame in the buffer loses the master and burst bits of
// its address (its check byte changed to match), as its decoding ignores
// them: the answer prefix of a request, built from the address as sent,
// then finds the answer of a device in burst mode too.
void JVMaskAnswerAddresses(TFrameMsg& frame);
// The check starts over at position pos (1-based): with the answer a
// transfer found there, not with what came before it.
void JVRestartFrameCheck(TFrameMsg& frame, int pos);
// The address a received frame carries (polling address or 40-bit value);
// -2 when the frame has none.
int64_t JVFrameAddress(const TFrameMsg& frame);

// ---------------------------------------------------------------- texts

// The serial error names of the low 16 bits, then the frame errors above.
std::string JVErrorText(uint32_t errorBits);
// The first status byte of an answer.
std::string JVResponseCodeText(uint8_t code);
// The second status byte.
std::string JVDeviceStatusText(uint8_t status);
// A response code of the error class (the answer carries no valid data);
// 0, the warnings and 64 ("command not implemented") are not.
bool JVIsErrorResponse(uint8_t code);
// An error that a repeat of the request may not meet again: the device is
// busy, or its delayed response is under way.
bool JVIsPassingResponse(uint8_t code);
