#pragma once
// The ZKV data record and command table. A ZKV box serves up to eight
// sensing heads; per-head fields are arrays indexed by the head's place in
// the head list (ascending addresses). The four sections are the content of
// the ".dszkv" device setup file, so their layout is a file format.

#include "families/ascii/AsciiCommandTable.h"
#include "families/ascii/AsciiRecord.h"
#include "families/ascii/AsciiTableDevice.h"

constexpr int ZKVMaxHeads = 8;
// A newly connected head reports this address.
constexpr int ZKVNewHeadAddress = 9;
constexpr int ZKVOutputs = 4;
constexpr int ZKVTableEntries = 8;
constexpr int ZKVCaliLowNumbers = 7;   // CFLT: ambient, then three pairs
constexpr int ZKVCaliHighNumbers = 5;  // CFHT: ambient, then two pairs

// One element per head.
constexpr TAsciiField ZKVPerHead(TAsciiField element, uint16_t stride) {
  return AsciiArray(element, ZKVMaxHeads, stride);
}

struct TZKVRecord {
  static constexpr TAsciiSection Id = TAsciiSection::Identity;
  static constexpr TAsciiSection Ctl = TAsciiSection::Control;
  static constexpr TAsciiSection Set = TAsciiSection::Setup;
  static constexpr TAsciiSection Dyn = TAsciiSection::Dynamic;

  // identity, control, setup, dynamic, service (none)
  static constexpr TAsciiSectionSizes Sizes = {1288, 8, 1140, 84, 0};

  // ---- identity
  // Element 0 the count, elements 1..8 the addresses.
  static constexpr TAsciiField HeadCount = AsciiArray(AsciiInt32(Id, 0), 1 + ZKVMaxHeads, 4);
  static constexpr TAsciiField HeadCountRegistered = AsciiArray(AsciiInt32(Id, 36), 1 + ZKVMaxHeads, 4);
  static constexpr TAsciiField Identifier = AsciiString(Id, 72, 13);
  static constexpr TAsciiField HeadUnitID = ZKVPerHead(AsciiString(Id, 86, 13), 14);
  static constexpr TAsciiField HeadFirmwareRev = ZKVPerHead(AsciiSingle(Id, 200), 4);
  static constexpr TAsciiField SpecialStr = AsciiString(Id, 232, 3);
  static constexpr TAsciiField RevisionCode = AsciiDouble(Id, 240);
  static constexpr TAsciiField SerialNumber = AsciiString(Id, 248, 10);
  static constexpr TAsciiField ExtensionModule = AsciiInt32(Id, 260);
  static constexpr TAsciiField HeadSerialNumber = ZKVPerHead(AsciiString(Id, 264, 10), 11);
  static constexpr TAsciiField HeadSpecial = ZKVPerHead(AsciiString(Id, 352, 3), 4);
  static constexpr TAsciiField UpperLimit = ZKVPerHead(AsciiSingle(Id, 384), 4);
  static constexpr TAsciiField LowerLimit = ZKVPerHead(AsciiSingle(Id, 416), 4);
  static constexpr TAsciiField MinSpan = AsciiSingle(Id, 448);
  static constexpr TAsciiField ErrorCode = AsciiUInt16(Id, 452);
  static constexpr TAsciiField CaliDateTime = ZKVPerHead(AsciiDouble(Id, 456), 8);
  // Element head * 7 + k, head * 5 + k.
  static constexpr TAsciiField CaliVerifyLow = AsciiArray(AsciiDouble(Id, 520), ZKVMaxHeads * ZKVCaliLowNumbers, 8);
  static constexpr TAsciiField CaliVerifyHigh = AsciiArray(AsciiDouble(Id, 968), ZKVMaxHeads * ZKVCaliHighNumbers, 8);

  // ---- control
  static constexpr TAsciiField BurstMode = AsciiByte(Ctl, 0);
  static constexpr TAsciiField SensorInit = AsciiByte(Ctl, 1);

  // ---- setup
  static constexpr TAsciiField VindrelAddress = AsciiInt32(Set, 0);
  static constexpr TAsciiField Baudrate = AsciiInt32(Set, 4);
  static constexpr TAsciiField TempUnit = AsciiByte(Set, 8);
  // Output o (0..3).
  static constexpr TAsciiField UpperRange(int o) { return AsciiSingle(Set, static_cast<uint16_t>(12 + 8 * o)); }
  static constexpr TAsciiField LowerRange(int o) { return AsciiSingle(Set, static_cast<uint16_t>(16 + 8 * o)); }
  static constexpr TAsciiField DeviceAdjGain = ZKVPerHead(AsciiSingle(Set, 44), 4);
  static constexpr TAsciiField DeviceAdjOffset = ZKVPerHead(AsciiSingle(Set, 76), 4);
  static constexpr TAsciiField Emissivity = ZKVPerHead(AsciiSingle(Set, 108), 4);
  static constexpr TAsciiField Transmissivity = ZKVPerHead(AsciiSingle(Set, 140), 4);
  static constexpr TAsciiField ExtEmissivityInp = ZKVPerHead(AsciiByte(Set, 172), 1);
  static constexpr TAsciiField EpsTablePointer = ZKVPerHead(AsciiInt32(Set, 180), 4);
  static constexpr TAsciiField EpsTableData = AsciiSingle(Set, 212);
  // Per head 8 emissivities, then 8 setpoints: element head * 16 + i.
  static constexpr TAsciiField EmissivityTable = AsciiArray(AsciiSingle(Set, 216), ZKVMaxHeads * 16, 4);
  static constexpr TAsciiField SetpointTable = AsciiArray(AsciiSingle(Set, 248), ZKVMaxHeads * 16 - 8, 4);
  static constexpr int TableElement(int head, int i) { return head * 16 + i; }
  static constexpr TAsciiField AverageTime = ZKVPerHead(AsciiSingle(Set, 728), 4);
  static constexpr TAsciiField ValleyHoldTime = ZKVPerHead(AsciiSingle(Set, 760), 4);
  static constexpr TAsciiField PeakHoldTime = ZKVPerHead(AsciiSingle(Set, 792), 4);
  static constexpr TAsciiField HoldHysteresis = ZKVPerHead(AsciiSingle(Set, 824), 4);
  static constexpr TAsciiField HoldThreshold = ZKVPerHead(AsciiSingle(Set, 856), 4);
  static constexpr TAsciiField AdvHoldAvgTime = ZKVPerHead(AsciiSingle(Set, 888), 4);
  static constexpr TAsciiField TriggerMode = ZKVPerHead(AsciiByte(Set, 920), 1);
  static constexpr TAsciiField Laser = ZKVPerHead(AsciiByte(Set, 928), 1);
  static constexpr TAsciiField UpperSetpoint = ZKVPerHead(AsciiSingle(Set, 936), 4);
  static constexpr TAsciiField RelayControl = AsciiByte(Set, 968);
  static constexpr TAsciiField HeadAlarmMode = ZKVPerHead(AsciiByte(Set, 969), 1);
  static constexpr TAsciiField OutputMode(int o) { return AsciiByte(Set, static_cast<uint16_t>(977 + o)); }
  static constexpr TAsciiField OutputCurrent(int o) {
    return AsciiString(Set, static_cast<uint16_t>(981 + 9 * o), 8);
  }
  static constexpr TAsciiField PanelLock = AsciiByte(Set, 1017);
  static constexpr TAsciiField BurstStringFormat = AsciiString(Set, 1018, 40);
  static constexpr TAsciiField AmbientControl = ZKVPerHead(AsciiByte(Set, 1059), 1);
  static constexpr TAsciiField AmbientCorrection = ZKVPerHead(AsciiSingle(Set, 1068), 4);
  static constexpr TAsciiField HeadAddress = ZKVPerHead(AsciiInt32(Set, 1100), 4);

  // ---- dynamic
  static constexpr TAsciiField TempTarget = ZKVPerHead(AsciiSingle(Dyn, 0), 4);
  static constexpr TAsciiField HeadAmbient = ZKVPerHead(AsciiSingle(Dyn, 32), 4);
  static constexpr TAsciiField BoxTemp = AsciiSingle(Dyn, 64);
  static constexpr TAsciiField Power = AsciiInt32(Dyn, 68);
  static constexpr TAsciiField Trigger = AsciiByte(Dyn, 72);
};

// The 71 commands of the family, in the order that decides answer matching.
const TAsciiCommandTable& ZKVCommandTable();
struct TZKVCommand {
  static constexpr int BaudRate = 5;
  static constexpr int HeadAddress = 21;
  static constexpr int HeadCountRegistered = 22;
  static constexpr int HeadCount = 23;
  static constexpr int BurstStrContents = 55;  // "X$"
};

struct TZKVConv {
  // Blank-separated decimal addresses (at most eight) into count and list,
  // sorted ascending.
  static const TAsciiConverter HeadList;
  // "yyyymmdd hhnnss" (from character 3; a shorter answer has a one-digit
  // hour) as a date-time; no valid date stores now.
  static const TAsciiConverter CaliDate;
  // Blank-separated numbers: 7 (CFLT) or 5 (CFHT) per head.
  static const TAsciiConverter CaliNumbers;
  // The leading hexadecimal digits of W characters; W + 1 removed.
  static const TAsciiConverter ErrorBits;
};

const TAsciiFamilyInfo& ZKVFamilyInfo();

// The addresses of the head list in a record, ascending.
std::vector<int> ZKVHeadAddresses(const TAsciiRecord& record, const TAsciiField& list = TZKVRecord::HeadCount);
// Days since 1899-12-30 of a calibration answer; nullopt when it is no date.
std::optional<double> ZKVCaliDate(std::string_view answer);
