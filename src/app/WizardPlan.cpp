#include "app/WizardPlan.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

#include "bus/BusTypes.h"
#include "bus/NexCustomDevice.h"
#include "recording/IniFile.h"
#include "serial/NexComport.h"

namespace {

constexpr const char* WizardSection = "Wizard";

std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

TWizardStep WizardContinue(int page, TWizardChoice choice) {
  using A = TWizardAction;
  switch (page) {
    case wpStart:
      return {A::ShowPage, wpChoice};
    case wpChoice:
      switch (choice) {
        case TWizardChoice::ScanFirst: return {A::FindFirst, page};
        case TWizardChoice::SingleSim: return {A::DefinedScan, page, true};
        case TWizardChoice::ScanAll: return {A::FindAll, page};
        case TWizardChoice::ScanList: return {A::ShowPage, wpScanList};
        case TWizardChoice::SimLoop: return {A::DefinedScan, page, true};
      }
      break;
    case wpScanList:
      return {A::DefinedScan, page};
    case wpFound:
      return {A::ShowPage, wpFinish};
    case wpFinish:
      return {A::Finish, page};
  }
  return {A::ShowPage, page};  // page 4: nothing to go on with
}

int WizardBack(int page, TWizardChoice choice) {
  switch (page) {
    case wpChoice: return wpStart;
    case wpScanList: return wpChoice;
    case wpFound:
    case wpNotFound: return choice == TWizardChoice::ScanList ? wpScanList : wpChoice;
    case wpFinish: return wpFound;
  }
  return wpStart;
}

std::vector<int> SimulatedLoopAddresses(int n) {
  if (n <= 1) return {0};
  std::vector<int> addresses(n);
  for (int i = 0; i < n; ++i) addresses[i] = i + 1;
  return addresses;
}

int MaxSimulatedDevices(bool hart) { return hart ? 15 : 31; }

std::string ScanListCellText(const std::string& typed, bool tagMode) {
  std::string out;
  if (tagMode) {
    for (char c : typed) {
      if (out.size() == ScanTagLength) break;
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
  }
  int digits = 0;
  for (char c : typed) {
    if (c == ' ') {
      out += c;
    } else if (std::isdigit(static_cast<unsigned char>(c)) && digits < 2) {
      out += c;
      ++digits;
    }
  }
  return out;
}

int ScanListMaxAddress(bool hart, int maxScanIdx) { return hart ? maxScanIdx : 99; }

std::optional<std::string> ScanAddressError(const std::string& entry, int maxAddress) {
  const std::string t = Trimmed(entry);
  if (t.empty()) return std::nullopt;
  const bool digits = t.size() <= 9 && std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isdigit(c); });
  if (digits && std::stoi(t) <= maxAddress) return std::nullopt;
  return "Address must be in the range from 0 to " + std::to_string(maxAddress) + " !";
}

std::vector<std::string> CompactScanList(const std::vector<std::string>& rows, bool tagMode) {
  std::vector<std::string> out;
  out.reserve(rows.size());
  for (const std::string& row : rows) {
    const std::string entry = tagMode ? row : Trimmed(row);
    if (!Trimmed(entry).empty()) out.push_back(entry);
  }
  out.resize(rows.size());
  return out;
}

int ScanListEntryCount(const std::vector<std::string>& rows) {
  return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const std::string& r) { return !Trimmed(r).empty(); }));
}

std::vector<std::string> WizardFamilies(const std::string& protocol) {
  std::vector<std::string> codes;
  for (const TDeviceRegistryEntry& e : DeviceRegistry())
    if (e.Enabled && e.ProtocolName == protocol && !e.FamilyCode.empty()) codes.push_back(e.FamilyCode);
  return codes;
}

std::string WizardSimulatedFamily(const std::string& protocol, int rate, bool fixed) {
  if (!fixed) return {};
  for (const TDeviceRegistryEntry& e : DeviceRegistry())
    if (e.Enabled && e.ProtocolName == protocol && !e.FamilyCode.empty() &&
        BaudrateValue(static_cast<TBaudrate>(e.DefaultBaudRate)) == static_cast<uint32_t>(rate))
      return e.FamilyCode;
  return {};
}

std::vector<std::pair<std::string, int>> FoundPerFamily(const std::vector<std::string>& families,
                                                        const std::vector<std::string>& deviceFamilies) {
  std::vector<std::pair<std::string, int>> counts;
  for (const std::string& family : families) {
    const int n = static_cast<int>(std::count(deviceFamilies.begin(), deviceFamilies.end(), family));
    if (n > 0) counts.emplace_back(family, n);
  }
  return counts;
}

std::string FoundDeviceLine(int number, const std::string& serial, const std::string& typeText) {
  char head[32];
  std::snprintf(head, sizeof head, "%2d  ", number);
  std::string line = head;
  if (serial.size() < 8) line.append(8 - serial.size(), ' ');
  return line + serial + "  " + typeText;
}

std::string FoundHeadLine(int head, bool lost) {
  return "Head " + std::to_string(head) + (lost ? " - lost" : "");
}

namespace {

std::map<std::string, THeadsReader>& HeadsReaders() {
  static std::map<std::string, THeadsReader> readers;
  return readers;
}

}  // namespace

void RegisterDeviceHeads(const std::string& family, THeadsReader reader) {
  if (reader) HeadsReaders()[family] = std::move(reader);
  else HeadsReaders().erase(family);
}

std::vector<std::string> FoundHeadLines(const TNexCustomDevice& device) {
  const auto it = HeadsReaders().find(device.DevFamily);
  if (it == HeadsReaders().end()) return {};
  std::vector<std::string> lines;
  const std::vector<bool> answering = it->second(device);
  for (size_t i = 0; i < answering.size(); ++i) lines.push_back(FoundHeadLine(int(i) + 1, !answering[i]));
  return lines;
}

void TWizardSettings::SetChoice(TWizardChoice choice) {
  if (choice == TWizardChoice::ScanFirst || choice == TWizardChoice::SingleSim)
    Single = choice;
  else
    Multi = choice;
}

void TWizardSettings::Load(const TIniFile& ini) {
  const auto read = [&](const char* key, TWizardChoice choice, TWizardChoice& into) {
    if (ini.ReadBool(WizardSection, key, into == choice)) into = choice;
  };
  read("ScanFirst", TWizardChoice::ScanFirst, Single);
  read("SingleSim", TWizardChoice::SingleSim, Single);
  read("Scan", TWizardChoice::ScanAll, Multi);
  read("ScanList", TWizardChoice::ScanList, Multi);
  read("Simulation", TWizardChoice::SimLoop, Multi);
  TagAddrMode = ini.ReadBool(WizardSection, "TagAddrMode", TagAddrMode);
  DeviceCount = std::clamp(ini.ReadInteger(WizardSection, "DeviceCount", DeviceCount), 1, MaxSimulatedDevices(false));
  for (int row = 1; row <= ScanListRows; ++row) {
    ScanListTag[row - 1] = ScanListCellText(ini.ReadString(WizardSection, "ScanListTag" + std::to_string(row)), true);
    ScanListAddr[row - 1] = ScanListCellText(ini.ReadString(WizardSection, "ScanListAddr" + std::to_string(row)), false);
  }
}

void TWizardSettings::Save(TIniFile& ini) const {
  ini.WriteBool(WizardSection, "Scan", Multi == TWizardChoice::ScanAll);
  ini.WriteBool(WizardSection, "ScanFirst", Single == TWizardChoice::ScanFirst);
  ini.WriteBool(WizardSection, "ScanList", Multi == TWizardChoice::ScanList);
  ini.WriteBool(WizardSection, "Simulation", Multi == TWizardChoice::SimLoop);
  ini.WriteBool(WizardSection, "SingleSim", Single == TWizardChoice::SingleSim);
  ini.WriteBool(WizardSection, "TagAddrMode", TagAddrMode);
  ini.WriteInteger(WizardSection, "DeviceCount", DeviceCount);
  for (int row = 1; row <= ScanListRows; ++row) {
    ini.WriteString(WizardSection, "ScanListTag" + std::to_string(row), ScanListTag[row - 1]);
    ini.WriteString(WizardSection, "ScanListAddr" + std::to_string(row), ScanListAddr[row - 1]);
  }
}
