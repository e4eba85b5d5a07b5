#pragma once
// The record and command table the YV, XV, YW and XW families share. The
// four sections are the content of the ".dsyv" and ".dsyw" device setup
// files, so their layout is a file format.
//
// A setup field below 0 marks a setting the instrument does not have: an
// uninitialised device reads a refusal ("*") as -1.

#include "families/ascii/AsciiCommandTable.h"
#include "families/ascii/AsciiRecord.h"
#include "families/ascii/AsciiTableDevice.h"

struct TYVYWRecord {
  static constexpr TAsciiSection Id = TAsciiSection::Identity;
  static constexpr TAsciiSection Ctl = TAsciiSection::Control;
  static constexpr TAsciiSection Set = TAsciiSection::Setup;
  static constexpr TAsciiSection Dyn = TAsciiSection::Dynamic;

  // identity, control, setup, dynamic; no service area
  static constexpr TAsciiSectionSizes Sizes = {44, 8, 116, 32, 0};

  // ---- identity
  static constexpr TAsciiField Identifier = AsciiString(Id, 0, 10);
  static constexpr TAsciiField ModelType = AsciiByte(Id, 11);
  static constexpr TAsciiField RevisionCode = AsciiString(Id, 12, 2);
  static constexpr TAsciiField SerialNumber = AsciiString(Id, 15, 10);
  static constexpr TAsciiField UpperLimit = AsciiSingle(Id, 28);
  static constexpr TAsciiField LowerLimit = AsciiSingle(Id, 32);
  static constexpr TAsciiField MinSpan = AsciiSingle(Id, 36);
  static constexpr TAsciiField HasBusAddress = AsciiByte(Id, 40);
  static constexpr TAsciiField TwoWireMode = AsciiByte(Id, 41);

  // ---- control
  static constexpr TAsciiField OutputCurrent = AsciiInt32(Ctl, 0);
  static constexpr TAsciiField BurstMode = AsciiByte(Ctl, 4);
  static constexpr TAsciiField SensorInit = AsciiByte(Ctl, 5);

  // ---- setup
  static constexpr TAsciiField BaudRate = AsciiInt32(Set, 0);
  static constexpr TAsciiField VindrelAddress = AsciiInt32(Set, 4);
  static constexpr TAsciiField TempUnit = AsciiByte(Set, 8);
  static constexpr TAsciiField UpperRange = AsciiSingle(Set, 12);
  static constexpr TAsciiField LowerRange = AsciiSingle(Set, 16);
  static constexpr TAsciiField AverageTime = AsciiSingle(Set, 20);
  static constexpr TAsciiField Emissivity = AsciiSingle(Set, 24);
  static constexpr TAsciiField PeakHoldTime = AsciiSingle(Set, 28);
  static constexpr TAsciiField ValleyHoldTime = AsciiSingle(Set, 32);
  static constexpr TAsciiField UpperSetpoint = AsciiSingle(Set, 36);
  static constexpr TAsciiField LowerSetpoint = AsciiSingle(Set, 40);
  static constexpr TAsciiField DeadBand = AsciiSingle(Set, 44);
  static constexpr TAsciiField RelayControl = AsciiInt32(Set, 48);
  static constexpr TAsciiField DeviceMode = AsciiByte(Set, 52);
  static constexpr TAsciiField OutputMode = AsciiByte(Set, 53);
  static constexpr TAsciiField PanelLock = AsciiByte(Set, 54);
  static constexpr TAsciiField LaserCtrl = AsciiByte(Set, 55);
  static constexpr TAsciiField BurstStringFormat = AsciiString(Set, 56, 30);
  static constexpr TAsciiField HoldTreshold = AsciiSingle(Set, 88);
  static constexpr TAsciiField DecayRate = AsciiSingle(Set, 92);
  static constexpr TAsciiField HoldHysteresis = AsciiSingle(Set, 96);
  static constexpr TAsciiField AmbientCorrection = AsciiSingle(Set, 100);
  static constexpr TAsciiField Slope = AsciiSingle(Set, 104);
  static constexpr TAsciiField RelayAtt = AsciiSingle(Set, 108);
  static constexpr TAsciiField FailsafeAtt = AsciiSingle(Set, 112);

  // ---- dynamic
  static constexpr TAsciiField TempTarget = AsciiSingle(Dyn, 0);
  static constexpr TAsciiField TempIntern = AsciiSingle(Dyn, 4);
  static constexpr TAsciiField Power = AsciiSingle(Dyn, 8);
  static constexpr TAsciiField Trigger = AsciiByte(Dyn, 12);
  static constexpr TAsciiField TempWide = AsciiSingle(Dyn, 16);
  static constexpr TAsciiField TempNarrow = AsciiSingle(Dyn, 20);
  static constexpr TAsciiField NarrowPower = AsciiSingle(Dyn, 24);
  static constexpr TAsciiField Attenuation = AsciiSingle(Dyn, 28);
};

// The 44 commands, entry 0 the placeholder. Codes are matched exactly: "X"
// and one more character, else one character.
const TAsciiCommandTable& YVYWCommandTable();
struct TYVYWCommand {
  static constexpr int BurstStrContents = 27;  // "X$"
  static constexpr int RestoreDefaults = 32;   // "XF"
};

// The code of the item that begins text ("XA", "T"); empty for no text.
std::string_view YVYWItemCode(std::string_view text);

// "YV", "XV", "YW" or "XW".
const TAsciiFamilyInfo& YVYWFamilyInfo(const std::string& code);
