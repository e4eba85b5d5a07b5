#include "bus/NexCustomDevice.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "bus/BusTexts.h"
#include "bus/NexComSocket.h"
#include "recording/IniFile.h"
#include "recording/NexTracks.h"
#include "serial/UiDispatcher.h"
#include "support/TestDevice.h"

namespace fs = std::filesystem;

namespace {

// A device of the test family whose value groups and short names a test sets.
class TGroupDevice : public TTestDevice {
public:
  TGroupDevice(TNexComSocket* socket, std::vector<std::pair<std::string, int>> values)
      : TTestDevice(socket), values_(std::move(values)) {}
  int GetDynamicValueCount() const override { return static_cast<int>(values_.size()); }
  std::string GetDynamicValueShort(int i) override { return values_[i].first; }
  int GetDynamicValueGroup(int i) override { return values_[i].second; }

private:
  std::vector<std::pair<std::string, int>> values_;
};

class TempDir {
public:
  TempDir() {
    path = fs::temp_directory_path() /
           ("devicebase-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  std::string file(const std::string& name) const { return (path / name).string(); }
  fs::path path;
};

}  // namespace

TEST(DeviceBase, NewDataReachesTracksAndListeners) {
  auto device = TNexCustomDevice::Create<TTestDevice>(nullptr);
  int notified = 0;
  device->OnDynamicData = [&](TNexCustomDevice* sender) {
    EXPECT_EQ(sender, device.get());
    ++notified;
  };
  device->DynValues = {512.5f, 21.0f};
  device->NewDynamicData();
  EXPECT_EQ(notified, 1) << "a device without tracks still tells its listeners";

  TTracks tracks;
  tracks.SetTrackCount(2);
  device->SetTracks(&tracks);
  EXPECT_EQ(tracks.DataSource(), device.get());
  device->NewDynamicData();
  ASSERT_EQ(tracks.EntryCount(), 1);
  EXPECT_FLOAT_EQ(tracks.Entry(0).Values[0], 512.5f);
  EXPECT_FLOAT_EQ(tracks.Entry(0).Values[1], 21.0f);
  EXPECT_EQ(notified, 2);

  device->SetTracks(nullptr);
  EXPECT_EQ(tracks.DataSource(), nullptr);
}

TEST(DeviceBase, ForgetsDestroyedTracks) {
  auto device = TNexCustomDevice::Create<TTestDevice>(nullptr);
  {
    TTracks tracks;
    tracks.SetTrackCount(2);
    device->SetTracks(&tracks);
  }
  EXPECT_EQ(device->Tracks(), nullptr);
  device->NewDynamicData();  // must not touch the freed set
}

TEST(DeviceBase, NewDataOnlyOnTheUiThread) {
  auto device = TNexCustomDevice::Create<TTestDevice>(nullptr);
  bool raised = false;
  std::thread worker([&] {
    try {
      device->NewDynamicData();
    } catch (const EMainThreadError&) {
      raised = true;
    }
  });
  worker.join();
  EXPECT_TRUE(raised);
}

TEST(DeviceBase, MalfunctionSubstitutesValuesOnce) {
  auto device = TNexCustomDevice::Create<TTestDevice>(nullptr);
  TTracks tracks;
  tracks.SetTrackCount(2);
  device->SetTracks(&tracks);
  device->DynValues = {100.0f, 25.0f};

  device->SetCommMalfunction(true);
  EXPECT_TRUE(device->CommMalfunction());
  EXPECT_EQ(device->DynValues, device->SubstituteValues);
  EXPECT_FLOAT_EQ(device->DynValues[0], -999.9f);
  device->DynValues[0] = 300.0f;
  device->SetCommMalfunction(true);
  EXPECT_FLOAT_EQ(device->DynValues[0], 300.0f) << "a second set changes nothing";

  device->DevMalFunctionDynData();
  ASSERT_EQ(tracks.EntryCount(), 1);
  EXPECT_FLOAT_EQ(tracks.Entry(0).Values[0], -999.9f) << "malfunction data are the substitute values";
}

TEST(DeviceBase, UnitTextFollowsScaleExceptForNonTemperatureGroups) {
  auto device = TNexCustomDevice::Create<TGroupDevice>(
      nullptr, std::vector<std::pair<std::string, int>>{{"Tobj", 0}, {"Emi", 300}, {"I", 301}});
  device->SetScaleStr("\xB0" "C");
  EXPECT_EQ(device->GetDynamicValueUnit(0), "\xB0" "C");
  EXPECT_EQ(device->GetDynamicValueUnit(1), "");
  EXPECT_EQ(device->GetDynamicValueUnit(2), "");
}

TEST(DeviceBase, DynamicGroupsMergeSortedAndMap) {
  using V = std::vector<std::pair<std::string, int>>;
  struct Case {
    const char* what;
    std::vector<V> devices;
    std::vector<std::pair<std::string, int>> groups;
  } cases[] = {
      {"same name, same group", {{{"Tobj", 0}}, {{"Tobj", 0}}}, {{"Tobj", 0}}},
      {"two names, same group", {{{"Tobj", 0}}, {{"T1", 0}}}, {{"Tobj/T1", 0}}},
      {"a name that is a prefix of a listed one is still added",
       {{{"Tobj", 0}, {"T1", 0}}, {{"T", 0}}},
       {{"Tobj/T1/T", 0}}},
      {"sorted by group code",
       {{{"Emi", 300}, {"Tobj", 0}}, {{"Tint", 1}, {"Trans", 400}}},
       {{"Tobj", 0}, {"Tint", 1}, {"Emi", 300}, {"Trans", 400}}},
  };
  for (const Case& c : cases) {
    std::vector<std::shared_ptr<TGroupDevice>> devices;
    for (const V& v : c.devices) devices.push_back(TNexCustomDevice::Create<TGroupDevice>(nullptr, v));
    TDynGroupList list;
    for (auto& d : devices) d->MergeDynGroups(list);
    ASSERT_EQ(list.size(), c.groups.size()) << c.what;
    for (size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(list[i].Caption, c.groups[i].first) << c.what;
      EXPECT_EQ(list[i].ID, c.groups[i].second) << c.what;
    }
    for (auto& d : devices) {
      d->MapDynGroups(list);
      for (int i = 0; i < d->GetDynamicValueCount(); ++i)
        EXPECT_EQ(list[d->GroupIndexMap[i]].ID, d->GetDynamicValueGroup(i)) << c.what << ": value " << i;
    }
  }
}

TEST(DeviceBase, StatusAndMalfunctionMessages) {
  TNexComSocket socket;
  std::vector<std::pair<TDevStatusType, std::string>> messages;
  socket.OnDeviceStatus = [&](TNexCustomDevice*, TDevStatusType type, const std::string& text) {
    messages.emplace_back(type, text);
  };
  auto device = TNexCustomDevice::Create<TTestDevice>(&socket);

  device->StatusText = "Lens dirty";
  device->NewDeviceStatus();
  device->DevMalFunctionOn();
  device->DevMalFunctionOn();
  device->DevMalFunctionOff();
  device->DevMalFunctionOff();
  device->StatusText = "Laser failure";
  device->DevMalFunctionOn();

  const std::vector<std::pair<TDevStatusType, std::string>> want{
      {dsDeviceStatus, "Lens dirty"},
      {dsDevMalfunction, "Internal Device Malfunction detected"},
      {dsDevMalfunction, "Internal Device Malfunction vanished"},
      {dsDevMalfunction, "Laser failure"},
  };
  EXPECT_EQ(messages, want);
  EXPECT_TRUE(device->StatusText.empty());
}

TEST(DeviceBase, ConfigurationRoundTrip) {
  TempDir dir;
  TIniFile ini(dir.file("line.cfg"));
  auto a = TNexCustomDevice::Create<TTestDevice>(nullptr);
  a->SetComponentName("Device2");
  a->SetCaption("Furnace");
  a->SetDevAddrNo(12);
  a->SetScaleStr("\xB0" "F");
  a->SetDevBaudRate(br115200);
  a->GroupIndexMap = {3, 1};
  a->DevFamily = "TD";
  a->SaveConfig(ini, "ComSocket1");

  EXPECT_EQ(ini.ReadString("ComSocket1", "Device2DevFamily"), "TD");
  EXPECT_EQ(ini.ReadString("ComSocket1", "Device2DevType"), "TDTEST");
  EXPECT_EQ(ini.ReadString("ComSocket1", "Device2DevAddrNo"), "12");
  EXPECT_EQ(ini.ReadString("ComSocket1", "Device2BaudRate"), "115200");
  EXPECT_EQ(ini.ReadString("ComSocket1", "Device2DynGroupListIndexMask"), "3 1");
  EXPECT_FALSE(ini.ValueExists("ComSocket1", "Device2Tracks"));

  auto b = TNexCustomDevice::Create<TTestDevice>(nullptr);
  b->SetComponentName("Device2");
  b->LoadConfig(ini, "ComSocket1");
  EXPECT_EQ(b->Caption(), "Furnace");
  EXPECT_EQ(b->DevAddrNo(), 12);
  EXPECT_EQ(b->ScaleStr(), "\xB0" "F");
  EXPECT_EQ(b->DevBaudRate(), br115200);
  EXPECT_EQ(b->GroupIndexMap, (std::vector<int>{3, 1}));

  ini.WriteString("ComSocket1", "Device2BaudRate", "12345");
  EXPECT_THROW(b->LoadConfig(ini, "ComSocket1"), EWrongBaudRate);
}

TEST(DeviceBase, SetupFileOfAnotherFamilyIsRefused) {
  TempDir dir;
  TNexComSocket socket;
  socket.DevSetupPath = dir.path.string() + "/";
  socket.Caption = "Loop/1";
  auto device = TNexCustomDevice::Create<TTestDevice>(&socket);
  device->SetCaption("../Kiln:2");
  const std::string name = device->SetupFileName();
  EXPECT_EQ(fs::path(name).parent_path(), dir.path) << "captions cannot leave the setup folder: " << name;
  EXPECT_EQ(fs::path(name).extension(), ".dstd");

  const std::vector<uint8_t> block{1, 2, 3};
  ASSERT_TRUE(device->WriteSetupFile(name, {std::span<const uint8_t>(block), {}, {}, {}}));
  std::vector<uint8_t> back(3);
  EXPECT_EQ(device->ReadSetupFile(name, {std::span(back), {}, {}, {}}), TSetupFileResult::OK);
  EXPECT_EQ(back, block);

  auto other = TNexCustomDevice::Create<TTestDevice>(&socket);
  other->SetupHeader.Ident = SetupFileIdent("QJ");
  EXPECT_EQ(other->ReadSetupFile(name, {std::span(back), {}, {}, {}}), TSetupFileResult::WrongID);
  EXPECT_EQ(other->SetupFileResultText(TSetupFileResult::WrongID), "Not a correct file for this device");
}

TEST(DeviceBase, DialogsNeedAnInitialisedDevice) {
  TempDir dir;
  TDeviceDialogs::Clear();
  std::vector<TDeviceMessage> shown;
  TDeviceDialogs::SetMessageBox([&](const TDeviceMessage& m) { shown.push_back(m); });
  std::vector<std::string> opened;
  TDeviceDialogs::Register("TD", TDeviceDialogKind::Setup,
                           [&](const TDeviceDialogRequest& r) { opened.push_back("setup " + r.HelpFile); });
  TDeviceDialogs::Register("TD", TDeviceDialogKind::Maintenance,
                           [&](const TDeviceDialogRequest& r) { opened.push_back("maintenance " + r.HelpFile); });
  TDeviceDialogs::SetHelpFolder(dir.path.string());
  std::ofstream(dir.file("TD_Deutsch.chm")) << "x";
  TIniFile german(dir.file("Deutsch.LNG"));
  german.WriteString("Main", "Language", "Deutsch");
  TIniFile french(dir.file("Francais.LNG"));
  french.WriteString("Main", "Language", "Francais");

  auto device = TNexCustomDevice::Create<TTestDevice>(nullptr);
  device->SetCaption("Kiln");
  device->ShowSetupDialog(nullptr, &german);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Key, "DevNotInit");
  EXPECT_EQ(shown[0].Text, "Device # not initialized!");
  EXPECT_EQ(shown[0].CaptionKey, "Warning");
  EXPECT_EQ(shown[0].Param, "Kiln");
  EXPECT_TRUE(opened.empty());

  // Initialised (through the family's own state), the dialogs open.
  struct TOpenDevice : TTestDevice {
    using TTestDevice::TTestDevice;
    void Init() { initialized_ = true; }
  };
  auto ready = TNexCustomDevice::Create<TOpenDevice>(nullptr);
  ready->Init();
  ready->ShowSetupDialog(nullptr, &german);
  ready->ShowSetupDialog(nullptr, &french);
  ready->ShowMaintenanceDialog(nullptr, &german);  // the family has no maintenance
  const std::vector<std::string> want{"setup " + dir.file("TD_Deutsch.chm"), "setup " + dir.file("TD_English.chm")};
  EXPECT_EQ(opened, want);

  // A family without its setup dialog says so instead of doing nothing.
  std::vector<std::string> missing;
  TDeviceDialogs::SetMissingDialogReport([&](const std::string& text) { missing.push_back(text); });
  TDeviceDialogs::Register("TD", TDeviceDialogKind::Setup, nullptr);
  EXPECT_FALSE(TDeviceDialogs::Has("TD", TDeviceDialogKind::Setup));
  EXPECT_TRUE(TDeviceDialogs::Has("TD", TDeviceDialogKind::Maintenance));
  ready->SetCaption("Oven");
  ready->ShowSetupDialog(nullptr, &german);
  device->ShowSetupDialog(nullptr, &german);  // not initialised either: the missing dialog is what counts
  EXPECT_EQ(missing, (std::vector<std::string>{"No setup dialog for Oven (TD)", "No setup dialog for Kiln (TD)"}));
  EXPECT_EQ(opened, want);
  EXPECT_EQ(shown.size(), 1u);
  TDeviceDialogs::Clear();
}

TEST(DeviceBase, ProgressCountsOrIsSuspended) {
  auto device = TNexCustomDevice::Create<TTestDevice>(nullptr);
  std::vector<std::string> calls;
  device->OnProgressInit = [&](void*, const std::string& name, int n) {
    calls.push_back("init " + name + " " + std::to_string(n));
  };
  device->OnProgress = [&](void*, int count) { calls.push_back("step " + std::to_string(count)); };

  device->ProgressInit("Read Device Setup", 2, false);
  device->DoProgress();
  device->DoProgress();
  device->ProgressInit("", 0, false);
  device->DoProgress();  // ended: nothing
  device->ProgressInit("Write Device Setup", 5, true);
  device->DoProgress();  // suspended: nothing shown
  const std::vector<std::string> want{"init Read Device Setup 2", "step 1", "step 2", "init  0"};
  EXPECT_EQ(calls, want);
  EXPECT_FALSE(device->ProgressActive());
}
