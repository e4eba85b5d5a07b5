// JV devices on the simulated HART line: the greeting at the first opening,
// searching, connecting and initialising, polling, read-once and cached
// reads, changed-value and suspended writes, background setup writes.

#include <gtest/gtest.h>

#include <thread>

#include "bus/BusThreads.h"
#include "HartBytes.h"
#include "HartLine.h"
#include "families/jv/JVdevice.h"
#include "recording/NexTracks.h"
#include "recording/TrackList.h"

namespace {

const std::string Greeting = B({0xFF, 0xFF, 0xFF, 0x82, 0, 0, 0, 0, 0, 0x6D, 0x01, 0x00, 0xEE, 0xFF});
constexpr size_t GreetingFrames = 11;

const std::vector<int> InitialisationOfRevision5 = {0,   14,  15,  16,  57,  146, 108, 147, 13,
                                                    12,  128, 130, 132, 134, 137, 139, 144, 148};
const std::vector<int> InitialisationOfRevision3 = {0, 14, 15, 16, 57, 108, 13, 12, 128, 130, 132, 134, 137, 139};

class JVLineTest : public ::testing::Test {
protected:
  void SetUp() override {
    setUiThread();
    TJVdevice::Register();
    TJVSimulation::SetDefaultSeed(3);
    if (!CommSimulationSelected()) SelectCommSimulation(true);
    line.SetComNumber(41);
    SetExceptionDisplay([this](const std::string& m) { errors.push_back(m); });
  }
  void TearDown() override {
    line.SetOpen(false);
    SetExceptionDisplay(nullptr);
    TJVSimulation::SetDefaultSeed(std::nullopt);
  }

  // count JV devices at the polling addresses 0 .. count-1; fast: the line
  // runs at 115200 baud instead of 1200 (the same frames, sooner).
  void Put(int count, bool fast = true) {
    TJVdevice::PutInstruments(line, count);
    Fast(fast);
  }
  void Fast(bool fast) {
    line.BaudRateFixed = fast;
    line.SetBaudRate(fast ? br115200 : br1200);
  }
  void Open() {
    wire.Attach(line);
    line.SetOpen(true);
  }
  void Scan(TScanMode mode = smScanConfig) {
    line.SetScan(mode);
    ASSERT_TRUE(WaitUntil([&] { return line.ScanDone.IsSet(); }, 60000)) << "the scan did not end";
  }
  // One JV device at polling address 0, initialised.
  void Ready(int count = 1) {
    Put(count);
    Open();
    Scan();
    ASSERT_EQ(line.DeviceCount(), count);
    for (int i = 0; i < count; ++i) ASSERT_TRUE(JV(i).Initialized()) << i;
  }
  TJVdevice& JV(int i = 0) { return *dynamic_cast<TJVdevice*>(line.Devices(i)); }
  void WaitForWriters(TJVdevice& d) {
    ASSERT_TRUE(WaitUntil([&] { return d.ActiveSetupWriters == 0; })) << "the setup writer did not end";
  }

  TNexComSocket line;
  THartWire wire;
  std::vector<std::string> errors;
  bool activeSeen = false, endSeen = false;
};

TEST_F(JVLineTest, TheGreetingGoesOutElevenTimesAtTheFirstOpeningOnly) {
  Put(1, false);
  Open();
  ASSERT_EQ(wire.Count(), GreetingFrames);
  for (size_t i = 0; i < wire.Count(); ++i) EXPECT_EQ(JVHexText(wire[i].Bytes), JVHexText(Greeting)) << i;
  line.SetOpen(false);
  Open();
  Serve(200);
  EXPECT_EQ(wire.Count(), GreetingFrames) << "the second opening greets nobody";
}

TEST_F(JVLineTest, FindFirstFindsTheInstrumentAtAddress7) {
  TJVSimulation instrument(7);
  Put(1);
  wire.UseInstruments({&instrument});
  Open();
  // The search starts with a new device, which sets the line up for HART
  // again: once it has, one try per address and the fast line suffice.
  line.OnScanStatus = [&](TNexComSocket*, TScanStatus status, int, int pollIdx) {
    if (status != ScanDevCheck || pollIdx != 0) return;
    line.MaxScanRetries = 1;
    Fast(true);
  };
  const size_t from = wire.Count();
  Scan(smFindFirst);
  ASSERT_EQ(line.DeviceCount(), 1);
  TJVdevice& d = JV();
  ASSERT_TRUE(d.Initialized());
  EXPECT_EQ(d.Setup().PollAddr, 7);
  ASSERT_TRUE(d.LongAddress());
  EXPECT_EQ(*d.LongAddress(), instrument.LongAddress());
  EXPECT_EQ(d.DevAddrNo(), JVLongAddressValue(instrument.LongAddress()));
  EXPECT_EQ(d.Setup().DevTag, "HEATER2");
  std::vector<int> searched;
  for (size_t i = from; i < wire.Count(); ++i)
    if (wire[i].Cmd == 0 && !wire[i].Long) searched.push_back(wire[i].PollAddr);
  EXPECT_EQ(searched, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  for (size_t i = from + 8; i < wire.Count(); ++i) EXPECT_TRUE(wire[i].Long) << "then long frames only";
}

TEST_F(JVLineTest, ATagFindsItsInstrumentWithCommand11) {
  TJVSimulation instrument(4);
  Put(1);
  JV().DevAddrMode = 1;
  JV().SetDevAddrStr(instrument.Records().Setup.DevTag);
  wire.UseInstruments({&instrument});
  Open();
  size_t from = wire.Count();
  Scan();
  // The last greeting frame ends on the line's own send timer and may be
  // recorded after Open has returned.
  while (from < wire.Count() && JVHexText(wire[from].Bytes) == JVHexText(Greeting)) ++from;
  ASSERT_EQ(line.DeviceCount(), 1);
  EXPECT_TRUE(JV().Initialized());
  ASSERT_LT(from, wire.Count());
  EXPECT_EQ(wire[from].Cmd, 11);
  EXPECT_EQ(wire[from].Data, JVPackAscii("VALVE1", 6));
  EXPECT_EQ(*JV().LongAddress(), instrument.LongAddress());
}

struct TRevisionCase {
  uint8_t devRev, softwareRev, hardwareRev;
  std::vector<int> commands;
};

class JVInitialisation : public JVLineTest, public ::testing::WithParamInterface<TRevisionCase> {};

TEST_P(JVInitialisation, SendsTheCommandsOfItsRevision) {
  const TRevisionCase& c = GetParam();
  Put(1);
  JV().Simulation().SetRevisions(c.devRev, c.softwareRev, c.hardwareRev);
  Open();
  Scan();
  ASSERT_EQ(line.DeviceCount(), 1);
  TJVdevice& d = JV();
  EXPECT_TRUE(d.Initialized());
  EXPECT_EQ(wire.Commands(GreetingFrames), c.commands);
  EXPECT_EQ(d.Identity().DevRev, c.devRev);
  EXPECT_EQ(d.BurstModeCommand(), 143);
  EXPECT_EQ(d.GetDevType(), "JVIR-TX 600");
  EXPECT_EQ(d.GetSerialText(), "920000");
  EXPECT_EQ(d.ScaleStr(), "\xC2\xB0" "C");
  EXPECT_FLOAT_EQ(d.RangeMax[0], 600);
  EXPECT_FLOAT_EQ(d.RangeMin[0], -40);
  EXPECT_FLOAT_EQ(d.RangeMax[1], 70);
  EXPECT_EQ(d.Setup().DevTag, "OVEN1");
  EXPECT_FLOAT_EQ(d.Setup().Emissivity, 0.95f);
  EXPECT_FALSE(d.SetupChanged) << "a fresh scan leaves nothing to save";
  const size_t sent = wire.Count();
  d.SerialNo();
  d.PVupperLimit();
  d.Emissivity();
  d.DevMessage();
  d.FailSafeMode();
  EXPECT_EQ(wire.Count(), sent) << "read once per initialisation";
  d.SetFailSafeMode(2);
  d.SetHoldHysterese(15);
  d.WriteToEEPROM();
  const std::vector<int> written = c.devRev > 4 ? std::vector<int>{145, 149, 39} : std::vector<int>{39};
  EXPECT_EQ(wire.Commands(sent), written) << "fail-safe mode and hold trigger only where the revision has them";
}

INSTANTIATE_TEST_SUITE_P(Revisions, JVInitialisation,
                         ::testing::Values(TRevisionCase{5, 7, 3, InitialisationOfRevision5},
                                           TRevisionCase{3, 4, 2, InitialisationOfRevision3}));

TEST_F(JVLineTest, ManyPreamblesAreCutToFour) {
  Put(1);
  JV().Simulation().SetResponsePreambles(8);
  Open();
  Scan();
  const std::vector<int> sent = wire.Commands(GreetingFrames);
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0], 0);
  EXPECT_EQ(sent[1], 59);
  EXPECT_EQ(wire[GreetingFrames + 1].Data, B({4}));
  EXPECT_EQ(JV().ResponsePreambles(), 4);
  EXPECT_EQ(JV().LastPreambleCount(), 4) << "the instrument answers with 4 since";
}

TEST_F(JVLineTest, AFailedConnectRestoresTheRetries) {
  Put(1);
  Open();
  JV().SimEnabled = false;
  line.MaxRetries = 3;
  const size_t from = wire.Count();
  EXPECT_THROW(JV().SetConnected(true), ETransferError);
  EXPECT_EQ(line.MaxRetries, 3);
  EXPECT_EQ(wire.Commands(from), (std::vector<int>{0, 0})) << "two tries while connecting";
  EXPECT_FALSE(JV().Connected());
}

TEST_F(JVLineTest, PollingSendsCommand143AndFillsTheTracks) {
  TTrackList tracks;
  Ready(2);
  line.SetTrackList(&tracks);
  line.CustomizeTrackList();
  // Polling at the line's own 1200 baud, byte by byte.
  Fast(false);
  const size_t from = wire.Count();
  line.SetPollDynamicData(true);
  ASSERT_TRUE(WaitUntil([&] { return tracks.Sets(0)->EntryCount() >= 2 && tracks.Sets(1)->EntryCount() >= 2; }))
      << "no values reached the tracks";
  line.SetPollDynamicData(false);
  for (size_t i = from; i < wire.Count(); ++i) {
    EXPECT_EQ(wire[i].Cmd, 143);
    EXPECT_TRUE(wire[i].Long);
  }
  for (int d = 0; d < 2; ++d) {
    const TTracks& t = *tracks.Sets(d);
    const TTrackEntry e = t.Entry(t.EntryCount() - 1);
    const TJVDynamic dy = JV(d).Dynamic();
    EXPECT_FLOAT_EQ(e.Values[0], dy.TempTarget) << d;
    EXPECT_FLOAT_EQ(e.Values[1], dy.TempIntern) << d;
    EXPECT_GE(dy.TempTarget, JV(d).Identity().PVlowerLimit);
    EXPECT_LE(dy.TempTarget, JV(d).Identity().PVupperLimit);
  }
  EXPECT_FLOAT_EQ(JV(1).Dynamic().Current, 4.0f) << "a multidrop instrument keeps 4 mA";
  EXPECT_EQ(line.RetryCount, 0);
  line.SetTrackList(nullptr);
}

TEST_F(JVLineTest, AGetterOnTheUserInterfaceThreadOpensTheLineAndReadsTheDevice) {
  Put(1);
  wire.Attach(line);
  EXPECT_FALSE(line.Open());
  EXPECT_EQ(JV().SerialNo(), 310000u);
  EXPECT_TRUE(line.Open());
  EXPECT_TRUE(JV().Initialized());
  EXPECT_EQ(wire.Commands(GreetingFrames), InitialisationOfRevision5);
}

TEST_F(JVLineTest, AGetterOnAWorkerNeitherOpensNorReads) {
  Put(1);
  float emissivity = -1;
  std::thread worker([&] { emissivity = JV().Emissivity(); });
  worker.join();
  EXPECT_EQ(emissivity, 0.0f);
  EXPECT_FALSE(line.Open());
  EXPECT_TRUE(JV().NeverRead());
}

TEST_F(JVLineTest, AFailedInitialisationStartsOverAtTheNextGetter) {
  Put(1);
  Open();
  bool silent = true;
  wire.Drop = [&](const THartRequest& r) { return silent && r.Cmd == 57; };
  EXPECT_THROW(JV().SetInitialized(true), ETransferError);
  EXPECT_FALSE(JV().Initialized());
  EXPECT_TRUE(JV().NeverRead()) << "the read-once list is emptied";
  silent = false;
  const size_t from = wire.Count();
  EXPECT_EQ(JV().UnitTAG(), "JVSIM1");
  EXPECT_TRUE(JV().Initialized());
  // Connected before: the long address is kept, command 0 is not needed.
  std::vector<int> expected(InitialisationOfRevision5.begin() + 1, InitialisationOfRevision5.end());
  EXPECT_EQ(wire.Commands(from), expected);
}

TEST_F(JVLineTest, DynamicValuesAreReadAtMostEvery1200ms) {
  Ready();
  TJVdevice& d = JV();
  uint32_t now = 100000;
  d.Clock = [&] { return now; };
  const size_t from = wire.Count();
  d.TempTarget();
  d.TempIntern();
  d.Percent();
  EXPECT_EQ(wire.Commands(from), std::vector<int>{143});
  now += 1200;
  d.Current();
  EXPECT_EQ(wire.Commands(from), std::vector<int>{143});
  now += 1;
  d.TempTarget();
  EXPECT_EQ(wire.Commands(from), (std::vector<int>{143, 143}));
  EXPECT_EQ(d.PowerIntern(), 0.0f) << "device revision below 10";
  EXPECT_EQ(wire.Count(), from + 2);
}

TEST_F(JVLineTest, SettersSendOnlyChangedValues) {
  Ready();
  TJVdevice& d = JV();
  size_t from = wire.Count();
  d.SetEmissivity(0.9505f);
  EXPECT_EQ(wire.Count(), from) << "below the tolerance of 0.001";
  d.SetEmissivity(0.952f);
  ASSERT_EQ(wire.Commands(from), std::vector<int>{129});
  EXPECT_EQ(wire[from].Data, F(0.952f));
  EXPECT_FLOAT_EQ(d.Emissivity(), 0.952f) << "the echo updated the record";
  EXPECT_FLOAT_EQ(d.Simulation().Records().Setup.Emissivity, 0.952f);
  EXPECT_TRUE(d.SetupChanged);

  from = wire.Count();
  d.SetAmbientValue(25.05f);  // the stored value is 0
  d.SetAmbientValue(25.1f);
  d.SetPVdampingValue(0.1005f);
  d.SetUnitCode(32);
  d.SetBurstModeCommand(143);
  d.SetFixOutCurrent(12.0f);
  d.SetFixOutCurrent(12.0f);
  EXPECT_EQ(wire.Commands(from), (std::vector<int>{140, 40, 40})) << "a fixed current is always sent";
  EXPECT_EQ(wire[from].Data, B({32}) + F(25.05f)) << "with the current unit";
  EXPECT_FLOAT_EQ(d.FixOutCurrent(), 12.0f);

  from = wire.Count();
  EXPECT_THROW(d.SetWriteProtect(1), EJVEncodeError);
  d.SetWriteProtect(0);
  EXPECT_EQ(wire.Count(), from) << "nothing is sent for the write protection";
}

TEST_F(JVLineTest, SuspendedChangesGoOutTogetherWithTheNextWrite) {
  Ready();
  TJVdevice& d = JV();
  const double date = d.Setup().DevDate;
  size_t from = wire.Count();
  d.SetDevTag("abc");
  d.SetDevDescriptor("new descriptor");
  EXPECT_EQ(wire.Count(), from) << "suspended";
  d.WriteToEEPROM();
  ASSERT_EQ(wire.Commands(from), (std::vector<int>{18, 39}));
  std::string expected = JVPackAscii("ABC", 6) + JVPackAscii("NEW DESCRIPTOR", 12);
  JVPutDate(expected, date);
  EXPECT_EQ(wire[from].Data, expected);
  EXPECT_EQ(wire[from + 1].Data, B({0}));
  EXPECT_EQ(d.Setup().DevTag, "ABC");
  EXPECT_FALSE(d.SetupChanged) << "stored in the instrument";

  from = wire.Count();
  d.SetPVupperRange(400);
  d.SetPVlowerRange(10);
  d.WriteToEEPROM();
  ASSERT_EQ(wire.Commands(from), (std::vector<int>{35, 39}));
  EXPECT_EQ(wire[from].Data, B({32}) + F(400) + F(10)) << "the current unit and both values";
  EXPECT_FLOAT_EQ(d.Setup().PVupperRange, 400);

  from = wire.Count();
  d.SetPVupperRange(450);
  d.SetHoldMode(5);  // another record: the range goes out first
  d.SetHoldTime(2.5f);
  d.SetEmissivity(0.8f);
  ASSERT_EQ(wire.Commands(from), (std::vector<int>{35, 133, 129}));
  EXPECT_EQ(wire[from].Data, B({32}) + F(450) + F(10));
  EXPECT_EQ(wire[from + 1].Data, B({5}) + F(2.5f));
  EXPECT_EQ(d.Setup().HoldMode, 5);

  from = wire.Count();
  d.SetAlarmUpperLimit(300);
  d.SetAlarmUpperLimit(d.Setup().AlarmUpperLimit);  // back to what the instrument has
  d.WriteToEEPROM();
  ASSERT_EQ(wire.Commands(from), (std::vector<int>{135, 39}));
  EXPECT_FLOAT_EQ(JVGetFloat(reinterpret_cast<const uint8_t*>(wire[from].Data.data()) + 2),
                  d.Setup().AlarmUpperLimit);
}

TEST_F(JVLineTest, AFailedSuspendedWriteLeavesNothingPending) {
  Ready();
  TJVdevice& d = JV();
  d.SetDevTag("abc");
  d.Simulation().SetWriteProtect(1);
  size_t from = wire.Count();
  EXPECT_THROW(d.WriteToEEPROM(), ETransferError);
  EXPECT_EQ(wire.Commands(from), std::vector<int>{18}) << "a refusal is final: one try, and 39 is not sent";
  d.Simulation().SetWriteProtect(0);
  from = wire.Count();
  d.WriteToEEPROM();
  EXPECT_EQ(wire.Commands(from), std::vector<int>{39}) << "the failed write is not sent again";
  from = wire.Count();
  d.SetDevDescriptor("OTHER");
  d.WriteToEEPROM();
  ASSERT_EQ(wire.Commands(from), (std::vector<int>{18, 39}));
  EXPECT_EQ(wire[from].Data.substr(0, 6), JVPackAscii("OVEN1", 6)) << "the record starts from the instrument's tag";
}

TEST_F(JVLineTest, WriteSetupWritesWhatDiffersInTheBackgroundAndStoresIt) {
  Ready();
  TJVdevice& d = JV();
  TJVSetup wanted = d.Setup();
  wanted.DevTag = "NEW";
  wanted.PVupperRange = 400;
  wanted.Emissivity = 0.8f;
  wanted.HoldHysterese = 20;
  // The writer's last notice may reach the UI thread after this body has
  // returned: the flags live as long as the line.
  line.OnWriteSetupActive = [this](TNexComSocket*, bool active) { (active ? activeSeen : endSeen) = true; };
  const size_t from = wire.Count();
  d.WriteSetup(wanted);
  WaitForWriters(d);
  EXPECT_EQ(wire.Commands(from), (std::vector<int>{18, 35, 129, 149, 39}));
  EXPECT_TRUE(activeSeen);
  EXPECT_TRUE(WaitUntil([&] { return endSeen; }));
  const TJVSetup now = d.Setup();
  EXPECT_EQ(now.DevTag, "NEW");
  EXPECT_FLOAT_EQ(now.PVupperRange, 400);
  EXPECT_FLOAT_EQ(now.Emissivity, 0.8f);
  EXPECT_FLOAT_EQ(now.HoldHysterese, 20);
  EXPECT_EQ(d.Simulation().Records().Control.EEPROMControl, 0);
  EXPECT_TRUE(errors.empty());

  const size_t again = wire.Count();
  d.WriteSetup(wanted);
  WaitForWriters(d);
  EXPECT_EQ(wire.Count(), again) << "nothing differs, nothing to store";
}

TEST_F(JVLineTest, RestoringASetupReadsAnInstrumentNeverReadFirst) {
  TTempFolder folder;
  line.DevSetupPath = folder.Path();
  Put(1);
  Open();
  TJVdevice& d = JV();
  // As a configuration loads it: the records are the file's.
  TJVRecords file = d.Simulation().Records();
  file.Setup.Emissivity = 0.5f;
  d.SetRecords(file);
  ASSERT_TRUE(d.SaveSetupFile(d.SetupFileName()));
  int result = -1;
  std::thread([&] {
    try {
      result = d.WriteSetupFromFile();
    } catch (const EJVEncodeError&) {
      result = -2;
    }
  }).join();
  EXPECT_EQ(result, -2) << "a worker cannot read the instrument first";
  const size_t from = wire.Count();
  ASSERT_EQ(d.WriteSetupFromFile(), 0);
  WaitForWriters(d);
  EXPECT_TRUE(d.Initialized());
  const std::vector<int> sent = wire.Commands(from);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), 39) << "what differed was written and stored";
  EXPECT_FLOAT_EQ(d.Simulation().Records().Setup.Emissivity, 0.5f);
}

TEST_F(JVLineTest, AFailingBackgroundWriteIsReportedOnce) {
  Ready();
  TJVdevice& d = JV();
  TJVSetup wanted = d.Setup();
  wanted.PVupperRange = 400;
  wanted.Emissivity = 0.8f;
  d.Simulation().SetWriteProtect(1);
  const size_t from = wire.Count();
  d.WriteSetup(wanted);
  WaitForWriters(d);
  Serve(50);
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(wire.Commands(from), std::vector<int>{35}) << "the write ends at its first failing transfer";
  d.Simulation().SetWriteProtect(0);
  const size_t later = wire.Count();
  d.SetHoldTime(3);
  d.WriteToEEPROM();
  EXPECT_EQ(wire.Commands(later), (std::vector<int>{133, 39})) << "nothing of the failed write is left over";
}

TEST_F(JVLineTest, APollAddressOfADeviceNeverReadIsOnlyStored) {
  Put(1);
  Open();
  const size_t from = wire.Count();
  JV().SetPollAddr(5);
  EXPECT_EQ(wire.Count(), from);
  EXPECT_EQ(JV().Setup().PollAddr, 5);
  EXPECT_EQ(JV().DevAddrNo(), 5);
  EXPECT_FALSE(JV().HasMaintenance()) << "maintenance only at polling address 0";
}

TEST_F(JVLineTest, ClosingKeepsTheAddressForTheNextScan) {
  Ready(2);
  line.SetOpen(false);
  EXPECT_FALSE(JV(1).Initialized());
  EXPECT_EQ(JV(1).Setup().PollAddr, 1);
  line.SetOpen(true);
  Scan();
  ASSERT_EQ(line.DeviceCount(), 2);
  EXPECT_TRUE(JV(1).Initialized());
  EXPECT_EQ(JV(1).Identity().DeviceID, 920001u);
}

}  // namespace
