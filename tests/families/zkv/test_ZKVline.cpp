// ZKV boxes on the simulated line: what the initialisation asks and in
// which order, head-addressed reads and writes, the new-head rule, the
// baud-rate change, setup writing and the search.

#include <gtest/gtest.h>

#include <algorithm>

#include "../ascii/AnswerCheck.h"
#include "../ascii/SimulatedLine.h"
#include "families/FamilyList.h"
#include "bus/BusThreads.h"
#include "families/zkv/ZKVdevice.h"
#include "families/zkv/ZKVsimulation.h"
#include "recording/FormatProfile.h"
#include "recording/TrackList.h"

namespace {

using R = TZKVRecord;

// What the simulated box (heads 1, 2, 3, the first with a laser, four
// outputs, firmware 2.12) is asked by its initialisation, in this order.
const std::vector<std::string> InitialisationFrames = [] {
  std::vector<std::string> f = {"?XU", "?XR", "?XU", "?EM", "?HC", "?HCR"};
  for (const char* h : {"1", "2", "3"})
    for (const char* c : {"HV", "HI", "HN", "HS", "XH", "XB", "CFDT", "CFLT", "CFHT"}) f.push_back(std::string("?") + h + c);
  for (const char* c : {"?DS", "?XV", "?U", "?EC", "?O1O", "?O2O", "?O3O", "?O4O", "?XA", "?BR", "?H1O", "?L1O",
                        "?H2O", "?L2O", "?XO1O", "?XO2O", "?H3O", "?L3O", "?H4O", "?L4O", "?XO3O", "?XO4O", "?J",
                        "?$", "?KB"})
    f.push_back(c);
  for (const char* h : {"1", "2", "3"}) {
    for (const char* c : {"HA", "XN", "ES", "E", "XG", "DG", "DO", "G", "P", "F", "AC", "A", "AA", "C", "XY", "XS",
                          "KH"})
      f.push_back(std::string("?") + h + c);
    if (std::string(h) == "1") f.push_back("?1HL");
    for (int i = 0; i < 8; ++i) {
      f.push_back(std::string(h) + "EP=" + std::to_string(i));
      f.push_back(std::string("?") + h + "EV");
      f.push_back(std::string("?") + h + "SV");
    }
  }
  f.push_back("J=L");
  return f;
}();

class ZKVLineTest : public ::testing::Test {
protected:
  void SetUp() override {
    setUiThread();
    TZKVdevice::Register();
    TAsciiSimulation::SetDefaultSeed(7);
    if (!CommSimulationSelected()) SelectCommSimulation(true);
    line.SetComNumber(23);
  }
  void TearDown() override {
    line.SetOpen(false);
    line.SetTrackList(nullptr);
  }

  // One box at `address`, its simulation prepared by prepare, initialised;
  // `from` is where the initialisation's frames begin.
  void Ready(int address = 0, const std::function<void(TZKVSimulation&)>& prepare = {}) {
    TZKVdevice::PutInstruments(line, 1);
    Box().SetDevAddrNo(address);
    if (prepare) prepare(*Box().ZKVSimulation());
    wire.Attach(line);
    line.SetOpen(true);
    from = wire.Count();
    Box().SetInitialized(true);
    ASSERT_TRUE(Box().Initialized());
  }
  TZKVdevice& Box() { return *dynamic_cast<TZKVdevice*>(line.Devices(0)); }

  TTrackList tracks;
  TNexComSocket line;
  TWireRecorder wire;
  size_t from = 0;
};

}  // namespace

TEST_F(ZKVLineTest, InitialisationAsksEachCommandOnceAndEachHeadInTurn) {
  Ready();
  EXPECT_EQ(wire.Texts(from), InitialisationFrames);
  for (size_t i = from; i < wire.Count(); ++i) EXPECT_EQ(wire.Frames()[i].Baud, 115200);
  TZKVdevice& d = Box();
  EXPECT_EQ(d.Heads(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(d.GetDynamicValueCount(), 8);
  EXPECT_EQ(d.GetDevType(), "ZKVCOMM");
  EXPECT_EQ(d.OutputCount(), 4);
  EXPECT_TRUE(d.FullBox());
  EXPECT_EQ(d.HeadText(R::HeadSerialNumber, 1), "10040002A");
  EXPECT_EQ(d.RangeMin[2], -40.0f);
  EXPECT_EQ(d.RangeMax[2], 600.0f);
  EXPECT_EQ(d.RangeMax[7], 1.0f) << "the trigger";
  EXPECT_FLOAT_EQ(d.SetpointTableEntry(2, 7), 270.0f);
  for (int h = 0; h < 3; ++h) {
    EXPECT_TRUE(d.HasCalibration(h));
    EXPECT_NEAR(d.Number(R::CaliDateTime, h), DateTimeNow(), 1.0 / 1440) << "calibrated within a minute";
  }
  const size_t sent = wire.Count();
  for (int h = 0; h < 3; ++h) EXPECT_FLOAT_EQ(d.GetEmissivity(h), 0.95f);
  EXPECT_EQ(wire.Count(), sent) << "every head's emissivity is cached";
}

TEST_F(ZKVLineTest, HeadCommandsAtABusAddress) {
  Ready(5, [](TZKVSimulation& sim) { sim.SetHeads({2, 5}); });
  TZKVdevice& d = Box();
  EXPECT_EQ(d.BuildAnswerPrefix("X$"), "005!2T");
  size_t mark = wire.Count();
  d.ForgetRead(R::Emissivity);
  EXPECT_FLOAT_EQ(d.GetEmissivity(0), 0.95f);
  d.SetEmissivity(0, 0.9f);
  d.SetEmissivity(0, 0.9f);
  d.SetTransmissivity(1, 1.0f);
  EXPECT_EQ(wire.Texts(mark), (std::vector<std::string>{"005?2E", "0052E=0.900"})) << "unchanged values send nothing";
  EXPECT_FLOAT_EQ(d.GetEmissivity(0), 0.9f);
  EXPECT_FLOAT_EQ(static_cast<float>(d.ZKVSimulation()->Number(R::Emissivity, 0)), 0.9f);

  mark = wire.Count();
  d.RequestDynamicData();
  EXPECT_EQ(wire.Texts(mark), std::vector<std::string>{"005?X$"});
  ASSERT_TRUE(WaitUntil([&] { return d.DynValues.size() == 6 && d.DynValues[0] == d.GetTempTarget(0); }));
  EXPECT_EQ(d.DynValues[3], d.GetHeadAmbient(1));
}

TEST_F(ZKVLineTest, ANewHeadGetsTheLowestFreeAddressOnce) {
  struct Case {
    std::vector<int> heads;
    bool fixed;  // the box ignores address writes
    std::vector<std::string> frames;  // between the head list and HCR
    std::vector<int> after;
  };
  const Case cases[] = {
      {{1, 2, 9}, false, {"9HA=3", "?HC"}, {1, 2, 3}},
      {{9}, false, {}, {9}},
      {{1, 2, 9}, true, {"9HA=3", "?HC"}, {1, 2, 9}},
      {{3, 9}, false, {"9HA=1", "?HC"}, {1, 3}},
  };
  for (const auto& c : cases) {
    TWireRecorder w;
    TNexComSocket l;
    l.SetComNumber(24);
    TZKVdevice::PutInstruments(l, 1);
    auto& d = *dynamic_cast<TZKVdevice*>(l.Devices(0));
    d.ZKVSimulation()->SetHeads(c.heads);
    d.ZKVSimulation()->SetHeadAddressesFixed(c.fixed);
    w.Attach(l);
    l.SetOpen(true);
    d.SetInitialized(true);
    const auto texts = w.Texts();
    const auto hc = std::find(texts.begin(), texts.end(), "?HC");
    const auto hcr = std::find(texts.begin(), texts.end(), "?HCR");
    ASSERT_TRUE(hc != texts.end() && hcr != texts.end());
    EXPECT_EQ(std::vector<std::string>(hc + 1, hcr), c.frames);
    EXPECT_EQ(d.Heads(), c.after);
    EXPECT_EQ(d.GetDynamicValueCount(), 2 * static_cast<int>(c.after.size()) + 2);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "?HC"), c.frames.empty() ? 1 : 2) << "the re-read is not cached";
    l.SetOpen(false);
  }
}

TEST_F(ZKVLineTest, ANewBaudRateIsGivenTimeAndTheDeviceFollowsTheEcho) {
  Ready();
  TZKVdevice& d = Box();
  const size_t mark = wire.Count();
  d.SetBaudRate(57600);
  d.SetBaudRate(57600);
  d.SetBaudRate(12345);  // no rate of the table: never sent
  ASSERT_EQ(wire.Texts(mark), std::vector<std::string>{"BR=057600"});
  EXPECT_EQ(wire.Frames()[mark].AnswerTimeOut, 2000);
  EXPECT_EQ(wire.Frames()[mark].Baud, 115200) << "asked at the old rate";
  EXPECT_EQ(d.AnswerTimeOut, TZKVdevice::DefaultAnswerTimeOut);
  EXPECT_EQ(d.PostTransferPause, 0u);
  EXPECT_EQ(d.DevBaudRate(), br57600);
  d.ForgetRead(R::SerialNumber);
  EXPECT_EQ(d.GetText(R::SerialNumber), "059900");
  EXPECT_EQ(wire.Frames().back().Baud, 57600) << "the box answers at its new rate";
}

TEST_F(ZKVLineTest, WriteSetupSendsChangesButNoHeadAddress) {
  Ready();
  TZKVdevice& d = Box();
  TAsciiRecord wanted = d.RecordCopy();
  wanted.SetNumber(R::HeadAddress, 7, 0);  // a file of another box
  wanted.SetNumber(R::Emissivity, 0.9, 1);
  wanted.SetNumber(R::OutputMode(1), TZKVdevice::om_0to10);
  wanted.SetNumber(R::SetpointTable, 250, R::TableElement(2, 3));
  const size_t mark = wire.Count();
  d.WriteSetup(wanted.CopySection(TAsciiSection::Setup));
  ASSERT_TRUE(WaitUntil([&] { return d.ActiveSetupWriters == 0; }));
  EXPECT_EQ(wire.Texts(mark),
            (std::vector<std::string>{"XO2O=08", "XO2O=07", "2E=0.900", "3EP=3", "3SV=0250.0"}));
  EXPECT_EQ(d.Heads(), (std::vector<int>{1, 2, 3}));
  EXPECT_FLOAT_EQ(d.SetpointTableEntry(2, 3), 250.0f);
}

TEST_F(ZKVLineTest, ASearchFindsAnInitialisedBoxWithItsTracks) {
  RegisterFamilies();
  for (const auto& e : DeviceRegistry())
    if (e.ProtocolName == AsciiProtocolName) SetDeviceEntryEnable(e.FamilyCode, e.EnableText, e.FamilyCode == "ZKV");
  // A generic device sets the line up before it is opened.
  line.SetProtocolName(AsciiProtocolName);
  line.SetDeviceCount(1);
  line.SetTrackList(&tracks);
  wire.Attach(line);
  line.SetOpen(true);
  line.SetScan(smFindFirst);
  ASSERT_TRUE(WaitUntil([&] { return line.ScanDone.IsSet(); }, 60000));
  ASSERT_GE(line.DeviceCount(), 1);
  auto* d = dynamic_cast<TZKVdevice*>(line.Devices(0));
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->Initialized());
  EXPECT_EQ(d->HeadCount(), 3);
  EXPECT_EQ(d->DevBaudRate(), br115200);
  line.CustomizeTrackList();
  ASSERT_GE(tracks.ListCount(), 1);
  EXPECT_EQ(tracks.Sets(0)->TrackCount(), 8);
  for (const auto& e : DeviceRegistry())
    if (e.ProtocolName == AsciiProtocolName) SetDeviceEntryEnable(e.FamilyCode, e.EnableText, true);
}

TEST(ZKVFamilies, TheRegistryKeepsTheMatchingOrder) {
  RegisterFamilies();
  std::vector<std::string> codes;
  for (const auto& e : DeviceRegistry()) codes.push_back(e.FamilyCode);
  EXPECT_EQ(codes, (std::vector<std::string>{"ZKV", "JV", "ZQ", "QJ", "YW", "XW", "YV", "XV", "WQ", "YD"}));
}

TEST(ZKVSimulation, AnswersAreSound) {
  TZKVSimulation sim;
  const TAsciiCommandTable& t = ZKVCommandTable();
  for (int i = 1; i < t.Count(); ++i) {
    // The table entries go through the head's pointer (EP) instead.
    if (!t[i].HasField() || t[i].Code == "EV" || t[i].Code == "SV") continue;
    for (const char* h : {"", "2"}) {
      const std::string head = h;
      const auto answer = sim.Answer("?" + head + std::string(t[i].Code) + "\r", 0);
      ASSERT_TRUE(answer);
      const std::string expect = t[i].PerHead == !head.empty() ? "" : "*";
      if (!expect.empty()) {
        EXPECT_EQ(*answer, "*\r\n") << t[i].Code << " " << head;
        continue;
      }
      std::string plain = *answer;
      if (!head.empty() && plain.starts_with("!" + head)) plain.erase(1, head.size());
      EXPECT_EQ(AsciiAnswerFault(t[i], plain, 0), "") << t[i].Code << " " << head << ": " << *answer;
    }
  }
}
