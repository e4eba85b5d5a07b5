#pragma once

#include <array>
#include <string>

#include "views/controls/Colors.h"

class TIniFile;

// The central alarm colours, one per alarm status code (alarm low, warning
// low, no alarm, warning high, alarm high). A view replaces the no-alarm slot
// by its own normal colour.
struct TAlarmColors {
  std::array<TColor, 5> Colors = {clBlue, clAqua, 0, clYellow, clRed};

  TColor operator[](int status) const { return Colors[static_cast<size_t>(status)]; }
  bool operator==(const TAlarmColors&) const = default;
};

// "AlarmColor0" .. "AlarmColor4" of the main window's section; a file
// without them gives 0 for every missing slot.
TAlarmColors ReadAlarmColors(const TIniFile& ini, const std::string& section);
void WriteAlarmColors(TIniFile& ini, const std::string& section, const TAlarmColors& colors);
