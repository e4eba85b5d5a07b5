#include "app/ProgramSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>

#include "app/AccessLock.h"
#include "app/ConfigHost.h"
#include "app/Folders.h"
#include "app/WizardPlan.h"
#include "bus/BusTypes.h"
#include "bus/NexComSocket.h"
#include "recording/FileIo.h"
#include "recording/IniFile.h"
#include "recording/IniUpdate.h"
#include "recording/NameCompare.h"
#include "serial/SerialPortMap.h"

namespace fs = std::filesystem;

namespace {

const char* const MainSection = "Main";
const char* const RecentSection = "ConfigFiles";
const char* const PortSection = "SerialPorts";

}  // namespace

TProgramTitles ReadProgramTitles(const TIniFile* templateIni) {
  TProgramTitles t;
  if (!templateIni) return t;
  t.Title = templateIni->ReadString(MainSection, "PgmName", t.Title);
  t.Subtitle = templateIni->ReadString(MainSection, "PgmName2", t.Subtitle);
  t.Company = templateIni->ReadString(MainSection, "Company", t.Company);
  return t;
}

std::unique_ptr<TIniFile> OpenSettingsFile(const std::string& fileName) {
  auto ini = std::make_unique<TIniFile>(fileName);
  ini->SetFileMode(0600);
  struct stat st {};
  if (::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) != 0600)
    ::chmod(fileName.c_str(), 0600);  // a failure shows at the first write
  return ini;
}

bool CopySettingsTemplate(const fs::path& templateIni, const fs::path& iniFile) {
  std::error_code ec;
  if (fs::exists(iniFile, ec) || !fs::is_regular_file(templateIni, ec)) return false;
  std::ifstream in(templateIni, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;

  // Exclusive: a settings file that appeared meanwhile is never replaced.
  const int fd = ::open(iniFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !ok) {
    ::unlink(iniFile.c_str());
    return false;
  }

  TIniFile ini(iniFile.string());
  WithIniUpdate(ini, [&] {
    for (int i = 0; i < 4; ++i) ini.DeleteKey(MainSection, "PW" + std::to_string(i));
  });
  return true;
}

void TProgramSettings::AddRecentFile(const std::string& file) {
  RecentFiles.erase(std::remove(RecentFiles.begin(), RecentFiles.end(), file), RecentFiles.end());
  RecentFiles.insert(RecentFiles.begin(), file);
  if (RecentFiles.size() > static_cast<size_t>(MaxRecentFiles)) RecentFiles.resize(MaxRecentFiles);
}

TSettingsFormat TProgramSettings::LoadFromIniFile(TIniFile& ini, TConfigHost& host) {
  const std::string id = ini.ReadString(MainSection, "IniID");
  format_ = id == SettingsIniID      ? TSettingsFormat::Current
            : id == OldSettingsIniID ? TSettingsFormat::Old
                                     : TSettingsFormat::Unknown;
  OldFormat = format_ == TSettingsFormat::Old;
  if (format_ == TSettingsFormat::Unknown) return format_;

  host.ClearConfig();

  TWindowBounds b = host.Bounds();
  b.Left = ini.ReadInteger(MainSection, "Left", b.Left);
  b.Top = ini.ReadInteger(MainSection, "Top", b.Top);
  b.Width = ini.ReadInteger(MainSection, "Width", b.Width);
  b.Height = ini.ReadInteger(MainSection, "Height", b.Height);
  host.SetBounds(b);
  host.SetErrorPopup(ini.ReadBool(MainSection, "ErrorPopup", host.ErrorPopup()));
  host.SetAlarmPopup(ini.ReadBool(MainSection, "AlarmPopup", host.AlarmPopup()));
  if (access_.LoadFromIni(ini, MainSection)) {
    // Not left in clear until a later save that may itself need the password.
    try {
      access_.SaveToIni(ini, MainSection);
    } catch (const EIniFileError& e) {
      host.WriteProgramLog(std::string("Settings: passwords not stored hashed: ") + e.what());
    }
  }

  RecentFiles.clear();
  for (const std::string& key : ini.ReadSection(RecentSection)) {
    if (!StartsWithNoCase(key, "CfgFile")) continue;
    const std::string value = ini.ReadString(RecentSection, key);
    if (value.empty()) continue;
    const fs::path file = StoredPath(value);
    std::error_code ec;
    if (fs::is_regular_file(file, ec)) RecentFiles.push_back(file.string());
  }

  const std::string protocol = ini.ReadString(MainSection, "ProtocolName", ProtocolName);
  if (protocol != ProtocolName) {
    // A protocol of another build would make every new configuration fail.
    if (FindProtocolEntry(protocol, nullptr)) {
      for (TNexComSocket* line : host.ComSockets()) {
        line->SetProtocolName(protocol);
        line->CustomizeTrackList();
      }
      ProtocolName = protocol;
    } else {
      host.WriteProgramLog("Settings: protocol \"" + protocol + "\" is not registered; \"" + ProtocolName +
                           "\" stays proposed");
    }
  }
  ComNumber = ini.ReadInteger(MainSection, "ComNumber", ComNumber);
  MultiSensor = ini.ReadBool(MainSection, "Vindrel", false);
  const int baud = ini.ReadInteger(MainSection, "BaudRateIdx", BaudRateIdx);
  if (baud >= 0 && baud < WizardBaudCount) BaudRateIdx = baud;
  host.SetToolBarPosition(ini.ReadInteger(MainSection, "ToolBarLeft", host.ToolBarLeft()),
                          ini.ReadInteger(MainSection, "ToolBarTop", host.ToolBarTop()));
  if (ini.ReadBool(MainSection, "ToolBarVisible", host.ToolBarVisible()) != host.ToolBarVisible())
    host.RunShowToolbar();

  const std::string language = ini.ReadString(MainSection, "LanguageFile");
  host.OpenLanguage(language.empty() ? language : StoredPath(language).string());
  host.BuildLanguageMenu();
  return format_;
}

void TProgramSettings::SaveToIniFile(TIniFile& ini, const TConfigHost& host) const {
  WithIniUpdate(ini, [&] {
    // A file of another kind is replaced, not mixed with settings.
    if (format_ == TSettingsFormat::Unknown)
      for (const std::string& section : ini.ReadSections()) ini.EraseSection(section);

    // Until its conversion an old file keeps its identification, so that a
    // conversion that failed runs again at the next start.
    ini.WriteString(MainSection, "IniID", OldFormat ? OldSettingsIniID : SettingsIniID);
    const TWindowBounds b = host.Bounds();
    ini.WriteInteger(MainSection, "Left", b.Left);
    ini.WriteInteger(MainSection, "Top", b.Top);
    ini.WriteInteger(MainSection, "Width", b.Width);
    ini.WriteInteger(MainSection, "Height", b.Height);
    ini.WriteBool(MainSection, "ErrorPopup", host.ErrorPopup());
    ini.WriteBool(MainSection, "AlarmPopup", host.AlarmPopup());
    ini.WriteString(MainSection, "ProtocolName", ProtocolName);
    ini.WriteInteger(MainSection, "ComNumber", ComNumber);
    ini.WriteBool(MainSection, "Vindrel", MultiSensor);
    ini.WriteInteger(MainSection, "BaudRateIdx", BaudRateIdx);
    ini.WriteBool(MainSection, "ToolBarVisible", host.ToolBarVisible());
    ini.WriteInteger(MainSection, "ToolBarLeft", host.ToolBarLeft());
    ini.WriteInteger(MainSection, "ToolBarTop", host.ToolBarTop());

    ini.EraseSection(RecentSection);
    for (size_t i = 0; i < RecentFiles.size(); ++i)
      ini.WriteString(RecentSection, "CfgFile" + std::to_string(i), RecentFiles[i]);

    if (const std::string language = host.LanguageFile(); !language.empty())
      ini.WriteString(MainSection, "LanguageFile", language);
    access_.SaveToIni(ini, MainSection);

    ini.EraseSection(PortSection);
    for (const auto& [number, path] : TSerialPortMap::Save())
      ini.WriteString(PortSection, std::to_string(number), path);
  });
}

std::vector<std::string> LoadSerialPorts(const TIniFile& ini) {
  std::map<int, std::string> section;
  std::vector<std::string> problems;
  for (const std::string& key : ini.ReadSection(PortSection)) {
    const bool digits = !key.empty() && key.size() <= 3 &&
                        std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isdigit(c); });
    if (digits)
      section[std::stoi(key)] = ini.ReadString(PortSection, key);
    else
      problems.push_back("[SerialPorts] " + key + ": not a port number");
  }
  std::vector<std::string> more = TSerialPortMap::Load(section);
  problems.insert(problems.end(), more.begin(), more.end());
  return problems;
}
