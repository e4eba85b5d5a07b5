#include "app/ComSocketConfig.h"

#include <algorithm>

#include <cctype>
#include <stdexcept>

#include "app/Folders.h"
#include "bus/NexComSocket.h"
#include "bus/NexCustomDevice.h"
#include "recording/IniUpdate.h"
#include "recording/TrackList.h"

namespace fs = std::filesystem;

namespace {

// "C:\..." or "\\server\...": a path of the machine the file was made on.
bool IsWindowsAbsolute(const std::string& s) {
  return (s.size() >= 2 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':') ||
         s.rfind("\\\\", 0) == 0;
}

std::string LastName(const fs::path& p) {
  std::string last;
  for (const fs::path& part : p) {
    const std::string s = part.string();
    if (!s.empty() && s != "/" && s != "." && s != "..") last = s;
  }
  return last;
}

std::string WithSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

std::string ConfinedSetupFolder(const std::string& stored, const std::string& caption,
                                const TLineConfigContext& context) {
  const std::string fallback = SanitiseFileName(caption + " Devices");
  if (stored.empty()) return WithSeparator((context.ConfigFolder / fallback).string());

  const fs::path given = StoredPath(stored);
  if (!IsWindowsAbsolute(stored)) {
    const fs::path p = (given.is_relative() ? context.ConfigFolder / given : given).lexically_normal();
    const bool allowed = (!context.DataPath.empty() && IsInsideFolder(p, context.DataPath)) ||
                         (!context.ConfigFolder.empty() && IsInsideFolder(p, context.ConfigFolder));
    if (allowed) return WithSeparator(p.string());
  }
  const std::string last = LastName(given);
  return WithSeparator((context.ConfigFolder / (last.empty() ? fallback : SanitiseFileName(last))).string());
}

void InitFromFile(TNexComSocket& s, TIniFile& ini, const std::string& section, const TLineConfigContext& context) {
  s.ConfigFileName = ini.FileName();
  if (s.LogAbove(0)) s.WriteLog("Socket.InitFromFile:" + ini.FileName());
  s.SetPollDynamicData(false);

  s.Caption = ini.ReadString(section, "Caption");
  s.SetComNumber(ini.ReadInteger(section, "ComNumber", 1));
  const int bps = ini.ReadInteger(section, "BaudRate", static_cast<int>(s.BaudRateBps()));
  s.SetBaudRate(LineBaudrate(static_cast<uint32_t>(bps)));
  s.BaudRateFixed = ini.ReadBool(section, "BaudRateFixed", s.BaudRateFixed);
  s.SetProtocolName(ini.ReadString(section, "Protocol", "HART"));
  s.SetDeviceCount(ini.ReadCount(section, "DeviceCount", MaxConfigDevices));
  s.MaxRetries = ini.ReadInteger(section, "MaxRetries", 3);
  s.MaxScanIdx = ini.ReadInteger(section, "MaxScanIdx", 15);
  s.SetTrackList(FindTrackList(context.TrackLists, ini.ReadString(section, "TrackList")));
  s.DevSetupPath = ConfinedSetupFolder(ini.ReadString(section, "DevSetupPath"), s.Caption, context);

  const int groups = ini.ReadCount(section, "GroupCount", MaxConfigGroups);
  TDynGroupList& list = s.DynGroupList();
  list.assign(static_cast<size_t>(groups), TDynGroupEntry{});
  for (int i = 0; i < groups; ++i) {
    const std::string n = std::to_string(i);
    list[i].Caption = ini.ReadString(section, "DynGroupCaption" + n);
    list[i].ID = ini.ReadInteger(section, "DynGroupID" + n, 0);
  }

  // A family that knows the stored code puts its own object in the place of
  // the device, so the list is read again for each step.
  for (int i = 0; i < s.DeviceCount(); ++i) {
    TNexCustomDevice* d = s.Devices(i);
    d->SetDevType(ini.ReadString(section, d->ComponentName() + "DevFamily", d->DevFamily));
  }
  for (int i = 0; i < s.DeviceCount(); ++i) s.Devices(i)->LoadConfig(ini, section);
  s.BusGap = std::max(-1, ini.ReadInteger(section, "BusGap", -1));

  if (s.LogAbove(0)) s.WriteLog("Leave Socket.InitFromFile");
}

void SaveToIniFile(TNexComSocket& s, TIniFile& ini, const std::string& section) {
  s.ConfigFileName = ini.FileName();
  if (s.LogAbove(0)) s.WriteLog("Socket.SaveToIniFile:" + ini.FileName());
  WithIniUpdate(ini, [&] {
    ini.WriteString(section, "Caption", s.Caption);
    ini.WriteInteger(section, "ComNumber", s.ComNumber());
    ini.WriteInteger(section, "BaudRate", static_cast<int>(s.BaudRateBps()));
    ini.WriteBool(section, "BaudRateFixed", s.BaudRateFixed);
    ini.WriteString(section, "Protocol", s.ProtocolName());
    ini.WriteInteger(section, "DeviceCount", s.DeviceCount());
    ini.WriteInteger(section, "MaxRetries", s.MaxRetries);
    ini.WriteInteger(section, "MaxScanIdx", s.MaxScanIdx);
    ini.WriteString(section, "TrackList", s.TrackList() ? s.TrackList()->ComponentName() : std::string());
    ini.WriteString(section, "DevSetupPath", s.DevSetupPath);
    ini.WriteInteger(section, "GroupCount", s.DynGroupCount());
    for (int i = 0; i < s.DynGroupCount(); ++i) {
      const std::string n = std::to_string(i);
      ini.WriteString(section, "DynGroupCaption" + n, s.GetDynGroup(i).Caption);
      ini.WriteInteger(section, "DynGroupID" + n, s.GetDynGroup(i).ID);
    }
    for (int i = 0; i < s.DeviceCount(); ++i) s.Devices(i)->SaveConfig(ini, section);
    // After the older keys: readers that do not know it see no change.
    ini.WriteInteger(section, "BusGap", static_cast<int>(s.EffectiveBusGap()));
  });
  if (s.LogAbove(0)) s.WriteLog("Leave Socket.SaveToIniFile");
}
