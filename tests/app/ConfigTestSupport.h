#pragma once
// A main window for the settings and configuration tests: real lines, track
// lists and devices of two small test families, record buttons and view
// windows that store a few keys, in a temporary folder.

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/ConfigHost.h"
#include "bus/NexComSocket.h"
#include "bus/NexCustomDevice.h"
#include "recording/IniFile.h"
#include "recording/IniUpdate.h"
#include "recording/TrackList.h"

namespace cfgtest {

namespace fs = std::filesystem;

struct TTempDir {
  fs::path path;
  TTempDir() {
    std::string t = (fs::temp_directory_path() / "vindrel-config-XXXXXX").string();
    path = mkdtemp(t.data());
  }
  ~TTempDir() { fs::remove_all(path); }
};

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// ---------------------------------------------------------------- devices
// Family "TH" is the protocol device of "HART"; "TX" a HART family that the
// generic device turns into when a file names it; "TA" the "ASCII" device.
// Each keeps one number in its device setup file, as the families keep
// their instrument setup there.
class TCfgDevice : public TNexCustomDevice {
public:
  TCfgDevice(TNexComSocket* socket, const std::string& family) : TNexCustomDevice(socket, 2) {
    DevFamily = family;
    std::string ext = family;
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    SetupFileExt = ".ds" + ext;
    SetupHeader.Ident = SetupFileIdent(family);
  }

  int SetupValue = 0;  // the instrument setup kept in the setup file

  void InitSimulation() override {}
  void SetConnected(bool value) override { connected_ = value; }
  void SetInitialized(bool value) override { initialized_ = value; }
  void SetDevAddrNo(int64_t address) override { devAddrNo_ = address; }
  std::string GetDynamicValueName(int i) override { return i == 0 ? "Object temperature" : "Internal"; }
  std::string GetDynamicValueShort(int i) override { return i == 0 ? "Tobj" : "Tint"; }
  int GetDynamicValueGroup(int i) override { return i; }
  std::string GetDevAddrStr() override { return DevAddrStr; }
  void SetDevAddrStr(const std::string& text) override { DevAddrStr = text; }
  std::string GetDevType() override { return DevFamily + "-TYPE"; }
  std::string GetSerialText() override { return ""; }
  bool GetBurstMode() override { return false; }
  void SetBurstMode(bool) override {}
  int GetUnitCode() override { return 0; }
  void SetUnitCode(int) override {}
  void ReadLanguage(const TIniFile&, const std::string&) override {}
  void WriteLanguage(TIniFile&, const std::string&) override {}
  bool ApplyLineSettings() override { return true; }
  bool IsFrameForDevice(const TFrameMsg&) override { return false; }
  int64_t GetFrameAddress(const TFrameMsg&) override { return -1; }
  bool ProcessFrame(TFrameMsg&) override { return false; }
  std::string FrameToText(const std::string& text) override { return text; }
  std::string BuildReadFrame(const std::string& code) override { return code; }
  std::string BuildAnswerPrefix(const std::string& code) override { return code; }
  std::string BuildWriteFrame(const std::string& code, const std::string&) override { return code; }
  int SimulateAnswer(const std::string&, std::string&, int, int&) override { return 0; }
  void RequestDynamicData() override {}
  int WriteSetupFromFile() override { return 1; }

  void SetDevType(const std::string& code) override {
    if (code == DevFamily || !ComSocket()) return;
    for (const TDeviceRegistryEntry& e : DeviceRegistry())
      if (e.FamilyCode == code) {
        ComSocket()->ChangeDevice(this, e.DeviceClass);
        return;
      }
  }

  void LoadConfig(TIniFile& ini, const std::string& section) override {
    TNexCustomDevice::LoadConfig(ini, section);
    std::array<uint8_t, 4> block{};
    if (ReadSetupFile(SetupFileName(), {std::span<uint8_t>(block)}) == TSetupFileResult::OK)
      SetupValue = block[0] | block[1] << 8 | block[2] << 16 | block[3] << 24;
  }
  void SaveConfig(TIniFile& ini, const std::string& section) override {
    TNexCustomDevice::SaveConfig(ini, section);
    std::filesystem::create_directories(ComSocket()->DevSetupPath);
    const uint32_t v = static_cast<uint32_t>(SetupValue);
    const std::array<uint8_t, 4> block{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    WriteSetupFile(SetupFileName(), {std::span<const uint8_t>(block)});
  }
};

template <const char* Family>
class TFamilyDevice : public TCfgDevice {
public:
  explicit TFamilyDevice(TNexComSocket* socket) : TCfgDevice(socket, Family) {}
};

inline constexpr char HartFamily[] = "TH";
inline constexpr char HartSpecialFamily[] = "TX";
inline constexpr char AsciiFamily[] = "TA";

inline void RegisterTestFamilies() {
  static const bool done = [] {
    using H = TFamilyDevice<HartFamily>;
    using X = TFamilyDevice<HartSpecialFamily>;
    using A = TFamilyDevice<AsciiFamily>;
    RegisterDeviceFamily("TH", "TH-TYPE", br1200, "HART", &TNexCustomDevice::NewDevice<H>,
                         &TNexCustomDevice::NewDevice<H>);
    RegisterDeviceFamily("TX", "TX-TYPE", br1200, "HART", &TNexCustomDevice::NewDevice<H>,
                         &TNexCustomDevice::NewDevice<X>);
    RegisterDeviceFamily("TA", "TA-TYPE", br9600, "ASCII", &TNexCustomDevice::NewDevice<A>,
                         &TNexCustomDevice::NewDevice<A>);
    return true;
  }();
  (void)done;
}

// ---------------------------------------------------------------- views

class TTestView : public TConfigView {
public:
  TTestView(TViewKind kind, std::string name) : Kind(kind), Name(std::move(name)) {}

  TViewKind Kind;
  std::string Name;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  std::string Caption;
  bool Changed = false;
  bool FailWrite = false;

  std::string ViewName() const override { return Name; }
  void ReadFromIni(const TIniFile& ini, const std::string& section) override {
    Left = ini.ReadInteger(section, "Left", 0);
    Top = ini.ReadInteger(section, "Top", 0);
    Width = ini.ReadInteger(section, "Width", 200);
    Height = ini.ReadInteger(section, "Height", 150);
    Caption = ini.ReadString(section, "Caption", "ViewForm");
    Changed = true;  // placing the window marks it, as moving it does
  }
  void WriteToIni(TIniFile& ini, const std::string& section) override {
    if (FailWrite) throw std::runtime_error("view cannot write");
    WithIniUpdate(ini, [&] {
      ini.WriteInteger(section, "Left", Left);
      ini.WriteInteger(section, "Top", Top);
      ini.WriteInteger(section, "Width", Width);
      ini.WriteInteger(section, "Height", Height);
      ini.WriteString(section, "Caption", Caption);
    });
  }
  bool SetupChanged() const override { return Changed; }
  void SetSetupChanged(bool changed) override { Changed = changed; }
};

// ---------------------------------------------------------------- main window

class TTestHost : public TConfigHost {
public:
  TTestHost() { RegisterTestFamilies(); }
  ~TTestHost() override { ClearConfig(); }

  TNexComponent MainWindow;
  TWindowBounds WindowBounds{5, 6, 1024, 768};
  std::array<uint32_t, 5> Colors{16711680, 16776960, 0, 65535, 255};
  int BusyDepth = 0;
  int Clears = 0;
  std::vector<std::string> Log;
  std::vector<std::unique_ptr<TTrackList>> Lists;
  std::vector<TStatButtonInfo> Buttons;
  std::vector<std::unique_ptr<TNexComSocket>> Lines;
  std::vector<std::unique_ptr<TTestView>> ViewWindows;
  std::set<TViewKind> Unavailable;
  std::string ProtocolProposal = "ASCII";  // what NewComSocket gives a new line

  bool Error = false, Alarm = false, ToolBar = true;
  int ToolLeft = 0, ToolTop = 0;
  int ShowToolbarRuns = 0;
  std::string Language;
  int LanguageMenus = 0;

  TTestView& View(size_t i) { return *ViewWindows.at(i); }

  TWindowBounds Bounds() const override { return WindowBounds; }
  void SetBounds(const TWindowBounds& b) override { WindowBounds = b; }
  uint32_t AlarmColor(int status) const override { return Colors.at(status); }
  void SetAlarmColor(int status, uint32_t color) override { Colors.at(status) = color; }
  void SetBusy(bool busy) override { BusyDepth += busy ? 1 : -1; }
  void WriteProgramLog(const std::string& line) override { Log.push_back(line); }

  void ClearConfig() override {
    ++Clears;
    for (auto& l : Lines) {
      l->SetPollDynamicData(false);
      l->SetTrackList(nullptr);
      l->SetOpen(false);
    }
    ViewWindows.clear();
    Lines.clear();
    Lists.clear();
    Buttons.clear();
  }

  std::vector<TTrackList*> TrackLists() const override {
    std::vector<TTrackList*> out;
    for (auto& l : Lists) out.push_back(l.get());
    return out;
  }
  TTrackList& NewTrackList() override {
    Lists.push_back(std::make_unique<TTrackList>(&MainWindow));
    Lists.back()->SetComponentName(FreeName("TrackList", Lists.size()));
    return *Lists.back();
  }

  std::vector<TStatButtonInfo> StatButtons() const override { return Buttons; }
  void RemoveStatButtons() override { Buttons.clear(); }
  void CreateStatButton(const std::string& text, const std::string& hint, int listIdx) override {
    if (listIdx < 0 || listIdx >= static_cast<int>(Lists.size())) return;
    Buttons.push_back({"BtnStatRec" + std::to_string(Buttons.size()), text, hint, listIdx});
  }

  std::vector<TNexComSocket*> ComSockets() const override {
    std::vector<TNexComSocket*> out;
    for (auto& l : Lines) out.push_back(l.get());
    return out;
  }
  TNexComSocket& NewComSocket() override {
    Lines.push_back(std::make_unique<TNexComSocket>(&MainWindow));
    Lines.back()->SetComponentName(FreeName("ComSocket", Lines.size()));
    Lines.back()->SetProtocolName(ProtocolProposal);
    return *Lines.back();
  }

  std::vector<TConfigView*> Views() const override {
    std::vector<TConfigView*> out;
    for (auto& v : ViewWindows) out.push_back(v.get());
    return out;
  }
  TConfigView* CreateView(TViewKind kind, const std::string& name) override {
    if (Unavailable.count(kind)) return nullptr;
    ViewWindows.push_back(std::make_unique<TTestView>(kind, name));
    return ViewWindows.back().get();
  }

  bool ErrorPopup() const override { return Error; }
  void SetErrorPopup(bool on) override { Error = on; }
  bool AlarmPopup() const override { return Alarm; }
  void SetAlarmPopup(bool on) override { Alarm = on; }
  bool ToolBarVisible() const override { return ToolBar; }
  void RunShowToolbar() override {
    ++ShowToolbarRuns;
    ToolBar = !ToolBar;
  }
  int ToolBarLeft() const override { return ToolLeft; }
  int ToolBarTop() const override { return ToolTop; }
  void SetToolBarPosition(int left, int top) override {
    ToolLeft = left;
    ToolTop = top;
  }
  std::string LanguageFile() const override { return Language; }
  void OpenLanguage(const std::string& fileName) override { Language = fileName; }
  void BuildLanguageMenu() override { ++LanguageMenus; }

private:
  std::string FreeName(const std::string& base, size_t n) const {
    for (;; ++n) {
      const std::string name = base + std::to_string(n);
      if (!MainWindow.FindComponent(name)) return name;
    }
  }
};

}  // namespace cfgtest
