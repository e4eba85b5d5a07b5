#pragma once

#include <array>

#include "views/controls/Colors.h"

// The central alarm colours, one per alarm status code (alarm low, warning
// low, no alarm, warning high, alarm high). A view replaces the no-alarm slot
// by its own normal colour.
struct TAlarmColors {
  std::array<TColor, 5> Colors = {clBlue, clAqua, 0, clYellow, clRed};

  TColor operator[](int status) const { return Colors[static_cast<size_t>(status)]; }
  bool operator==(const TAlarmColors&) const = default;
};

// A configuration keeps them as "AlarmColor0" .. "AlarmColor4" of its main
// section (read and written with the configuration, app/ConfigFile).
