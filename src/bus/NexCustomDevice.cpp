#include "bus/NexCustomDevice.h"

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <sstream>

#include "bus/BusTexts.h"
#include "bus/NexComSocket.h"
#include "recording/FileNames.h"
#include "recording/FormatProfile.h"
#include "recording/IniFile.h"
#include "recording/NexTracks.h"
#include "recording/TrackList.h"
#include "serial/UiDispatcher.h"

// ---------------------------------------------------------------- dialogs

namespace {

struct TDialogRegistry {
  std::mutex mutex;
  std::map<std::pair<std::string, TDeviceDialogKind>, TDeviceDialogFactory> factories;
  TDeviceMessageBox messageBox;
  std::function<void(const std::string&)> missingReport;
  std::string helpFolder;
};

TDialogRegistry& dialogRegistry() {
  static TDialogRegistry r;
  return r;
}

bool fileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string replaceHash(std::string text, const std::string& param) {
  const size_t p = text.find('#');
  if (p != std::string::npos) text.replace(p, 1, param);
  return text;
}

}  // namespace

void TDeviceDialogs::Register(const std::string& family, TDeviceDialogKind kind, TDeviceDialogFactory factory) {
  TDialogRegistry& r = dialogRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (factory)
    r.factories[{family, kind}] = std::move(factory);
  else
    r.factories.erase({family, kind});
}

TDeviceDialogFactory TDeviceDialogs::Find(const std::string& family, TDeviceDialogKind kind) {
  TDialogRegistry& r = dialogRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.factories.find({family, kind});
  return it == r.factories.end() ? TDeviceDialogFactory() : it->second;
}

void TDeviceDialogs::Clear() {
  TDialogRegistry& r = dialogRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.factories.clear();
  r.messageBox = nullptr;
  r.missingReport = nullptr;
  r.helpFolder.clear();
}

void TDeviceDialogs::SetMissingDialogReport(std::function<void(const std::string& text)> report) {
  TDialogRegistry& r = dialogRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.missingReport = std::move(report);
}

void TDeviceDialogs::ReportMissingDialog(const std::string& text) {
  std::function<void(const std::string&)> report;
  {
    TDialogRegistry& r = dialogRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    report = r.missingReport;
  }
  if (report) report(text);
}

void TDeviceDialogs::SetMessageBox(TDeviceMessageBox box) {
  TDialogRegistry& r = dialogRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.messageBox = std::move(box);
}

void TDeviceDialogs::ShowMessage(const TDeviceMessage& message) {
  TDeviceMessageBox box;
  {
    TDialogRegistry& r = dialogRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    box = r.messageBox;
  }
  if (box)
    box(message);
  else
    ShowException(replaceHash(message.Text, message.Param));
}

void TDeviceDialogs::SetHelpFolder(const std::string& folder) {
  TDialogRegistry& r = dialogRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.helpFolder = folder;
  if (!r.helpFolder.empty() && r.helpFolder.back() != '/') r.helpFolder += '/';
}

std::string TDeviceDialogs::HelpFolder() {
  TDialogRegistry& r = dialogRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.helpFolder;
}

// ---------------------------------------------------------------- device

TNexCustomDevice::TNexCustomDevice(TNexComSocket* socket, int dynamicValueCount)
    : TNexComponent(socket), socket_(socket), baudIndex_(br9600) {
  const size_t n = dynamicValueCount > 0 ? static_cast<size_t>(dynamicValueCount) : 0;
  DynValues.assign(n, 0.0f);
  SubstituteValues.assign(n, SubstituteValueDefault);
  RangeMin.assign(n, DefaultDynRangeMin);
  RangeMax.assign(n, DefaultDynRangeMax);
  ValueFormatters.assign(n, ValueToStrOf(DefaultValueFormatter));
  GroupIndexMap.resize(n);
  for (size_t i = 0; i < n; ++i) GroupIndexMap[i] = static_cast<int>(i);
}

void TNexCustomDevice::AfterConstruction() {
  if (socket_ && !socket_->LineConfigured) socket_->LineConfigured = ApplyLineSettings();
}

TNexCustomDevice::~TNexCustomDevice() {
  if (!tracks_) return;
  // Tracks live on the UI thread; a worker that let go of the device last
  // hands the detaching over.
  try {
    if (isUiThread())
      SetTracks(nullptr);
    else
      runOnUiThread([this] { SetTracks(nullptr); });
  } catch (...) {
  }
}

void TNexCustomDevice::TakeOver(TNexCustomDevice& old) {
  SetDevBaudRate(old.DevBaudRate());
  DevAddrStr = old.DevAddrStr;
  SetDevAddrNo(old.DevAddrNo());
  SetCaption(old.Caption());
  OnProgress = old.OnProgress;
  OnProgressInit = old.OnProgressInit;
  OnDynamicData = old.OnDynamicData;
  old.OnProgress = nullptr;
  old.OnProgressInit = nullptr;
}

void TNexCustomDevice::SetDevBaudRate(int baudIndex) {
  if (LogLevel() > 5)
    WriteLog("CustomDevice SetDevBaudRate: " + std::to_string(BaudrateValue(static_cast<TBaudrate>(baudIndex))) +
             " old:" + std::to_string(BaudrateValue(static_cast<TBaudrate>(baudIndex_.load()))));
  baudIndex_ = baudIndex;
}

int TNexCustomDevice::GetDynamicValueCount() const { return static_cast<int>(DynValues.size()); }

std::string TNexCustomDevice::GetDynamicValueUnit(int i) {
  return GetDynamicValueGroup(i) >= 300 ? std::string() : scaleStr_;
}

void TNexCustomDevice::SetCommMalfunction(bool value) {
  if (commMalfunction_ == value) return;
  commMalfunction_ = value;
  if (value) DynValues = SubstituteValues;
}

void TNexCustomDevice::SetDevType(const std::string&) {}
char TNexCustomDevice::GetDevMarker() { return ' '; }
bool TNexCustomDevice::HasMaintenance() { return false; }
bool TNexCustomDevice::QueryCapability(int) { return false; }
bool TNexCustomDevice::SupportsFullDuplex() { return false; }
bool TNexCustomDevice::NextScanBaudRate() { return false; }
void TNexCustomDevice::VideoOff() {}
void TNexCustomDevice::VideoOn() {}

std::string TNexCustomDevice::GetErrorText(uint32_t errorBits) { return ComErrorText(errorBits); }

// ---------------------------------------------------------------- notifications

void TNexCustomDevice::CheckMainThread(const std::string& name) const {
  if (socket_) {
    socket_->CheckMainThread(name);
  } else if (!isUiThread()) {
    throw EMainThreadError("MainThread Error in " + name + "!");
  }
}

void TNexCustomDevice::Notify(const std::function<void()>& fn) const {
  if (socket_)
    socket_->Notify(fn);
  else if (isUiThread())
    fn();
}

void TNexCustomDevice::NewDeviceStatus() {
  CheckMainThread("NewDeviceStatus");
  if (socket_ && socket_->OnDeviceStatus) socket_->OnDeviceStatus(this, dsDeviceStatus, StatusText);
  StatusText.clear();
}

void TNexCustomDevice::DevMalFunctionOn() {
  CheckMainThread("DevMalFunctionOn");
  if (DevMalfunction) return;
  DevMalfunction = true;
  const std::string text = StatusText.empty() ? BusText("DevMalFuncOn") : StatusText;
  StatusText.clear();
  if (socket_ && socket_->OnDeviceStatus) socket_->OnDeviceStatus(this, dsDevMalfunction, text);
}

void TNexCustomDevice::DevMalFunctionOff() {
  CheckMainThread("DevMalFunctionOff");
  if (!DevMalfunction) return;
  DevMalfunction = false;
  if (socket_ && socket_->OnDeviceStatus) socket_->OnDeviceStatus(this, dsDevMalfunction, BusText("DevMalFuncOff"));
}

void TNexCustomDevice::DevMalFunctionDynData() {
  CheckMainThread("DevMalFunctionDynData");
  DevMalFunctionOn();
  if (tracks_) tracks_->AddEntry(SubstituteValues, DateTimeNow());
  if (OnDynamicData) OnDynamicData(this);
}

void TNexCustomDevice::NewDynamicData() {
  if (LogLevel() > 9) WriteLog("TNexCustomDevice.NewDynamicData");
  CheckMainThread("NewDynamicData");
  if (tracks_) tracks_->AddEntry(DynValues, DateTimeNow());
  if (OnDynamicData) OnDynamicData(this);
}

void TNexCustomDevice::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Notify([this] {
    CheckMainThread("SetCaptionNotification");
    if (OnCaptionChanged) OnCaptionChanged(this);
    if (tracks_ && DispatchToTracks) tracks_->SetCaption(caption_);
  });
}

void TNexCustomDevice::SetScaleStr(const std::string& scale) {
  if (scale == scaleStr_) return;
  scaleStr_ = scale;
  Notify([this] {
    CheckMainThread("DispatchScaleStrChange");
    if (LogLevel() > 4) WriteLog(ComponentName() + " " + caption_ + " DispatchScaleStrChange:" + scaleStr_);
    if (OnScaleStrChanged) OnScaleStrChanged(this);
    if (tracks_ && DispatchToTracks) {
      const int n = GetDynamicValueCount();
      if (LogLevel() > 4) WriteLog("DynamicValueCount " + std::to_string(n));
      for (int i = 0; i < n; ++i) tracks_->SetScaleStr(i, GetDynamicValueUnit(i));
      tracks_->NotifyScaleStr();
    }
    // Every device of the line follows a changed unit, recorded or not.
    if (initialized_ && socket_) socket_->SetDeviceUnitCodes(GetUnitCode());
  });
}

void TNexCustomDevice::DispatchAddrChange() {
  Notify([this] {
    CheckMainThread("DispatchAddrChange");
    if (LogLevel() > 4) WriteLog(ComponentName() + " " + caption_ + " DispatchAddrChange");
    if (OnDevAddrChanged) OnDevAddrChanged(this);
    if (tracks_ && DispatchToTracks) {
      try {
        tracks_->NotifySourceAddr();
      } catch (...) {
        WriteLog(ComponentName() + " " + caption_ + " DispatchAddrChangeChange  =======> Exception");
      }
    }
  });
}

void TNexCustomDevice::SetTracks(TTracks* tracks) {
  if (tracks == tracks_) return;
  const auto handler = TTrackNotifyEvent::Of<&TNexCustomDevice::TracksDestroyed>(this);
  if (tracks_) {
    tracks_->Unsubscribe(tnDestroyTracks, handler);
    if (tracks_->DataSource() == this) tracks_->SetDataSource(nullptr);
  }
  tracks_ = tracks;
  if (tracks_) {
    tracks_->Subscribe(tnDestroyTracks, 0, handler);
    tracks_->SetDataSource(this);
  }
}

void TNexCustomDevice::TracksDestroyed(TNexComponent* sender, int, int) {
  if (sender == tracks_) tracks_ = nullptr;
}

bool TNexCustomDevice::OpenCom() const { return socket_ && socket_->Open(); }

void TNexCustomDevice::SetOpenCom(bool open) {
  if (!socket_) throw std::runtime_error("No Socket Connection!");
  socket_->SetOpen(open);
}

std::string TNexCustomDevice::DisplayName() const {
  return socket_ ? socket_->DeviceDisplayName(this) : BusText("Device") + " " + std::to_string(DevIdx + 1);
}

bool TNexCustomDevice::LogEnabled() const { return socket_ && socket_->LogEnabled(); }
int TNexCustomDevice::LogLevel() const { return socket_ ? socket_->LogLevel() : 0; }
void TNexCustomDevice::WriteLog(const std::string& text) const {
  if (socket_) socket_->WriteLog(text);
}

// ---------------------------------------------------------------- progress

void TNexCustomDevice::ProgressInit(const std::string& name, int number, bool suspend) {
  if (LogEnabled())
    WriteLog("PROGRESSINFO: " + name + " n:" + std::to_string(number) + " suspend:" + (suspend ? "1" : "0"));
  if (!OnProgressInit) {
    progressActive_ = progressSuspended_ = false;
    return;
  }
  progressActive_ = !name.empty() && number > 0 && !suspend;
  progressSuspended_ = suspend;
  progressName_ = name;
  progressNumber_ = number;
  progressCount_ = 0;
  if (suspend) return;
  Notify([this] {
    if (LogLevel() > 5)
      WriteLog("SetProgressInfoNotification: " + progressName_ + " n:" + std::to_string(progressNumber_));
    if (OnProgressInit) OnProgressInit(this, progressName_, progressNumber_);
  });
}

void TNexCustomDevice::DoProgress() {
  if (progressActive_) {
    ++progressCount_;
    if (LogLevel() > 5) WriteLog("DoProgress: Count:" + std::to_string(progressCount_));
    Notify([this] {
      if (OnProgress) OnProgress(this, progressCount_);
    });
  } else if (progressSuspended_) {
    --progressNumber_;
    if (LogLevel() > 5) WriteLog("DoProgress: Number:" + std::to_string(progressNumber_));
  }
}

// ---------------------------------------------------------------- groups

void TNexCustomDevice::MergeDynGroups(TDynGroupList& list) {
  const int n = GetDynamicValueCount();
  for (int i = 0; i < n; ++i) {
    const int code = GetDynamicValueGroup(i);
    const std::string shortName = GetDynamicValueShort(i);
    auto it = list.begin();
    for (; it != list.end(); ++it) {
      if (it->ID == code) {
        // Compare whole names: "T" is not already in "Tobj/T1".
        bool listed = false;
        std::istringstream parts(it->Caption);
        for (std::string part; std::getline(parts, part, '/');) listed = listed || part == shortName;
        if (!listed) it->Caption += "/" + shortName;
        break;
      }
      if (it->ID > code) {
        list.insert(it, TDynGroupEntry{shortName, code});
        break;
      }
    }
    if (it == list.end()) list.push_back(TDynGroupEntry{shortName, code});
  }
}

void TNexCustomDevice::MapDynGroups(const TDynGroupList& list) {
  const int n = std::min<int>(GetDynamicValueCount(), static_cast<int>(GroupIndexMap.size()));
  for (int i = 0; i < n; ++i) {
    const int code = GetDynamicValueGroup(i);
    for (int j = 0; j < static_cast<int>(list.size()); ++j)
      if (list[j].ID == code) GroupIndexMap[i] = j;
  }
}

// ---------------------------------------------------------------- configuration

void TNexCustomDevice::LoadConfig(TIniFile& ini, const std::string& section) {
  const std::string& n = ComponentName();
  SetCaption(ini.ReadString(section, n + "Caption", caption_));
  DevAddrMode = static_cast<uint8_t>(ini.ReadInteger(section, n + "DevAddrMode", 0));
  SetDevAddrStr(ini.ReadString(section, n + "DevAddrStr", ""));
  {
    int64_t address = -1;
    const std::string text = ini.ReadString(section, n + "DevAddrNo", "-1");
    try {
      size_t used = 0;
      address = std::stoll(text, &used);
      if (used != text.size()) address = -1;
    } catch (...) {
      address = -1;
    }
    SetDevAddrNo(address);
  }
  SetScaleStr(ini.ReadString(section, n + "ScaleStr", scaleStr_));
  baudIndex_ = DeviceBaudrate(static_cast<uint32_t>(ini.ReadInteger(section, n + "BaudRate", 9600)));
  {
    std::istringstream mask(ini.ReadString(section, n + "DynGroupListIndexMask", ""));
    int v;
    for (size_t i = 0; i < GroupIndexMap.size() && mask >> v; ++i) GroupIndexMap[i] = v;
  }
  if (socket_ && socket_->TrackList() && ini.ValueExists(section, n + "Tracks")) {
    const std::string name = ini.ReadString(section, n + "Tracks", "");
    TTrackList* list = socket_->TrackList();
    for (int i = 0; i < list->ListCount(); ++i) {
      TTracks* t = list->Sets(i);
      if (t && SameName(t->ComponentName(), name)) {
        SetTracks(t);
        break;
      }
    }
  }
}

void TNexCustomDevice::SaveConfig(TIniFile& ini, const std::string& section) {
  const std::string& n = ComponentName();
  ini.BeginUpdate();
  try {
    ini.WriteString(section, n + "DevFamily", DevFamily);
    ini.WriteString(section, n + "Caption", caption_);
    ini.WriteString(section, n + "DevType", GetDevType());
    ini.WriteInteger(section, n + "DevAddrMode", DevAddrMode);
    ini.WriteString(section, n + "DevAddrStr", GetDevAddrStr());
    ini.WriteString(section, n + "DevAddrNo", std::to_string(devAddrNo_.load()));
    ini.WriteString(section, n + "ScaleStr", scaleStr_);
    ini.WriteInteger(section, n + "BaudRate", BaudrateValue(static_cast<TBaudrate>(baudIndex_.load())));
    std::string mask;
    for (size_t i = 0; i < GroupIndexMap.size(); ++i) {
      if (i) mask += ' ';
      mask += std::to_string(GroupIndexMap[i]);
    }
    ini.WriteString(section, n + "DynGroupListIndexMask", mask);
    if (tracks_) ini.WriteString(section, n + "Tracks", tracks_->ComponentName());
  } catch (...) {
    ini.EndUpdate();
    throw;
  }
  ini.EndUpdate();
}

// ---------------------------------------------------------------- dialogs

namespace {

void showDeviceDialog(TNexCustomDevice& device, TDeviceDialogFactory factory, TIniFile* configIni,
                      const TIniFile* lngFile) {
  const std::string folder = TDeviceDialogs::HelpFolder();
  const std::string language = lngFile ? lngFile->ReadString("Main", "Language", "English") : "English";
  std::string help = folder + device.HelpPrefix + "_" + language + ".chm";
  if (!fileExists(help)) help = folder + device.HelpPrefix + "_English.chm";
  factory(TDeviceDialogRequest{device, configIni, lngFile, help});
}

bool warnNotInitialized(TNexCustomDevice& device, const TIniFile* lngFile) {
  if (device.Initialized()) return false;
  TDeviceDialogs::ShowMessage(
      TDeviceMessage{lngFile, "DevNotInit", "Device # not initialized!", "Warning", "Warning", device.Caption()});
  return true;
}

}  // namespace

void TNexCustomDevice::ShowSetupDialog(TIniFile* configIni, const TIniFile* lngFile) {
  CheckMainThread("ShowSetupDialog");
  auto factory = TDeviceDialogs::Find(DevFamily, TDeviceDialogKind::Setup);
  if (!factory) {
    TDeviceDialogs::ReportMissingDialog("No setup dialog for " + caption_ +
                                        (DevFamily.empty() ? std::string() : " (" + DevFamily + ")"));
    return;
  }
  if (warnNotInitialized(*this, lngFile)) return;
  showDeviceDialog(*this, std::move(factory), configIni, lngFile);
}

void TNexCustomDevice::ShowMaintenanceDialog(TIniFile* configIni, const TIniFile* lngFile) {
  CheckMainThread("ShowMaintenanceDialog");
  if (warnNotInitialized(*this, lngFile)) return;
  auto factory = TDeviceDialogs::Find(DevFamily, TDeviceDialogKind::Maintenance);
  if (factory && HasMaintenance()) showDeviceDialog(*this, std::move(factory), configIni, lngFile);
}

// ---------------------------------------------------------------- setup files

std::string TNexCustomDevice::SetupFileName() const {
  const std::string path = socket_ ? socket_->DevSetupPath : std::string();
  const std::string line = socket_ ? socket_->Caption : std::string();
  // An empty line caption stays empty, as in the names of existing files.
  return path + (line.empty() ? line : SanitizeFileName(line)) + "_" + SanitizeFileName(caption_) + SetupFileExt;
}

bool TNexCustomDevice::WriteSetupFile(const std::string& fileName, const TSetupBlocks& blocks) {
  return WriteSetupContainer(fileName, SetupHeader, blocks);
}

TSetupFileResult TNexCustomDevice::ReadSetupFile(const std::string& fileName, const TSetupBuffers& blocks) {
  return ReadSetupContainer(fileName, SetupHeader.Ident, blocks);
}

std::string TNexCustomDevice::SetupFileResultText(TSetupFileResult result) const {
  switch (result) {
    case TSetupFileResult::OK: return BusText("LdOK");
    case TSetupFileResult::NoFile: return BusText("LdNoFile");
    case TSetupFileResult::WrongID: return BusText("LdWrongID");
    case TSetupFileResult::ReadError: return BusText("LdFileReadError");
    case TSetupFileResult::UnitIDError: return BusText("LdUnitIDerror");
  }
  return std::string();
}
