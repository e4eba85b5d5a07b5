#include "app/ConfigFile.h"

#include <algorithm>
#include <cctype>

#include "app/ComSocketConfig.h"
#include "app/Folders.h"
#include "app/ProgramSettings.h"
#include "bus/NexComSocket.h"
#include "recording/IniFile.h"
#include "recording/NameCompare.h"
#include "recording/TrackFile.h"
#include "recording/TrackList.h"
#include "serial/NexCommSimulation.h"

namespace fs = std::filesystem;

namespace {

struct TViewKindName {
  const char* Text;  // looked for in the upper-cased component name
  TViewKind Kind;
  const char* FormName;
};

// In the order of the search: "vfBarGraph" must be found before "GRAPH".
constexpr TViewKindName ViewKinds[] = {
    {"BARGRAPH", TViewKind::BarGraph, "vfBarGraph"},
    {"SCROLLINGIMAGE", TViewKind::ThermoProfile, "vfScrollingImage"},
    {"DIGITVIEW", TViewKind::Digital, "vfDigitView"},
    {"GRAPH", TViewKind::Graph, "vfGraph"},
    {"LISTVIEW", TViewKind::RecordList, "vfListView"},
    {"VINDRELVIEW", TViewKind::BusList, "vfVindrelView"},
    {"INSTRUMENTVIEW", TViewKind::Instrument, "vfInstrumentView"},
    {"SETVALUEVIEW", TViewKind::SetValue, "vfSetValueView"},
    {"VIDEOVIEW", TViewKind::Video, "vfVideoView"},
};

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}


class TBusyCursor {
public:
  explicit TBusyCursor(TConfigHost& host) : host_(host) { host_.SetBusy(true); }
  ~TBusyCursor() { host_.SetBusy(false); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
  TConfigHost& host_;
};

const char* const MainSection = "Main";
const char* const CreationSection = "Creation";
const char* const ButtonSection = "StatButtons";

}  // namespace

std::optional<TViewKind> ViewKindFromName(std::string_view componentName) {
  const std::string name = Upper(componentName);
  for (const TViewKindName& k : ViewKinds)
    if (name.find(k.Text) != std::string::npos) return k.Kind;
  return std::nullopt;
}

const char* ViewKindFormName(TViewKind kind) {
  for (const TViewKindName& k : ViewKinds)
    if (k.Kind == kind) return k.FormName;
  return "";
}

bool IsValidComponentName(std::string_view name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

TConfigFile::TConfigFile(TConfigHost& host, fs::path dataPath, std::string cfgFile)
    : host_(host), dataPath_(std::move(dataPath)), cfgFile_(std::move(cfgFile)) {}

TConfigFile::~TConfigFile() = default;

TIniFile& TConfigFile::IniFor(const std::string& fileName) {
  if (!ini_ || ini_->FileName() != fileName) ini_ = std::make_unique<TIniFile>(fileName);
  return *ini_;
}

TIniFile& TConfigFile::Ini() { return IniFor(cfgFile_); }

bool TConfigFile::LoadFromCfgFile() {
  valid_ = false;
  auto ini = std::make_unique<TIniFile>(cfgFile_);
  if (ini->ReadString(MainSection, "IniID") != CfgIniID) return false;
  valid_ = true;
  ini_ = std::move(ini);
  Load(*ini_);
  return true;
}

void TConfigFile::Load(TIniFile& ini) {
  TBusyCursor busy(host_);
  host_.ClearConfig();

  TWindowBounds b = host_.Bounds();
  b.Left = ini.ReadInteger(MainSection, "Left", b.Left);
  b.Top = ini.ReadInteger(MainSection, "Top", b.Top);
  b.Width = ini.ReadInteger(MainSection, "Width", b.Width);
  b.Height = ini.ReadInteger(MainSection, "Height", b.Height);
  host_.SetBounds(b);
  for (int i = 0; i < 5; ++i)
    host_.SetAlarmColor(i, static_cast<uint32_t>(ini.ReadInteger(MainSection, "AlarmColor" + std::to_string(i), 0)));
  SelectCommSimulation(ini.ReadBool(MainSection, "Simulation", true));

  // One list of the objects for the three passes.
  const std::vector<std::string> keys = ini.ReadSection(CreationSection);
  std::vector<std::string> made;  // each name is also its object's section
  auto pass = [&](std::string_view prefix, auto&& make) {
    for (const std::string& key : keys) {
      if (!StartsWithNoCase(key, prefix)) continue;
      const std::string name = ini.ReadString(CreationSection, key);
      if (!IsValidComponentName(name))
        throw EConfigError("Creation: " + key + " \"" + name + "\" is not a valid component name");
      if (std::any_of(made.begin(), made.end(), [&](const std::string& n) { return SameName(n, name); }))
        throw EConfigError("Creation: " + key + " \"" + name + "\" names another object already");
      made.push_back(name);
      make(name);
    }
  };

  pass("TL", [&](const std::string& name) {
    TTrackList& list = host_.NewTrackList();
    list.SetComponentName(name);
    list.ReadFromIni(ini, name);
  });

  host_.RemoveStatButtons();
  for (int i = 0;; ++i) {
    const std::string button = "BtnStatRec" + std::to_string(i);
    const std::string text = ini.ReadString(ButtonSection, button + "Text");
    if (text.empty()) break;
    const int listIdx = ini.ReadInteger(ButtonSection, button + "Idx", -1);
    host_.CreateStatButton(text, ini.ReadString(ButtonSection, button + "Hint"), listIdx);
  }

  const fs::path configFolder = fs::absolute(StoredPath(ini.FileName())).parent_path();
  pass("CS", [&](const std::string& name) {
    TNexComSocket& line = host_.NewComSocket();
    line.SetComponentName(name);
    InitFromFile(line, ini, name, TLineConfigContext{host_.TrackLists(), dataPath_, configFolder});
  });

  pass("VW", [&](const std::string& name) {
    const std::optional<TViewKind> kind = ViewKindFromName(name);
    if (!kind) return;  // the diagnostic window, or a kind of another version
    if (TConfigView* view = host_.CreateView(*kind, name)) view->ReadFromIni(ini, name);
  });

  for (TNexComSocket* line : host_.ComSockets()) line->FreeReplacedDevice();
  SetConfigChanged(false);
}

void TConfigFile::SaveToCfgFile() { SaveTo(cfgFile_); }

void TConfigFile::SaveTo(const std::string& fileName) {
  TBusyCursor busy(host_);
  TIniFile* opened = nullptr;
  try {
    opened = &IniFor(fileName);
  } catch (const EIniFileError&) {
    ini_.reset();
    throw EConfigError("Write Error CfgFile");
  }
  TIniFile& ini = *opened;

  const std::vector<TNexComSocket*> lines = host_.ComSockets();
  std::vector<std::string> setupPaths;
  for (const TNexComSocket* line : lines) setupPaths.push_back(line->DevSetupPath);
  // Nothing reaches the file before EndUpdate, so a failure on the way
  // leaves the previous file; the object is read again from it.
  auto undo = [&] {
    for (size_t i = 0; i < lines.size(); ++i) lines[i]->DevSetupPath = setupPaths[i];
    ini_.reset();
  };

  ini.BeginUpdate();
  try {
    for (const std::string& section : ini.ReadSections()) ini.EraseSection(section);

    ini.WriteString(MainSection, "IniID", CfgIniID);
    const TWindowBounds b = host_.Bounds();
    ini.WriteInteger(MainSection, "Left", b.Left);
    ini.WriteInteger(MainSection, "Top", b.Top);
    ini.WriteInteger(MainSection, "Width", b.Width);
    ini.WriteInteger(MainSection, "Height", b.Height);
    for (int i = 0; i < 5; ++i)
      ini.WriteInteger(MainSection, "AlarmColor" + std::to_string(i), static_cast<int>(host_.AlarmColor(i)));
    ini.WriteBool(MainSection, "Simulation", CommSimulationSelected());

    const std::vector<TTrackList*> lists = host_.TrackLists();
    for (size_t i = 0; i < lists.size(); ++i) {
      const std::string& name = lists[i]->ComponentName();
      ini.WriteString(CreationSection, "TL" + std::to_string(i), name);
      lists[i]->WriteToIni(ini, name);
    }

    for (const TStatButtonInfo& button : host_.StatButtons()) {
      ini.WriteString(ButtonSection, button.Name + "Text", button.Text);
      ini.WriteString(ButtonSection, button.Name + "Hint", button.Hint);
      ini.WriteInteger(ButtonSection, button.Name + "Idx", button.ListIdx);
    }

    const std::string setupFolder = fs::path(fileName).replace_extension().string() + "_devices/";
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& name = lines[i]->ComponentName();
      ini.WriteString(CreationSection, "CS" + std::to_string(i), name);
      lines[i]->DevSetupPath = setupFolder;
      SaveToIniFile(*lines[i], ini, name);
    }

    int n = 1;
    for (TConfigView* view : host_.Views()) {
      const std::string name = view->ViewName();
      ini.WriteString(CreationSection, "VW" + std::to_string(n++), name);
      view->WriteToIni(ini, name);
    }
  } catch (...) {
    undo();
    throw;
  }
  try {
    ini.EndUpdate();
  } catch (const EIniFileError&) {
    undo();
    throw EConfigError("Write Error CfgFile");
  }
  SetConfigChanged(false);
}

bool TConfigFile::ConfigChanged() const {
  if (changed_) return true;
  for (const TConfigView* view : host_.Views())
    if (view->SetupChanged()) return true;
  for (const TNexComSocket* line : host_.ComSockets())
    if (line->SetupChanged()) return true;
  return false;
}

void TConfigFile::SetConfigChanged(bool changed) {
  changed_ = changed;
  if (changed) return;
  for (TConfigView* view : host_.Views()) view->SetSetupChanged(false);
  for (TNexComSocket* line : host_.ComSockets()) line->SetSetupChanged(false);
}

std::string TConfigFile::ConvertOldFormat(TIniFile& settingsIni, TProgramSettings& settings,
                                          const fs::path& configPath) {
  valid_ = true;
  Load(settingsIni);

  const std::string stem = fs::path(settingsIni.FileName()).stem().string();
  fs::path target = configPath / (stem + ".cfg");
  std::error_code ec;
  for (int n = 2; fs::exists(target, ec); ++n) target = configPath / (stem + " (" + std::to_string(n) + ").cfg");
  SaveTo(target.string());

  // Only once the configuration is safe: a failed save converts again at
  // the next start.
  settings.OldFormat = false;
  settings.SaveToIniFile(settingsIni, host_);
  return target.string();
}

void InstallConfinedTrackFileRecorder(const std::string& recordingsFolder, TRecordingFailure onFailure,
                                      TRecordingNote onNote) {
  TTrackList::SetRecorderFactory([folder = recordingsFolder, onFailure = std::move(onFailure),
                                  onNote = std::move(onNote)](TTrackList& list) {
    if (!list.FileName.empty()) {
      const fs::path stored = StoredPath(list.FileName);
      list.FileName = IsInsideFolder(stored, folder) ? stored.string() : std::string();
    }
    return std::unique_ptr<TTrackListRecorder>(TTrackFileRecorder::Start(list, folder, onFailure, onNote));
  });
}
