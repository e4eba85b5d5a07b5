#pragma once
// The configuration section of a line: the line's own keys, then the keys of
// its devices (each prefixed with the device's component name).

#include <filesystem>
#include <string>
#include <vector>

class TNexComSocket;
class TTrackList;

#include "recording/IniFile.h"

inline constexpr int MaxConfigDevices = MaxConfigCount;
inline constexpr int MaxConfigGroups = MaxConfigCount;

// What a line section is read against.
struct TLineConfigContext {
  // The lists the "TrackList" key may name.
  std::vector<TTrackList*> TrackLists;
  // A device setup folder from the file must lie below one of these; a
  // relative one is taken from the configuration's folder.
  std::filesystem::path DataPath;
  std::filesystem::path ConfigFolder;
};

// Reads the line section: stops polling, then "Caption", "ComNumber",
// "BaudRate", "BaudRateFixed", "Protocol", "DeviceCount", "MaxRetries",
// "MaxScanIdx", "TrackList", "DevSetupPath", the dynamic groups; then each
// device's family (which may replace the device) and each device's keys.
// Errors of the file (an unregistered protocol, a wrong device baud rate, a
// count out of range) raise and end the reading there.
void InitFromFile(TNexComSocket& socket, TIniFile& ini, const std::string& section,
                  const TLineConfigContext& context);

// Writes the line section in the order InitFromFile reads it, then the keys
// of every device.
void SaveToIniFile(TNexComSocket& socket, TIniFile& ini, const std::string& section);

// The device setup folder for a "DevSetupPath" value, with a trailing "/"
// (device code appends file names to it). Empty: the line caption +
// " Devices". A folder outside the data folder and the configuration's
// folder, or a Windows drive path, becomes the folder of the same last name
// in the configuration's folder.
std::string ConfinedSetupFolder(const std::string& stored, const std::string& caption,
                                const TLineConfigContext& context);
