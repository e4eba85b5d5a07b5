#pragma once
// What the YVYW setup dialog shows and stores back, without widgets: the
// processing modes a setup offers (absent settings leave theirs out), the
// mode a setup shows, the alarm-mode items, the live percent and loop
// current, and the unit change of a setup copy.
//
// A setting below 0 is absent: nothing here ever writes over it.

#include <string>
#include <vector>

#include "families/ascii/AsciiRecord.h"

// ---- processing modes ("Mode:"), codes 0..13

struct TYVYWModeFields {
  bool AverageTime = false, HoldTime = false, Threshold = false, Decay = false;
};
// The codes offered for a setup, in order.
std::vector<int> YVYWModeCodes(const TAsciiRecord& setup);
// The code a setup is in.
int YVYWShownModeCode(const TAsciiRecord& setup);
TYVYWModeFields YVYWModeFieldsOf(int code);
// The values of the mode's fields as the operator left them.
struct TYVYWModeValues {
  double AverageTime = 0, HoldTime = 0, Threshold = 0, Decay = 0;
};
void YVYWStoreMode(TAsciiRecord& setup, int code, const TYVYWModeValues& values);

// ---- alarm mode ("Alarm Mode:"), items 0..5

// 4 items, or 6 when the instrument has a lower setpoint.
int YVYWRelayItemCount(const TAsciiRecord& setup);
int YVYWShownRelayItem(const TAsciiRecord& setup);
struct TYVYWRelayValues {
  double Upper = 0, Lower = 0, DeadBand = 0;
};
void YVYWStoreRelay(TAsciiRecord& setup, int item, const TYVYWRelayValues& values);

// ---- live values

// "Percent of Range:" (2 decimals) and "Output Current:" ("Max", "Min" or mA
// with 2 decimals); "–" for both while the span is below 0.001.
std::string YVYWPercentText(double temperature, double lower, double upper);
std::string YVYWCurrentText(double temperature, double lower, double upper, bool output4to20);

// ---- unit change

// The identity, setup and dynamic sections of a copy taken to another unit.
// Ranges, model limits and live temperatures are converted whatever their
// value; the settings where 0 means off and below 0 absent only above 0.
void YVYWConvertUnit(TAsciiRecord& copy, int fromUnit, int toUnit);
