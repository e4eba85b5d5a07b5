#include "views/AlarmColors.h"

#include "recording/IniFile.h"

TAlarmColors ReadAlarmColors(const TIniFile& ini, const std::string& section) {
  TAlarmColors c;
  for (int i = 0; i < 5; ++i)
    c.Colors[i] = ini.ReadInteger(section, "AlarmColor" + std::to_string(i), 0);
  return c;
}

void WriteAlarmColors(TIniFile& ini, const std::string& section, const TAlarmColors& colors) {
  for (int i = 0; i < 5; ++i)
    ini.WriteInteger(section, "AlarmColor" + std::to_string(i), colors.Colors[i]);
}
