#pragma once
// The four data records of a JV instrument. They are also the blocks of its
// device setup file, in the file order identity, setup, dynamic, control:
// each record is written and read field by field at fixed offsets
// (little-endian numbers, floats as IEEE singles, dates as 8-byte date
// values, texts length-prefixed with their full capacity). All temperatures
// are in the device's unit (UnitCode; 0 while the unit is not known).

#include <array>
#include <cstdint>
#include <span>
#include <string>

// Capacities of the texts (characters).
constexpr size_t JVTagLength = 8;
constexpr size_t JVDescriptorLength = 16;
constexpr size_t JVMessageLength = 32;

struct TJVIdentity {
  static constexpr size_t Size = 96;
  uint8_t ManufacturerID = 0;
  uint8_t DeviceType = 0;
  uint8_t MinPreambles = 0;
  uint8_t UniversalRev = 0;
  uint8_t DevRev = 0;  // device-specific command revision
  uint8_t SoftwareRev = 0;
  uint8_t HardwareRev = 0;
  uint8_t Flags = 0;
  uint32_t DeviceID = 0;
  uint32_t SerialNo = 0;
  float PVupperLimit = 0, PVlowerLimit = 0, PVminSpan = 0;
  uint8_t PValarmCode = 0, PVtransfCode = 0, PrivateLabel = 0;
  uint32_t FinalAssNumber = 0;
  std::string UnitTAG;         // up to 8
  std::string UnitDescriptor;  // up to 16
  double UnitDate = 0;
  uint8_t SpecialChar = 0;
  uint16_t SpecialNumber = 0;

  std::array<uint8_t, Size> Encode() const;
  static TJVIdentity Decode(std::span<const uint8_t> bytes);
};

struct TJVSetup {
  static constexpr size_t Size = 136;
  uint8_t PollAddr = 0;
  std::string DevTag;         // up to 8
  std::string DevMessage;     // up to 32
  std::string DevDescriptor;  // up to 16
  double DevDate = 0;
  // The date's bytes as the instrument last sent them (not in the file).
  std::array<uint8_t, 3> DevDateBytes{};
  uint8_t UnitCode = 0;
  float PVupperRange = 0, PVlowerRange = 0, PVdampingValue = 0;
  float Emissivity = 0, Transmissivity = 0;
  uint8_t HoldMode = 0;
  float HoldTime = 0;
  uint8_t AlarmMode = 0;
  float AlarmUpperLimit = 0, AlarmLowerLimit = 0;
  uint8_t AmbientControl = 0;
  float AmbientValue = 0;
  uint8_t FailSafeMode = 0;
  float HoldTriggerTemp = 0, HoldHysterese = 0;

  std::array<uint8_t, Size> Encode() const;
  static TJVSetup Decode(std::span<const uint8_t> bytes);
};

struct TJVDynamic {
  static constexpr size_t Size = 28;
  float TempTarget = 0, TempIntern = 0, Current = 0, Percent = 0;
  uint8_t Alarmstatus = 0, HoldStatus = 0;
  float PowerIntern = 0, PowerTarget = 0;

  std::array<uint8_t, Size> Encode() const;
  static TJVDynamic Decode(std::span<const uint8_t> bytes);
};

struct TJVControl {
  static constexpr size_t Size = 16;
  uint8_t WriteProtect = 0;
  uint8_t EEPROMControl = 0;  // the last EEPROM-control code echoed
  uint8_t ResponsePreambles = 0;
  uint8_t BurstModeCommand = 0;
  uint8_t BurstModeControl = 0;  // 0 off, 1 on
  uint8_t DeviceStatus = 0;
  uint8_t ErrorCode = 0;

  std::array<uint8_t, Size> Encode() const;
  static TJVControl Decode(std::span<const uint8_t> bytes);
};

// The whole instrument as the program knows it.
struct TJVRecords {
  TJVIdentity Identity;
  TJVSetup Setup;
  TJVDynamic Dynamic;
  TJVControl Control;
};

// A text cut to its capacity.
std::string JVCut(const std::string& text, size_t capacity);
