#pragma once
// The ZQ data record and command table. The four sections are the content
// of the ".dszq" device setup file, so their layout is a file format.

#include "families/ascii/AsciiCommandTable.h"
#include "families/ascii/AsciiRecord.h"
#include "families/ascii/AsciiTableDevice.h"

struct TZQRecord {
  static constexpr TAsciiSection Id = TAsciiSection::Identity;
  static constexpr TAsciiSection Ctl = TAsciiSection::Control;
  static constexpr TAsciiSection Set = TAsciiSection::Setup;
  static constexpr TAsciiSection Dyn = TAsciiSection::Dynamic;
  static constexpr TAsciiSection Svc = TAsciiSection::Service;

  // identity, control, setup, dynamic, service areas (not in the file):
  // 320 bytes in all.
  static constexpr TAsciiSectionSizes Sizes = {88, 12, 140, 28, 52};

  // ---- identity
  static constexpr TAsciiField Identifier = AsciiString(Id, 0, 13);
  static constexpr TAsciiField SpecialStr = AsciiString(Id, 14, 3);
  static constexpr TAsciiField RevisionCode = AsciiDouble(Id, 24);
  static constexpr TAsciiField SerialNumber = AsciiString(Id, 32, 10);
  static constexpr TAsciiField UpperLimit = AsciiSingle(Id, 44);
  static constexpr TAsciiField LowerLimit = AsciiSingle(Id, 48);
  static constexpr TAsciiField ExtLowerLimit = AsciiSingle(Id, 52);
  static constexpr TAsciiField ExtUpperLimit = AsciiSingle(Id, 56);
  static constexpr TAsciiField MinSpan = AsciiSingle(Id, 60);
  // Minimum and maximum focus distance, then the unit text at 80.
  static constexpr TAsciiField FocusRange = AsciiArray(AsciiDouble(Id, 64), 2, 8);
  static constexpr TAsciiField FocusUnit = AsciiString(Id, 80, 3);

  // ---- control
  static constexpr TAsciiField BurstMode = AsciiByte(Ctl, 0);
  static constexpr TAsciiField SensorInit = AsciiByte(Ctl, 1);
  static constexpr TAsciiField OutputCurrent = AsciiSingle(Ctl, 4);
  static constexpr TAsciiField CaliMode = AsciiBool32(Ctl, 8);

  // ---- setup
  static constexpr TAsciiField VindrelAddress = AsciiInt32(Set, 0);
  static constexpr TAsciiField CommunicationMode = AsciiInt32(Set, 4);
  static constexpr TAsciiField BaudRate = AsciiInt32(Set, 8);
  static constexpr TAsciiField TempUnit = AsciiByte(Set, 12);
  static constexpr TAsciiField UpperRange = AsciiSingle(Set, 16);
  static constexpr TAsciiField LowerRange = AsciiSingle(Set, 20);
  static constexpr TAsciiField ExtEmissivityInp = AsciiByte(Set, 24);
  static constexpr TAsciiField Emissivity = AsciiSingle(Set, 28);
  static constexpr TAsciiField Transmissivity = AsciiSingle(Set, 32);
  static constexpr TAsciiField AverageTime = AsciiSingle(Set, 36);
  static constexpr TAsciiField ValleyHoldTime = AsciiSingle(Set, 40);
  static constexpr TAsciiField PeakHoldTime = AsciiSingle(Set, 44);
  static constexpr TAsciiField HoldHysteresis = AsciiSingle(Set, 48);
  static constexpr TAsciiField HoldThreshold = AsciiSingle(Set, 52);
  static constexpr TAsciiField AdvHoldAvgTime = AsciiSingle(Set, 56);
  static constexpr TAsciiField DecayRate = AsciiSingle(Set, 60);
  static constexpr TAsciiField UpperSetpoint = AsciiSingle(Set, 64);
  static constexpr TAsciiField LowerSetpoint = AsciiSingle(Set, 68);
  static constexpr TAsciiField TintUpperAlarm = AsciiSingle(Set, 72);
  static constexpr TAsciiField DeadBand = AsciiSingle(Set, 76);
  static constexpr TAsciiField RelayControl = AsciiByte(Set, 80);
  static constexpr TAsciiField OutputMode = AsciiByte(Set, 81);
  static constexpr TAsciiField PanelLock = AsciiByte(Set, 82);
  static constexpr TAsciiField LaserCtrl = AsciiByte(Set, 83);
  static constexpr TAsciiField VideoControl = AsciiByte(Set, 84);
  static constexpr TAsciiField BurstStringFormat = AsciiString(Set, 85, 30);
  static constexpr TAsciiField AmbientControl = AsciiByte(Set, 116);
  static constexpr TAsciiField AmbientControlLo = AsciiSingle(Set, 120);
  static constexpr TAsciiField AmbientControlHi = AsciiSingle(Set, 124);
  static constexpr TAsciiField AmbientCorrection = AsciiSingle(Set, 128);
  static constexpr TAsciiField FocusControl = AsciiSingle(Set, 132);
  static constexpr TAsciiField TempRange = AsciiByte(Set, 136);

  // ---- dynamic
  static constexpr TAsciiField TempTarget = AsciiSingle(Dyn, 0);
  static constexpr TAsciiField TempIntern = AsciiSingle(Dyn, 4);
  static constexpr TAsciiField Power = AsciiInt32(Dyn, 8);
  static constexpr TAsciiField Trigger = AsciiByte(Dyn, 12);
  static constexpr TAsciiField AdcWords = AsciiArray(AsciiUInt16(Dyn, 14), 4, 2);
  static constexpr TAsciiField ErrorCode = AsciiInt32(Dyn, 24);

  // ---- service areas
  static constexpr TAsciiField EERdWr = AsciiMemDump(Svc, 0);
  static constexpr TAsciiField MemRdWr = AsciiMemDump(Svc, 20);
  static constexpr TAsciiField BurnID = AsciiString(Svc, 40, 6);
};

// The converter kinds of the family.
struct TZQConv {
  // W characters as a hexadecimal number; W + 1 removed.
  static const TAsciiConverter ErrorBits;
  // Up to the next blank; the field keeps its value unless it is a number.
  static const TAsciiConverter Temperature;
  // Minimum, maximum and unit text of the focus distance. Read only.
  static const TAsciiConverter FocusRange;
  // As the character map; "N" (what an instrument without the part
  // reports) is never sent.
  static const TAsciiConverter ReportedMap;
};

// The 58 commands of the family, in the order that decides answer matching.
const TAsciiCommandTable& ZQCommandTable();
// Indexes of the entries that the family sends by name.
struct TZQCommand {
  static constexpr int BurstStrContents = 33;  // "X$"
  static constexpr int RestoreDefaults = 38;   // "XF"
};

const TAsciiFamilyInfo& ZQFamilyInfo();
