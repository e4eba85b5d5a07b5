#pragma once
// The program settings file, one per user: window placement, the proposals
// for a new configuration, the recent configuration files, the language
// file, the password settings and the serial port numbers. The settings
// template beside the program is copied to it on the first start.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class TAccessLock;
class TConfigHost;
class TIniFile;

inline constexpr const char* SettingsIniID = "Vindrel Ini File";
// Older settings files also hold a configuration, converted once.
inline constexpr const char* OldSettingsIniID = "Zentavo-Vindrel-IniFile";
inline constexpr int MaxRecentFiles = 20;

enum class TSettingsFormat { Current, Old, Unknown };

// The titles the template supplies ("PgmName", "PgmName2", "Company").
struct TProgramTitles {
  std::string Title = "Zentavo Vindrel";
  std::string Subtitle = "Vindrel PC-Software";
  std::string Company = "Zentavo";
};
// Built-in titles without a template.
TProgramTitles ReadProgramTitles(const TIniFile* templateIni);

// The settings file object: the file is made 0600 now and at every write,
// as it holds password hashes.
std::unique_ptr<TIniFile> OpenSettingsFile(const std::string& fileName);

// First start: when iniFile does not exist, it is made from the template
// (mode 0600), without password keys: a template must not give every
// installation the same passwords. False when there was nothing to copy or
// the file exists.
bool CopySettingsTemplate(const std::filesystem::path& templateIni, const std::filesystem::path& iniFile);

// The port numbers of section "SerialPorts" (number = device path) for the
// process-wide port map. Read at start before the ports found get numbers,
// so that each number stays with its adapter. Returns what was skipped.
std::vector<std::string> LoadSerialPorts(const TIniFile& ini);

class TProgramSettings {
public:
  explicit TProgramSettings(TAccessLock& access) : access_(access) {}

  // ---- proposals for a new configuration
  std::string ProtocolName = "ASCII";
  int ComNumber = 1;
  bool MultiSensor = false;  // key "Vindrel"
  int BaudRateIdx = 0;  // the wizard's baud-rate item (WizardBauds)

  // Recent configuration files, most recent first, case kept.
  std::vector<std::string> RecentFiles;
  // Puts file at the top (moving it when listed) and keeps MaxRecentFiles.
  void AddRecentFile(const std::string& file);

  // The file read last had the old identification; cleared by its
  // conversion (TConfigFile::ConvertOldFormat).
  bool OldFormat = false;

  // Reads "Main", "ConfigFiles" and "SerialPorts". With neither
  // identification nothing is read (and the next save writes the file
  // anew). Otherwise the configuration is cleared first; recent files that
  // no longer exist are dropped; a protocol that differs from the proposal
  // is given to every line; the tool bar follows through its command; the
  // language file is opened.
  // A plain password of an older version is written back hashed at once.
  TSettingsFormat LoadFromIniFile(TIniFile& ini, TConfigHost& host);
  // "Main" in the order: "IniID", bounds, "ErrorPopup", "AlarmPopup", the
  // proposals, the tool bar; then "ConfigFiles"; then "LanguageFile" (while
  // one is open), "HoldTime" and the passwords (hashed); then "SerialPorts".
  void SaveToIniFile(TIniFile& ini, const TConfigHost& host) const;

private:
  TAccessLock& access_;
  TSettingsFormat format_ = TSettingsFormat::Current;
};
