#pragma once
// The QJ data record and command table. The four sections are the content
// of the ".dsqj" device setup file, so their layout is a file format.

#include "families/ascii/AsciiCommandTable.h"
#include "families/ascii/AsciiRecord.h"
#include "families/ascii/AsciiTableDevice.h"

struct TQJRecord {
  static constexpr TAsciiSection Id = TAsciiSection::Identity;
  static constexpr TAsciiSection Ctl = TAsciiSection::Control;
  static constexpr TAsciiSection Set = TAsciiSection::Setup;
  static constexpr TAsciiSection Dyn = TAsciiSection::Dynamic;
  static constexpr TAsciiSection Svc = TAsciiSection::Service;

  // identity, control, setup, dynamic, service areas (not in the file)
  static constexpr TAsciiSectionSizes Sizes = {64, 12, 196, 32, 88};

  // ---- identity
  static constexpr TAsciiField Identifier = AsciiString(Id, 0, 13);
  static constexpr TAsciiField SpecialStr = AsciiString(Id, 14, 3);
  static constexpr TAsciiField RevisionCode = AsciiDouble(Id, 24);
  static constexpr TAsciiField SerialNumber = AsciiString(Id, 32, 10);
  static constexpr TAsciiField UpperLimit = AsciiSingle(Id, 44);
  static constexpr TAsciiField LowerLimit = AsciiSingle(Id, 48);
  static constexpr TAsciiField MinSpan = AsciiSingle(Id, 52);
  static constexpr TAsciiField ErrorCode = AsciiUInt32(Id, 56);

  // ---- control
  static constexpr TAsciiField BurstMode = AsciiByte(Ctl, 0);
  static constexpr TAsciiField SensorInit = AsciiByte(Ctl, 1);
  static constexpr TAsciiField OutputCurrent = AsciiSingle(Ctl, 4);
  static constexpr TAsciiField CaliMode = AsciiBool32(Ctl, 8);

  // ---- setup
  static constexpr TAsciiField VindrelAddress = AsciiInt32(Set, 0);
  static constexpr TAsciiField TempUnit = AsciiByte(Set, 4);
  static constexpr TAsciiField UpperRange = AsciiSingle(Set, 8);
  static constexpr TAsciiField LowerRange = AsciiSingle(Set, 12);
  static constexpr TAsciiField DeviceAdjGain = AsciiSingle(Set, 16);
  static constexpr TAsciiField DeviceAdjOffset = AsciiInt32(Set, 20);
  static constexpr TAsciiField ExtEmissivityInp = AsciiByte(Set, 24);
  static constexpr TAsciiField Emissivity = AsciiSingle(Set, 28);
  static constexpr TAsciiField Transmissivity = AsciiSingle(Set, 32);
  static constexpr TAsciiField EpsTablePointer = AsciiInt32(Set, 36);
  static constexpr TAsciiField EpsTableData = AsciiSingle(Set, 40);
  static constexpr TAsciiField EmissivityTable = AsciiArray(AsciiSingle(Set, 44), 8, 4);
  static constexpr TAsciiField SetpointTable = AsciiArray(AsciiSingle(Set, 76), 8, 4);
  static constexpr TAsciiField AverageTime = AsciiSingle(Set, 108);
  static constexpr TAsciiField ValleyHoldTime = AsciiSingle(Set, 112);
  static constexpr TAsciiField PeakHoldTime = AsciiSingle(Set, 116);
  static constexpr TAsciiField HoldHysteresis = AsciiSingle(Set, 120);
  static constexpr TAsciiField HoldThreshold = AsciiSingle(Set, 124);
  static constexpr TAsciiField AdvHoldAvgTime = AsciiSingle(Set, 128);
  static constexpr TAsciiField TriggerMode = AsciiByte(Set, 132);
  static constexpr TAsciiField UpperSetpoint = AsciiSingle(Set, 136);
  static constexpr TAsciiField RelayControl = AsciiByte(Set, 140);
  static constexpr TAsciiField OutputMode = AsciiByte(Set, 141);
  static constexpr TAsciiField PanelLock = AsciiByte(Set, 142);
  static constexpr TAsciiField BurstStringFormat = AsciiString(Set, 143, 30);
  static constexpr TAsciiField AmbientControl = AsciiByte(Set, 174);
  static constexpr TAsciiField AmbientCorrection = AsciiSingle(Set, 176);
  static constexpr TAsciiField HeadCaliRdWr = AsciiArray(AsciiInt32(Set, 180), 4, 4);

  // ---- dynamic
  static constexpr TAsciiField TempTarget = AsciiSingle(Dyn, 0);
  static constexpr TAsciiField HeadAmbient = AsciiSingle(Dyn, 4);
  static constexpr TAsciiField BoxTemp = AsciiSingle(Dyn, 8);
  static constexpr TAsciiField Power = AsciiInt32(Dyn, 12);
  static constexpr TAsciiField Trigger = AsciiByte(Dyn, 16);
  static constexpr TAsciiField AdcWords = AsciiArray(AsciiUInt16(Dyn, 18), 4, 2);
  static constexpr TAsciiField FtcWords = AsciiArray(AsciiUInt16(Dyn, 26), 3, 2);

  // ---- service areas
  static constexpr TAsciiField CaliRdWr = AsciiMemDump(Svc, 0);
  static constexpr TAsciiField EERdWr = AsciiMemDump(Svc, 20);
  static constexpr TAsciiField MemRdWr = AsciiMemDump(Svc, 40);
  static constexpr TAsciiField QJTableRead = AsciiMemDump(Svc, 60);
  static constexpr TAsciiField BurnID = AsciiString(Svc, 80, 6);
};

// The 63 commands of the family, in the order that decides answer matching.
const TAsciiCommandTable& QJCommandTable();
// Indexes of the entries that the family sends by name.
struct TQJCommand {
  static constexpr int BurstStrContents = 30;  // "X$"
  static constexpr int AmbientControlOld = 33;  // "XC"
  static constexpr int EmissModeOld = 34;       // "XE"
  static constexpr int RestoreDefaults = 35;    // "XF"
};

const TAsciiFamilyInfo& QJFamilyInfo();
