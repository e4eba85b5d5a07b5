// The bus master's own bookkeeping: registries, devices, frame pool,
// communication log, UI-thread checks, groups and language texts.

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "bus/NexComSocket.h"
#include "recording/IniFile.h"
#include "recording/TrackList.h"
#include "serial/NexCommSimulation.h"
#include "support/TestDevice.h"
#include "support/TestLine.h"

namespace {

class TOtherDevice : public TTestDevice {
public:
  using TTestDevice::TTestDevice;
  std::string GetDevType() override { return "OTHER"; }
};

std::string ErrorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(NexComSocket, NewLineWithoutProtocolsHasNoDevices) {
  if (!ProtocolRegistry().empty()) GTEST_SKIP() << "a family registered itself earlier in this process";
  TNexComSocket s;
  EXPECT_EQ(s.ProtocolName(), "");
  s.SetDeviceCount(2);
  EXPECT_EQ(s.DeviceCount(), 0);
}

TEST(NexComSocket, Registries) {
  TTestDevice::Register();
  EXPECT_EQ(ErrorOf([] { FindDeviceEntry("ZZ"); }), "Device ZZ not registered !");
  const TDeviceRegistryEntry e = FindDeviceEntry("TD");
  EXPECT_EQ(e.EnableText, "TD");
  EXPECT_TRUE(e.Enabled);
  EXPECT_EQ(e.DefaultBaudRate, br9600);
  TProtocolRegistryEntry p;
  ASSERT_TRUE(FindProtocolEntry("TestProtocol", &p));
  EXPECT_EQ(p.DeviceClass, e.ProtocolClass);
  EXPECT_TRUE(p.Available);

  TTestBus bus;
  EXPECT_EQ(ErrorOf([&] { bus.Socket().SetProtocolName("Nope"); }), "ProtocolName Nope not registered!");
  bus.Configure({0, 1});
  TNexCustomDevice* first = bus.Socket().Devices(0);
  bus.Socket().SetProtocolName("TestProtocol");  // the same name keeps the objects
  EXPECT_EQ(bus.Socket().Devices(0), first);
}

TEST(NexComSocket, SimulatedDevicesGetTheirNumbersAsAddresses) {
  TTestBus bus;
  bus.Socket().SetDeviceCount(3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(bus.Device(i).DevAddrNo(), i);
    EXPECT_EQ(bus.Device(i).ComponentName(), "Device" + std::to_string(i + 1));
    EXPECT_EQ(bus.Device(i).Caption(), "Sensor " + std::to_string(i + 1));
    EXPECT_EQ(bus.Device(i).DisplayName(), "Device " + std::to_string(i + 1));
  }
  TTestBus single;
  single.Socket().SetDeviceCount(1);
  EXPECT_EQ(single.Device(0).DevAddrNo(), -1);  // the family's default
  single.Socket().SetDeviceCount(0);
  EXPECT_EQ(single.Socket().DeviceCount(), 0);
  EXPECT_FALSE(single.Socket().LineConfigured);
}

TEST(NexComSocket, ChangeAndRemoveDevices) {
  TTestInstruments::Place({1});
  TTestBus bus;
  bus.Configure({0, 1, 2});
  TNexComSocket& s = bus.Socket();
  TNexCustomDevice* old = s.Devices(1);
  TNexCustomDevice* fresh = s.ChangeDevice(old, &TNexCustomDevice::NewDevice<TOtherDevice>);
  EXPECT_EQ(s.Devices(1), fresh);
  EXPECT_EQ(fresh->GetDevType(), "OTHER");
  EXPECT_EQ(fresh->ComponentName(), "Device2");
  EXPECT_EQ(fresh->DevAddrNo(), 1);  // taken over
  EXPECT_EQ(s.ReplacedDevice(), old);
  EXPECT_EQ(old->ComponentName(), "oldDevice2");
  EXPECT_EQ(ErrorOf([&] { s.ChangeDevice(old, &TNexCustomDevice::NewDevice<TOtherDevice>); }),
            "Can't find Device to change!");

  TTrackList& tracks = bus.Tracks();
  bus.Open();
  bus.Connect();  // only the instrument at address 1 answers
  s.DestroyUninitializedDevices();
  ASSERT_EQ(s.DeviceCount(), 1);
  EXPECT_EQ(s.Devices(0), fresh);
  EXPECT_EQ(fresh->DevIdx, 0);
  ASSERT_EQ(tracks.ListCount(), 1);
  EXPECT_EQ(fresh->Tracks(), tracks.Sets(0));
  EXPECT_EQ(tracks.Sets(0)->TrackName(0), "Tobj");
  EXPECT_EQ(tracks.Sets(0)->Caption(), fresh->Caption());
}

TEST(NexComSocket, FramePoolGrowsOnlyWhenAllAreInUse) {
  TNexComSocket s;
  TFrameMsg* a = s.GetFrameMsg();
  EXPECT_EQ(s.FrameMsgPoolSize(), 1);
  EXPECT_FALSE(a->Free);
  a->Count = 5;
  TFrameMsg* b = s.GetFrameMsg();
  EXPECT_NE(a, b);
  EXPECT_EQ(s.FrameMsgPoolSize(), 2);
  TFrameMsg* released = a;
  s.ReleaseFrameMsg(a);
  EXPECT_EQ(a, nullptr);
  TFrameMsg* again = s.GetFrameMsg();
  EXPECT_EQ(again, released);
  EXPECT_EQ(again->Count, 0);  // cleared
  EXPECT_EQ(s.FrameMsgPoolSize(), 2);

  TFrameMsg foreign;
  TFrameMsg* f = &foreign;
  EXPECT_THROW(s.ReleaseFrameMsg(f), EReleaseFrameMsgError);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(s.FailedReleaseCount, 1);
  s.ReleaseFrameMsg(f);  // nil: nothing
}

TEST(NexComSocket, LogKeepsLinesWhileTheFileCannotBeOpened) {
  TTempDir dir;
  TNexComSocket s;
  s.SetComponentName("ComSocket3");
  s.AppDataPath = dir.Path();
  s.WriteLog("never");  // logging off: no file
  EXPECT_FALSE(std::filesystem::exists(s.LogFileName()));

  s.SetLogLevel(1);
  EXPECT_EQ(s.LogFileName(), dir.Path() + "ComSocket3.log.txt");
  ASSERT_TRUE(std::filesystem::exists(s.LogFileName()));
  std::filesystem::remove(s.LogFileName());
  std::filesystem::create_directory(s.LogFileName());  // in the way of the file
  s.WriteLog("first");
  s.WriteLog("second");
  EXPECT_EQ(s.PendingLogLines(), 2);
  std::filesystem::remove(s.LogFileName());
  s.WriteLog("third");
  EXPECT_EQ(s.PendingLogLines(), 0);
  const auto lines = ReadLines(s.LogFileName());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("MainThrd  first"), std::string::npos);
  EXPECT_NE(lines[1].find("MainThrd  second"), std::string::npos);
  EXPECT_NE(lines[2].find("MainThrd  third"), std::string::npos);
}

TEST(NexComSocket, UiThreadOperationsRefuseWorkers) {
  TNexComSocket s;
  std::string error;
  bool notified = false;
  std::thread([&] {
    error = ErrorOf([&] { s.CheckMainThread("SetTrackList"); });
    s.Notify([&] { notified = true; });  // an unregistered thread: nothing
  }).join();
  EXPECT_EQ(error, "MainThread Error in SetTrackList!  CurrentThread: Unknown  ");
  EXPECT_FALSE(notified);
  s.Notify([&] { notified = true; });
  EXPECT_TRUE(notified);
}

TEST(NexComSocket, DynamicGroups) {
  TTestBus bus;
  bus.Configure({0, 1});
  TNexComSocket& s = bus.Socket();
  s.BuildDynGroupList();
  ASSERT_EQ(s.DynGroupCount(), 2);
  EXPECT_EQ(s.GetDynGroup(0).Caption, "Tobj");
  EXPECT_EQ(s.GetDynGroup(1).ID, 1);
  EXPECT_EQ(ErrorOf([&] { s.GetDynGroup(2); }), "Dynamic Group Index out of bounds");
}

TEST(NexComSocket, LanguageTextsReplaceTheBuiltInOnes) {
  TTempDir dir;
  {
    TIniFile lng(dir.Path() + "Deutsch.LNG");
    lng.WriteString("ComSocket", "StateRespStart", "Warte auf Antwort");
    lng.WriteString("ComSocket", "Loop", "Schleife");
  }
  TIniFile lng(dir.Path() + "Deutsch.LNG");
  TNexComSocket s;
  s.LoadLanguage(&lng, "ComSocket");
  EXPECT_EQ(TransferStateText(StateRespStart), "Warte auf Antwort");
  EXPECT_EQ(TransferStateText(StateRespEnd), "Wait for End Response");
  EXPECT_EQ(s.DisplayName(), "Schleife 1");
  EXPECT_EQ(s.LngFile(), &lng);
  ResetBusTexts();
  EXPECT_EQ(s.DisplayName(), "Loop 1");
}

TEST(NexComSocket, SetupChangedCoversTheDevices) {
  TTestBus bus;
  bus.Configure({0, 1});
  EXPECT_FALSE(bus.Socket().SetupChanged());
  bus.Device(1).SetupChanged = true;
  EXPECT_TRUE(bus.Socket().SetupChanged());
  bus.Socket().SetSetupChanged(false);
  EXPECT_FALSE(bus.Device(1).SetupChanged);
}

TEST(NexComSocket, SimulatedAnswerComesFromTheAddressedDevice) {
  TTestInstruments::Place({0, 1});
  TTestBus bus;
  bus.Configure({0, 1});
  uint8_t answer[64];
  const std::string request = "001?ID\r";
  int delay = 20;
  int length = static_cast<int>(request.size());
  EXPECT_EQ(bus.Socket().SimulateAnswer(reinterpret_cast<const uint8_t*>(request.data()), answer, 9600, delay, length),
            1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(answer), length), "001!IDTD1\r\n");
  const std::string nobody = "007?ID\r";
  length = static_cast<int>(nobody.size());
  EXPECT_EQ(bus.Socket().SimulateAnswer(reinterpret_cast<const uint8_t*>(nobody.data()), answer, 9600, delay, length),
            -1);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(delay, 0);
}

TEST(NexComSocket, TimeOutsFollowTheCharacterTime) {
  TTestBus bus;
  bus.Configure({0});
  TNexComSocket& s = bus.Socket();
  bus.Open();
  EXPECT_EQ(s.CharsToMs(3), 4u);      // 3 x 1.0417 ms rounded, + 1
  EXPECT_EQ(s.CharsToMs(100), 105u);  // 104.17
  TCommTimeouts t;
  ASSERT_TRUE(CommOps.GetCommTimeouts(s.ComHandle(), &t));
  EXPECT_EQ(t.ReadIntervalTimeout, 4u);
  EXPECT_EQ(t.ReadTotalTimeoutMultiplier, 4u);
  EXPECT_EQ(t.ReadTotalTimeoutConstant, 2000u);
  EXPECT_EQ(t.WriteTotalTimeoutConstant, 2000u);
}

TEST(NexComSocket, DriverLinesFollowTheDriverMode) {
  struct TCase {
    TDriverMode Mode;
    bool RtsTx, DtrTx, RtsRx, DtrRx;
  };
  const TCase cases[] = {
      {dmNone, false, false, false, false},         {dmRTS, true, false, false, false},
      {dmDTR, false, true, false, false},           {dmRTSnDTR, true, false, false, true},
      {dmRTSon, true, false, true, false},          {dmRTSDTRon, true, true, true, true},
      {dmRTSonDTRoff, true, false, true, false},
  };
  TTestBus bus;
  bus.Configure({0});
  bus.Open();
  TNexComSocket& s = bus.Socket();
  for (const TCase& c : cases) {
    s.SetRTS(false);
    s.SetDTR(false);
    s.DriverMode = c.Mode;
    s.SetDriverLine(true);
    EXPECT_EQ(s.RTS(), c.RtsTx) << int(c.Mode);
    EXPECT_EQ(s.DTR(), c.DtrTx) << int(c.Mode);
    s.SetDriverLine(false);
    EXPECT_EQ(s.RTS(), c.RtsRx) << int(c.Mode);
    EXPECT_EQ(s.DTR(), c.DtrRx) << int(c.Mode);
  }
}
