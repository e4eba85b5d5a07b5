#pragma once
// The YD data record and command table. The four sections are the content
// of the ".dsyd" device setup file, so their layout is a file format.

#include "families/ascii/AsciiCommandTable.h"
#include "families/ascii/AsciiRecord.h"
#include "families/ascii/AsciiTableDevice.h"

struct TYDRecord {
  static constexpr TAsciiSection Id = TAsciiSection::Identity;
  static constexpr TAsciiSection Ctl = TAsciiSection::Control;
  static constexpr TAsciiSection Set = TAsciiSection::Setup;
  static constexpr TAsciiSection Dyn = TAsciiSection::Dynamic;

  // identity, control, setup, dynamic, service areas (none)
  static constexpr TAsciiSectionSizes Sizes = {56, 8, 92, 20, 0};

  // ---- identity
  static constexpr TAsciiField Identifier = AsciiString(Id, 0, 13);
  static constexpr TAsciiField SpecialStr = AsciiString(Id, 14, 3);
  static constexpr TAsciiField RevisionCode = AsciiDouble(Id, 24);
  static constexpr TAsciiField SerialNumber = AsciiString(Id, 32, 10);
  static constexpr TAsciiField UpperLimit = AsciiSingle(Id, 44);
  static constexpr TAsciiField LowerLimit = AsciiSingle(Id, 48);
  static constexpr TAsciiField MinSpan = AsciiSingle(Id, 52);

  // ---- control
  static constexpr TAsciiField BurstMode = AsciiByte(Ctl, 0);
  static constexpr TAsciiField SensorInit = AsciiByte(Ctl, 1);
  // 0..100 % of the output span; 255 hands the output back to the instrument.
  static constexpr TAsciiField OutputVoltage = AsciiSingle(Ctl, 4);

  // ---- setup
  // The bus address of the simulated instrument (no command).
  static constexpr TAsciiField SimAddress = AsciiInt32(Set, 0);
  static constexpr TAsciiField TempUnit = AsciiByte(Set, 4);
  static constexpr TAsciiField UpperRange = AsciiSingle(Set, 8);
  static constexpr TAsciiField LowerRange = AsciiSingle(Set, 12);
  static constexpr TAsciiField Emissivity = AsciiSingle(Set, 16);
  static constexpr TAsciiField Transmissivity = AsciiSingle(Set, 20);
  static constexpr TAsciiField DeviceAdjGain = AsciiSingle(Set, 24);
  static constexpr TAsciiField DeviceAdjOffset = AsciiSingle(Set, 28);
  static constexpr TAsciiField AverageTime = AsciiSingle(Set, 32);
  static constexpr TAsciiField ValleyHoldTime = AsciiSingle(Set, 36);
  static constexpr TAsciiField PeakHoldTime = AsciiSingle(Set, 40);
  static constexpr TAsciiField Setpoint = AsciiSingle(Set, 44);
  static constexpr TAsciiField RelayControl = AsciiByte(Set, 52);
  static constexpr TAsciiField OutputMode = AsciiByte(Set, 53);
  static constexpr TAsciiField BurstStringFormat = AsciiString(Set, 54, 30);
  static constexpr TAsciiField DeadBand = AsciiSingle(Set, 88);

  // ---- dynamic
  static constexpr TAsciiField TempTarget = AsciiSingle(Dyn, 0);
  static constexpr TAsciiField TempIntern = AsciiSingle(Dyn, 4);
  static constexpr TAsciiField BoxTemp = AsciiSingle(Dyn, 8);
  static constexpr TAsciiField Power = AsciiInt32(Dyn, 12);
  static constexpr TAsciiField ErrorCode = AsciiUInt32(Dyn, 16);
};

// The converter kinds of the family.
struct TYDConv {
  // Up to the next blank; a number is stored, ">>>", "<<<", "---" give the
  // instrument error codes ("---" reports a malfunction). Read only.
  static const TAsciiConverter Temperature;
};

// The 32 commands of the family, in the order that decides answer matching.
const TAsciiCommandTable& YDCommandTable();
// Indexes of the entries that the family sends by name.
struct TYDCommand {
  static constexpr int ErrorCode = 5;          // "EC"
  static constexpr int BurstStrContents = 19;  // "X$"
};

const TAsciiFamilyInfo& YDFamilyInfo();
