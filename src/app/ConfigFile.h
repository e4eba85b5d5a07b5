#pragma once
// Configuration files (".cfg"): one complete measuring set-up each. Sections
// in the order a save makes them: "Main" (identification, main window
// bounds, central alarm colours, simulation switch), "Creation" (the
// objects: "TL" + i track lists, "CS" + i lines, "VW" + n view windows, each
// valued with the component name that also names its section), the track
// lists' sections, "StatButtons", the lines' sections, the views' sections.

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/ConfigHost.h"
#include "recording/TrackFile.h"

class TIniFile;
class TProgramSettings;

inline constexpr const char* CfgIniID = "Vindrel Cfg File";

class EConfigError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The view kind of a component name: the first of "BARGRAPH",
// "SCROLLINGIMAGE", "DIGITVIEW", "GRAPH", "LISTVIEW", "VINDRELVIEW",
// "INSTRUMENTVIEW", "SETVALUEVIEW", "VIDEOVIEW" found in the upper-cased name
// ("vfBarGraph_1" also holds "GRAPH"). None for any other name.
std::optional<TViewKind> ViewKindFromName(std::string_view componentName);
// The form name of the kind's first window ("vfDigitView").
const char* ViewKindFormName(TViewKind kind);

// Names from a file become section names, log file names and the like:
// only a letter or "_" followed by letters, digits and "_" is taken.
bool IsValidComponentName(std::string_view name);

class TConfigFile {
public:
  // dataPath: the program's data folder, where stored device setup folders
  // may lie besides the configuration's own folder.
  TConfigFile(TConfigHost& host, std::filesystem::path dataPath, std::string cfgFile = {});
  ~TConfigFile();

  // The current configuration file (its case kept).
  const std::string& CfgFile() const { return cfgFile_; }
  void SetFileName(std::string cfgFile) { cfgFile_ = std::move(cfgFile); }
  // The configuration file object (given to the devices' setup dialogs);
  // opened again only when the file name changed.
  TIniFile& Ini();

  // Reads CfgFile. A file whose "IniID" is not CfgIniID changes nothing and
  // gives false; otherwise the configuration is cleared and rebuilt: main
  // window, track lists, record buttons, lines, views. An error of the file
  // ends the reading there (what was read stays) and leaves as exception.
  bool LoadFromCfgFile();
  // Result of the last LoadFromCfgFile.
  bool ConfigValid() const { return valid_; }

  // Writes the configuration to CfgFile, replacing the file at once: a
  // failed save leaves the previous file as it was and raises
  // EConfigError("Write Error CfgFile") (a failing view or device raises its
  // own error). Each line's device setup folder becomes CfgFile without
  // extension + "_devices/".
  void SaveToCfgFile();

  // True when the system setup changed something, or a view window or a
  // line has unsaved changes. Setting false clears all of them.
  bool ConfigChanged() const;
  void SetConfigChanged(bool changed);

  // A settings file of the old format also holds a configuration: it is
  // loaded from there, the settings file is written in the new format (its
  // old-format flag cleared) and the configuration is saved in configPath
  // under the settings file's name with ".cfg" (a free variant of it when
  // that exists). CfgFile stays as it was. Returns the file written.
  std::string ConvertOldFormat(TIniFile& settingsIni, TProgramSettings& settings,
                               const std::filesystem::path& configPath);

private:
  void Load(TIniFile& ini);
  void SaveTo(const std::string& fileName);
  TIniFile& IniFor(const std::string& fileName);

  TConfigHost& host_;
  std::filesystem::path dataPath_;
  std::string cfgFile_;
  std::unique_ptr<TIniFile> ini_;
  bool valid_ = false;
  bool changed_ = false;
};

// Installs the track file recorder for every track list: recordings go to
// recordingsFolder. A list whose stored file name lies outside it (a file
// name taken from a configuration) records into a new file there instead.
// onFailure and onNote as for TTrackFileRecorder::Start.
void InstallConfinedTrackFileRecorder(const std::string& recordingsFolder, TRecordingFailure onFailure = {},
                                      TRecordingNote onNote = {});
