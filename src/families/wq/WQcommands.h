#pragma once
// The WQ data record and command table. WQ is QJ with a sighting laser and
// an output forced in percent: its record is QJ's but for the fields below
// (the four sections are the content of the ".dswq" device setup file).

#include "families/ascii/AsciiTableDevice.h"
#include "families/qj/CustomQJdevice.h"
#include "families/qj/QJcommands.h"

struct TWQRecord : TQJRecord {
  // identity, control, setup, dynamic, service areas (not in the file)
  static constexpr TAsciiSectionSizes Sizes = {64, 12, 184, 32, 88};

  static constexpr TAsciiField OutputCurrent = AsciiInt32(Ctl, 4);  // percent; 255, -1, -2: see TWQDevice
  static constexpr TAsciiField DeviceAdjOffset = AsciiSingle(Set, 20);
  static constexpr TAsciiField LaserCtrl = AsciiByte(Set, 180);
  static constexpr TAsciiField HeadCaliRdWr = AsciiNoField;
};

// The 54 commands of the family, in the order that decides answer matching.
const TAsciiCommandTable& WQCommandTable();
// The same for firmware below 1.07, which sends the offset as a whole
// number of three characters.
const TAsciiCommandTable& WQOldFirmwareCommandTable();
// Firmware below 1.07 (RevisionCode x 1000 < 1070).
bool WQOldFirmware(double revisionCode);

struct TWQCommand {
  static constexpr int BurstStrContents = 29;  // "X$"
};

const TAsciiFamilyInfo& WQFamilyInfo();
const TQJVariant& WQVariant();
