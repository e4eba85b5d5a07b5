// QJ devices on the simulated line: identification, initialisation, cached
// reads, changed-value writes, background writers, polling and scanning.

#include <gtest/gtest.h>

#include "../ascii/SimulatedLine.h"
#include "bus/BusThreads.h"
#include "families/qj/QJdevice.h"
#include "families/qj/QJsimulation.h"

namespace {

using R = TQJRecord;

// What a QJ at firmware 2.07 is asked during its initialisation, after
// the identification, in this order.
const std::vector<std::string> InitialisationFrames = [] {
  std::vector<std::string> f = {"?XR", "?XU", "?DS", "?XV", "?U",  "?XH", "?XB", "?EC", "?O",  "?XA", "?H",
                                "?L",  "?DG", "?DO", "?ES", "?E",  "?XG", "?G",  "?P",  "?F",  "?AA", "?C",
                                "?XY", "?AC", "?A",  "?XS", "?K",  "?XO", "?XN", "?XZ", "?J",  "?$"};
  for (int i = 0; i < 8; ++i) {
    f.push_back("EP=" + std::to_string(i));
    f.push_back("?EV");
    f.push_back("?SV");
  }
  f.push_back("J=L");  // the panel is locked once the instrument has been read
  return f;
}();

constexpr size_t WakeUpFrames = 40;

class QJLineTest : public ::testing::Test {
protected:
  void SetUp() override {
    setUiThread();
    TQJdevice::Register();
    TAsciiSimulation::SetDefaultSeed(7);
    if (!CommSimulationSelected()) SelectCommSimulation(true);
    line.SetComNumber(21);
    line.OnDeviceStatus = [this](TNexCustomDevice*, TDevStatusType, const std::string& msg) {
      statuses.push_back(msg);
    };
  }
  void TearDown() override {
    line.SetOpen(false);
    TDeviceDialogs::SetMessageBox(nullptr);
  }

  // Generic devices at the addresses 0 .. count-1, as a scan finds them.
  void Configure(int count, bool fixedRate = true) {
    line.BaudRateFixed = fixedRate;
    if (fixedRate) line.SetBaudRate(br9600);
    line.SetProtocolName(AsciiProtocolName);
    line.SetDeviceCount(count);
    for (int i = 0; i < count; ++i) line.Devices(i)->SetDevAddrNo(i);
  }
  void Open() {
    wire.Attach(line);
    line.SetOpen(true);
  }
  void Scan() {
    line.SetScan(smScanConfig);
    ASSERT_TRUE(WaitUntil([&] { return line.ScanDone.IsSet(); }, 60000)) << "the scan did not end";
  }
  // One QJ at address 0, initialised.
  void Ready() {
    Configure(1);
    Open();
    Scan();
    ASSERT_EQ(line.DeviceCount(), 1);
    ASSERT_NE(dynamic_cast<TQJdevice*>(line.Devices(0)), nullptr);
    ASSERT_TRUE(QJ().Initialized());
  }
  TQJdevice& QJ(int i = 0) { return *dynamic_cast<TQJdevice*>(line.Devices(i)); }
  void WaitForWriters(TQJdevice& d) {
    ASSERT_TRUE(WaitUntil([&] { return d.ActiveSetupWriters == 0; })) << "the setup writer did not end";
  }

  TNexComSocket line;
  TWireRecorder wire;
  std::vector<std::string> statuses;
  // Counted by callbacks that may still run during TearDown's close (an
  // answer of the last poll being processed), so kept as long as the line.
  std::vector<int> updates;
  bool activeSeen = false, endSeen = false;
};

}  // namespace

TEST_F(QJLineTest, InitialisationSendsEachCommandOnceInItsOrder) {
  Ready();
  std::vector<std::string> expected = {"?XU", "?XU"};  // the generic device's, then the QJ device's
  expected.insert(expected.end(), InitialisationFrames.begin(), InitialisationFrames.end());
  EXPECT_EQ(wire.Texts(WakeUpFrames), expected);
  for (size_t i = WakeUpFrames; i < wire.Count(); ++i) EXPECT_EQ(wire.Frames()[i].Baud, 9600);

  TQJdevice& d = QJ();
  EXPECT_TRUE(d.Connected());
  EXPECT_EQ(d.GetDevType(), "QJPX5");
  EXPECT_EQ(d.GetSerialText(), "059900");
  EXPECT_DOUBLE_EQ(d.RevisionCode(), 2.07);
  EXPECT_EQ(d.ScaleStr(), "\xC2\xB0" "C");
  EXPECT_FALSE(d.SetupChanged) << "a fresh scan leaves nothing to save";
  EXPECT_EQ(d.RangeMin[0], -40.0f);
  EXPECT_EQ(d.RangeMax[0], 600.0f);
  EXPECT_EQ(d.RangeMax[1], 200.0f);
  EXPECT_EQ(d.RangeMax[2], 70.0f);
  EXPECT_FLOAT_EQ(d.EmissivityTableEntry(0), 1.1f);
  EXPECT_FLOAT_EQ(d.SetpointTableEntry(7), 270.0f);
}

TEST_F(QJLineTest, ASecondReadSendsNothing) {
  Ready();
  TQJdevice& d = QJ();
  const size_t sent = wire.Count();
  EXPECT_FLOAT_EQ(d.Emissivity(), 0.95f);
  EXPECT_FLOAT_EQ(d.UpperRange(), 500.0f);
  EXPECT_EQ(d.RelayMode(), TQJdevice::rm_HdAmb);
  EXPECT_EQ(d.OutputMode(), TQJdevice::om_4to20);
  EXPECT_TRUE(d.PanelLock());
  EXPECT_EQ(d.BurstMask(), "TIXJXT");
  EXPECT_EQ(d.HeadCali(), (TQJdevice::THeadCali{42280, 30717, 21242, 62123}));
  EXPECT_EQ(d.PollAddr(), 0);
  EXPECT_EQ(d.GetUnitCode(), 32);
  EXPECT_EQ(wire.Count(), sent);

  d.ForgetRead(R::UpperLimit);
  EXPECT_DOUBLE_EQ(d.GetNumber(R::UpperLimit), 600.0);
  EXPECT_DOUBLE_EQ(d.GetNumber(R::UpperLimit), 600.0);
  EXPECT_EQ(wire.Texts(sent), std::vector<std::string>{"?XH"}) << "a forgotten field is read once more";
}

TEST_F(QJLineTest, ADeviceThatIsNotInitialisedAnswersFromItsRecord) {
  TQJdevice::PutInstruments(line, 1);
  Open();
  const size_t sent = wire.Count();
  EXPECT_EQ(QJ().Emissivity(), 0.0f);
  EXPECT_EQ(QJ().TempTarget(), 0.0f);
  EXPECT_EQ(QJ().GetUnitCode(), 0);
  EXPECT_EQ(wire.Count(), sent) << "no transfer behind the caller's back";
}

TEST_F(QJLineTest, SettersSendOnlyChangedValues) {
  Ready();
  TQJdevice& d = QJ();
  size_t from = wire.Count();
  d.SetEmissivity(0.95f);
  EXPECT_EQ(wire.Count(), from);
  d.SetEmissivity(0.9f);
  d.SetLowerRange(-5.0f);
  d.SetUpperRange(25.0f);
  d.SetRelayMode(TQJdevice::rm_Tno);
  d.SetBurstMode(false);
  EXPECT_EQ(wire.Texts(from), (std::vector<std::string>{"E=0.900", "L=-05.0", "H=025.0", "K=2"}));
  EXPECT_FLOAT_EQ(d.Emissivity(), 0.9f) << "the echo updated the record";
  EXPECT_EQ(d.RelayMode(), TQJdevice::rm_Tno);
  EXPECT_FLOAT_EQ(d.QJSimulation()->Number(R::Emissivity), 0.9f);
  EXPECT_EQ(wire.Count(), from + 4);
  EXPECT_TRUE(d.SetupChanged);
}

TEST_F(QJLineTest, AnErrorAnswerEndsItsCommandAtOnce) {
  Ready();
  std::vector<std::string> shown;
  TDeviceDialogs::SetMessageBox([&](const TDeviceMessage& m) { shown.push_back(m.Caption + " " + m.Param); });
  TQJdevice& d = QJ();
  const size_t from = wire.Count();
  EXPECT_THROW(d.ReadCommand(d.Table().FindCode("RT")), ETransferError);
  EXPECT_EQ(wire.Texts(from), std::vector<std::string>{"?RT"}) << "no further tries";
  EXPECT_EQ(shown, std::vector<std::string>{"QJ-Errormessage "});
  d.SetEmissivity(0.5f);
  EXPECT_FLOAT_EQ(d.Emissivity(), 0.5f) << "the line goes on";
}

TEST_F(QJLineTest, WriteSetupRunsInTheBackgroundWithTheUnitFirst) {
  Ready();
  TQJdevice& d = QJ();
  TAsciiRecord wanted = d.RecordCopy();
  wanted.SetNumber(R::Emissivity, 0.9);
  wanted.SetNumber(R::UpperRange, 400);
  wanted.SetNumber(R::TempUnit, 33);
  wanted.SetNumber(R::EmissivityTable, 0.75, 2);
  // The writer's last notice may reach the UI thread after this body has
  // returned: the flags live as long as the line.
  line.OnWriteSetupActive = [this](TNexComSocket*, bool active) { (active ? activeSeen : endSeen) = true; };
  const size_t from = wire.Count();
  d.WriteSetup(wanted.CopySection(TAsciiSection::Setup));
  WaitForWriters(d);
  EXPECT_EQ(wire.Texts(from), (std::vector<std::string>{"U=F", "H=400.0", "E=0.900", "EP=2", "EV=0.750"}));
  EXPECT_TRUE(activeSeen);
  EXPECT_TRUE(WaitUntil([&] { return endSeen; }));
  EXPECT_EQ(d.ScaleStr(), "\xC2\xB0" "F");
  EXPECT_FLOAT_EQ(d.EmissivityTableEntry(2), 0.75f);
  wanted.SetNumber(R::EpsTablePointer, 2);  // where the table write left the pointer
  wanted.SetNumber(R::EpsTableData, 0.75);   // and its answer
  EXPECT_EQ(d.Section(TAsciiSection::Setup), wanted.CopySection(TAsciiSection::Setup))
      << "the device's record is what was written";
}

TEST_F(QJLineTest, TablesAreWrittenOnlyWhereTheyReachTheInstrument) {
  std::array<float, 8> eps{}, sp{};
  eps.fill(0.8f);
  sp.fill(300.0f);
  {
    // A line that is not open: nothing is stored, the writing fails.
    Configure(1);
    TQJdevice probe(&line);
    TAsciiRecord r(R::Sizes);
    r.SetNumber(R::EpsTableData, 0.5);
    probe.SetSection(TAsciiSection::Setup, r.Section(TAsciiSection::Setup));
    EXPECT_FALSE(probe.SetTables(eps, sp));
    probe.ReadSetup();
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(probe.EmissivityTableEntry(i), 0.0f) << i;
      EXPECT_EQ(probe.SetpointTableEntry(i), 0.0f) << i;
    }
  }
  Ready();
  TQJdevice& d = QJ();
  EXPECT_TRUE(d.SetTables(eps, sp));
  EXPECT_FLOAT_EQ(d.EmissivityTableEntry(3), 0.8f);
  EXPECT_FLOAT_EQ(d.SetpointTableEntry(5), 300.0f);
  eps[2] = 1e9f;
  EXPECT_FALSE(d.SetTables(eps, sp)) << "five characters cannot hold it";
  EXPECT_FLOAT_EQ(d.EmissivityTableEntry(2), 0.8f);
}

TEST_F(QJLineTest, ResetToDefaultsReturnsWithTheInstrumentReadAgain) {
  Ready();
  TQJdevice& d = QJ();
  d.SetEmissivity(0.8f);
  const size_t from = wire.Count();
  d.ResetToDefaults();
  EXPECT_TRUE(d.Initialized());
  EXPECT_EQ(d.ActiveSetupWriters, 0);
  EXPECT_FLOAT_EQ(d.Emissivity(), 0.95f);
  EXPECT_TRUE(d.PanelLock());
  std::vector<std::string> expected = {"XF"};
  expected.insert(expected.end(), InitialisationFrames.begin(), InitialisationFrames.end());
  EXPECT_EQ(wire.Texts(from), expected);
}

TEST_F(QJLineTest, ANewPollingAddressMovesTheDevice) {
  Ready();
  TQJdevice& d = QJ();
  d.SetPollAddr(7);
  EXPECT_EQ(d.DevAddrNo(), 7);
  EXPECT_EQ(d.QJSimulation()->Address(), 7);
  const size_t from = wire.Count();
  d.SetEmissivity(0.5f);
  EXPECT_EQ(wire.Texts(from), std::vector<std::string>{"007E=0.500"});
  EXPECT_FLOAT_EQ(d.Emissivity(), 0.5f);
}

TEST_F(QJLineTest, ClosingTheLineUnlocksThePanel) {
  Ready();
  line.SetOpen(false);
  ASSERT_GT(wire.Count(), 0u);
  EXPECT_EQ(wire.Frames().back().Text, "J=U");
  EXPECT_FALSE(QJ().Initialized());
}

TEST_F(QJLineTest, AnUnlockThatIsNotAnsweredDoesNotStopTheClosing) {
  Ready();
  QJ().SimEnabled = false;
  EXPECT_NO_THROW(line.SetOpen(false));
  EXPECT_FALSE(QJ().Initialized());
  EXPECT_EQ(wire.Frames().back().Text, "J=U");
}

TEST_F(QJLineTest, TheScanStepsTheRateDownUntilTheInstrumentAnswers) {
  line.MaxScanRetries = 1;
  Configure(1, false);
  Open();
  Scan();
  ASSERT_EQ(line.DeviceCount(), 1);
  ASSERT_TRUE(QJ().Initialized());
  EXPECT_EQ(QJ().DevBaudRate(), br9600);
  std::vector<int> rates;
  for (size_t i = WakeUpFrames; i < wire.Count() && rates.size() < 6; ++i) rates.push_back(wire.Frames()[i].Baud);
  EXPECT_EQ(rates, (std::vector<int>{115200, 57600, 38400, 19200, 9600, 9600}));
  EXPECT_EQ(wire.Texts(WakeUpFrames).front(), "?XU");
}

TEST_F(QJLineTest, SeveralSimulatedInstrumentsArePolled) {
  TQJdevice::PutInstruments(line, 3);
  Open();
  Scan();
  ASSERT_EQ(line.DeviceCount(), 3);
  updates.assign(3, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(QJ(i).Initialized()) << i;
    EXPECT_EQ(QJ(i).DevAddrNo(), i);
    EXPECT_EQ(QJ(i).GetSerialText(), "05990" + std::to_string(i));
    QJ(i).OnDynamicData = [this, i](TNexCustomDevice* d) {
      ++updates[static_cast<size_t>(i)];
      EXPECT_GE(d->DynValues[0], -40.0f);
      EXPECT_LE(d->DynValues[0], 600.0f);
      EXPECT_GE(d->DynValues[1], 20.0f);
      EXPECT_LE(d->DynValues[1], 45.0f);
    };
  }
  const size_t from = wire.Count();
  line.SetPollDynamicData(true);
  EXPECT_TRUE(WaitUntil([&] { return updates[0] >= 2 && updates[1] >= 2 && updates[2] >= 2; }));
  line.SetPollDynamicData(false);
  const auto polled = wire.Texts(from);
  ASSERT_GE(polled.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(polled.begin(), polled.begin() + 3),
            (std::vector<std::string>{"?X$", "001?X$", "002?X$"}));
  EXPECT_TRUE(statuses.empty());
}

TEST_F(QJLineTest, TheBurstTypeChangesOnlyInServiceMode) {
  Ready();
  TQJdevice& d = QJ();
  size_t from = wire.Count();
  d.SetBurstType(TQJdevice::bt_ADC);
  EXPECT_EQ(wire.Count(), from) << "not in service mode: nothing happens";
  EXPECT_EQ(d.BurstType(), TQJdevice::bt_Temp);

  // The instrument reports its service mode.
  TFrameMsg serviceMode;
  serviceMode.Clear();
  const std::string text = "!CC\r\n";
  std::copy(text.begin(), text.end(), serviceMode.Bytes());
  serviceMode.Count = static_cast<int>(text.size());
  serviceMode.SetLengthByte();
  ASSERT_TRUE(d.ProcessFrame(serviceMode));
  ASSERT_TRUE(d.CaliMode());

  d.SetBurstType(TQJdevice::bt_ADC);
  EXPECT_EQ(wire.Texts(from), std::vector<std::string>{"%BA"});
  EXPECT_EQ(d.DynamicValueCount(), 4);
  EXPECT_EQ(d.GetDynamicValueName(0), "High Gain");
  EXPECT_EQ(d.GetDynamicValueShort(3), "Box");
  EXPECT_EQ(d.SubstituteValues, std::vector<float>(4, -99.9f));
  d.SetBurstType(TQJdevice::bt_FTC);
  EXPECT_EQ(d.DynamicValueCount(), 3);
  EXPECT_EQ(d.DynValues.size(), 3u);
  EXPECT_EQ(d.GetDynamicValueShort(2), "Key");
  d.SetBurstType(TQJdevice::bt_Temp);
  EXPECT_EQ(wire.Texts(from), (std::vector<std::string>{"%BA", "%BK", "%BT"}));
  EXPECT_EQ(d.DynamicValueCount(), 4);
  EXPECT_EQ(d.GetDynamicValueShort(0), "Tobj");
  EXPECT_EQ(d.GetDynamicValueGroup(3), 400);
  EXPECT_EQ(d.GetDynamicValueGroup(4), -1);
}

TEST_F(QJLineTest, OnARemoteSimulationLineTheDevicePlaysItsInstrument) {
  TNexComSocket remote;
  remote.RemoteSimulation = true;
  TQJdevice::PutInstruments(remote, 2);
  auto& d = *dynamic_cast<TQJdevice*>(remote.Devices(1));
  EXPECT_TRUE(d.Initialized()) << "the simulated values are the device's own";
  EXPECT_EQ(d.Text(R::Identifier), "QJPX5");
  EXPECT_EQ(d.GetSerialText(), "059901");
  EXPECT_EQ(remote.EventChars().EvtChar(), '\r');

  // The remote master asks without a line rate.
  const std::string sent = "001?E\r";
  uint8_t answer[64];
  int delay = 0, length = static_cast<int>(sent.size());
  EXPECT_EQ(remote.SimulateAnswer(reinterpret_cast<const uint8_t*>(sent.data()), answer, 0, delay, length), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(answer), static_cast<size_t>(length)), "001!E0.950\r\n");

  TAsciiRecord setup = d.RecordCopy();
  setup.SetNumber(R::Emissivity, 0.8);
  d.WriteSetup(setup.CopySection(TAsciiSection::Setup));
  EXPECT_EQ(d.ActiveSetupWriters, 0) << "nothing to send: both records take it";
  EXPECT_FLOAT_EQ(d.Emissivity(), 0.8f);
  EXPECT_FLOAT_EQ(d.QJSimulation()->Number(R::Emissivity), 0.8f);
}
