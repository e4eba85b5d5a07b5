// ZQ devices on the simulated line: initialisation with the range
// discovery, the camera switched off, changed-value writes with their
// longer time-outs, the focus re-read, the factory setup and full duplex.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../ascii/SimulatedLine.h"
#include "bus/BusThreads.h"
#include "families/zq/ZQdevice.h"
#include "families/zq/ZQsimulation.h"

namespace {

using R = TZQRecord;

// What a ZQ at firmware 1.0 is asked during its initialisation, after the
// identification, in this order.
const std::vector<std::string> InitialisationFrames = {
    // identity, then the extended range's limits and back
    "?XR", "?XU", "?DS", "?XV", "?U", "?XH", "?XB", "?FR", "?EC", "?RT", "RT=E", "?XB", "?XH", "RT=S", "?XB", "?XH",
    // control
    "?O",
    // setup (no DA below firmware 1.19)
    "?HM", "?XA", "?H", "?L", "?ES", "?E", "?XG", "?G", "?P", "?FC", "?F", "?AA", "?C", "?XY", "?XE", "?AC", "?AL",
    "?AH", "?A", "?XS", "?XP", "?XD", "?K", "?XO", "?J", "?$", "?XL", "?VI",
    // the panel locked, the camera off
    "J=L", "VI=0"};

constexpr size_t WakeUpFrames = 40;

// Every frame written to the line with the device's time-outs while it
// went out; frames `Refuse` names are answered with "*".
class TZQWire {
public:
  struct TFrame {
    std::string Text;
    int Baud;
    int AnswerTimeOut;
    uint32_t Pause;
  };

  void Attach(TNexComSocket& line) {
    line.OnOpenCom = [this, &line, original = line.OnOpenCom](TNexComPort* port) {
      RegisterSimAnswer(line.ComNumber(), [this, &line](const uint8_t* written, uint8_t* answer, int baud,
                                                        int& delay, int& length) {
        std::string text(reinterpret_cast<const char*>(written), static_cast<size_t>(length));
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
        TNexCustomDevice* d = line.DeviceCount() > 0 ? line.Devices(0) : nullptr;
        frames.push_back({text, baud, d ? d->AnswerTimeOut.load() : 0, d ? d->PostTransferPause.load() : 0});
        if (Refuse && Refuse(text)) {
          const std::string refusal = "*\r\n";
          std::copy(refusal.begin(), refusal.end(), answer);
          length = static_cast<int>(refusal.size());
          return 1;
        }
        return line.SimulateAnswer(written, answer, baud, delay, length);
      });
      if (original) original(port);
    };
  }
  std::vector<std::string> Texts(size_t from = 0) const {
    std::vector<std::string> t;
    for (size_t i = from; i < frames.size(); ++i) t.push_back(frames[i].Text);
    return t;
  }
  const TFrame* Find(const std::string& text, size_t from = 0) const {
    for (size_t i = from; i < frames.size(); ++i)
      if (frames[i].Text == text) return &frames[i];
    return nullptr;
  }

  std::vector<TFrame> frames;  // UI thread only
  std::function<bool(const std::string&)> Refuse;
};

class ZQLineTest : public ::testing::Test {
protected:
  void SetUp() override {
    setUiThread();
    TZQdevice::Register();
    TAsciiSimulation::SetDefaultSeed(7);
    if (!CommSimulationSelected()) SelectCommSimulation(true);
    line.SetComNumber(22);
    line.AppDataPath = folder.Path();
    line.SetLogLevel(9);
    line.BaudRateFixed = true;
    line.SetBaudRate(br38400);
    line.OnDeviceStatus = [this](TNexCustomDevice*, TDevStatusType, const std::string& msg) {
      statuses.push_back(msg);
    };
  }
  void TearDown() override {
    line.SetOpen(false);
    TDeviceDialogs::SetMessageBox(nullptr);
  }

  // `count` ZQ devices whose instruments `tweak` may change, scanned.
  void Ready(int count = 1, const std::function<void(TZQSimulation&, int)>& tweak = {}) {
    TZQdevice::PutInstruments(line, count);
    if (tweak)
      for (int i = 0; i < count; ++i) tweak(*ZQ(i).ZQSimulation(), i);
    wire.Attach(line);
    line.SetOpen(true);
    line.SetScan(smScanConfig);
    ASSERT_TRUE(WaitUntil([&] { return line.ScanDone.IsSet(); }, 60000)) << "the scan did not end";
  }
  TZQdevice& ZQ(int i = 0) {
    auto* d = dynamic_cast<TZQdevice*>(line.Devices(i));
    if (!d) throw std::runtime_error("no ZQ device " + std::to_string(i));
    return *d;
  }
  std::string Log() const {
    std::ifstream in(line.LogFileName());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void ExpectDefaultTimeOuts(TZQdevice& d) {
    EXPECT_EQ(d.AnswerTimeOut, TZQdevice::DefaultAnswerTimeOut);
    EXPECT_EQ(d.PostTransferPause, 0u);
  }

  TTempFolder folder;
  TNexComSocket line;
  TZQWire wire;
  std::vector<std::string> statuses;
  int focusDone = 0;
};

}  // namespace

TEST_F(ZQLineTest, InitialisationFindsBothRangesAndSwitchesTheCameraOff) {
  Ready();
  TZQdevice& d = ZQ();
  ASSERT_TRUE(d.Initialized());
  std::vector<std::string> expected = {"?XU"};
  expected.insert(expected.end(), InitialisationFrames.begin(), InitialisationFrames.end());
  EXPECT_EQ(wire.Texts(WakeUpFrames), expected);
  for (size_t i = WakeUpFrames; i < wire.frames.size(); ++i) EXPECT_EQ(wire.frames[i].Baud, 38400);
  EXPECT_EQ(d.GetDevType(), "ZQ7KRTB2N");
  EXPECT_EQ(d.GetSerialText(), "059900");
  for (const TAsciiField& f : {R::LowerLimit, R::ExtLowerLimit}) EXPECT_EQ(d.Number(f), 450.0);
  for (const TAsciiField& f : {R::UpperLimit, R::ExtUpperLimit}) EXPECT_EQ(d.Number(f), 3000.0);
  EXPECT_EQ(d.Number(R::MinSpan), 20.0);
  EXPECT_EQ(d.ZQSimulation()->Number(R::TempRange), TZQdevice::trStandard);
  EXPECT_EQ(d.ZQSimulation()->Number(R::VideoControl), TZQdevice::vOff);
  EXPECT_TRUE(d.HasVideo);
  EXPECT_EQ(d.RangeMax[0], 3000.0f);
  EXPECT_EQ(d.RangeMax[1], 65.0f);
  EXPECT_EQ(wire.Find("RT=E")->AnswerTimeOut, 2000);
  ExpectDefaultTimeOuts(d);
  const std::string log = Log();
  EXPECT_NE(log.find("ZQ20: ReadAllData (DevInfo, DevCtrl, DevSetup"), std::string::npos);
  EXPECT_NE(log.find("ZQ3: ReadCommand:XR ready"), std::string::npos);
  EXPECT_NE(log.find(std::string(61, '#')), std::string::npos);
}

TEST_F(ZQLineTest, AnInstrumentInTheExtendedRangeIsNotSwitched) {
  Ready(1, [](TZQSimulation& sim, int) { sim.SetNumber(R::TempRange, TZQdevice::trExtended); });
  TZQdevice& d = ZQ();
  ASSERT_TRUE(d.Initialized());
  const auto sent = wire.Texts(WakeUpFrames);
  EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const std::string& s) { return s.starts_with("RT="); }), 0);
  EXPECT_EQ(d.Number(R::ExtUpperLimit), d.Number(R::UpperLimit));
}

TEST_F(ZQLineTest, TheInternalAlarmIsReadFromFirmware119On) {
  for (const double revision : {1.18, 1.19}) {
    SCOPED_TRACE(revision);
    line.SetOpen(false);
    wire.frames.clear();
    Ready(1, [revision](TZQSimulation& sim, int) { sim.SetNumber(R::RevisionCode, revision); });
    ASSERT_TRUE(ZQ().Initialized());
    EXPECT_EQ(wire.Find("?DA") != nullptr, revision > 1.185);
  }
}

TEST_F(ZQLineTest, AFailedRangeReadPutsTheInstrumentBackIntoTheStandardRange) {
  bool extended = false;
  wire.Refuse = [&extended](const std::string& text) {
    if (text == "RT=E") extended = true;
    return extended && text == "?XB";
  };
  TZQdevice::PutInstruments(line, 1);
  wire.Attach(line);
  line.SetOpen(true);
  TZQdevice& d = ZQ();
  EXPECT_THROW(d.SetInitialized(true), ETransferError);
  EXPECT_FALSE(d.Initialized());
  const auto sent = wire.Texts(WakeUpFrames);
  const auto extendedAt = std::find(sent.begin(), sent.end(), "RT=E");
  ASSERT_NE(extendedAt, sent.end());
  EXPECT_EQ(std::vector<std::string>(extendedAt, sent.end()), (std::vector<std::string>{"RT=E", "?XB", "RT=S"}));
  EXPECT_EQ(d.ZQSimulation()->Number(R::TempRange), TZQdevice::trStandard);
  ExpectDefaultTimeOuts(d);
  wire.Refuse = nullptr;
}

TEST_F(ZQLineTest, SettersSendOnlyWhatTheInstrumentTakes) {
  Ready();
  TZQdevice& d = ZQ();
  const size_t from = wire.frames.size();
  d.SetLaser(TZQdevice::NoLaser);
  d.SetVideo(TZQdevice::NoVideo);
  d.SetAmbCtrlLo(450.004f);
  d.SetLaser(TZQdevice::LaserOverTrigger);
  d.SetAmbCtrlLo(450.01f);
  d.SetLowerRange(-5.0f);
  EXPECT_EQ(wire.Texts(from), (std::vector<std::string>{"XL=T", "AL=450.0", "L=-05.0"}));
  EXPECT_EQ(d.Laser(), TZQdevice::LaserOverTrigger);
}

TEST_F(ZQLineTest, ANewRateIsWrittenWithLongTimeOutsAndTheDeviceFollows) {
  Ready();
  line.BaudRateFixed = false;  // each transfer at its device's rate
  TZQdevice& d = ZQ();
  size_t from = wire.frames.size();
  d.SetBaudRate(38400);
  EXPECT_EQ(wire.frames.size(), from) << "the rate it has";
  d.SetBaudRate(19200);
  ASSERT_NE(wire.Find("BR=019200", from), nullptr);
  EXPECT_EQ(wire.Find("BR=019200", from)->AnswerTimeOut, 2000);
  EXPECT_EQ(wire.Find("BR=019200", from)->Pause, 2000u);
  EXPECT_EQ(d.DevBaudRate(), br19200);
  ExpectDefaultTimeOuts(d);

  from = wire.frames.size();
  d.ForgetRead(R::Emissivity);
  EXPECT_FLOAT_EQ(d.Emissivity(), 0.95f);
  ASSERT_EQ(wire.frames.size(), from + 1);
  EXPECT_EQ(wire.frames[from].Baud, 19200) << "the instrument answers at its new rate";

  wire.Refuse = [](const std::string& text) { return text.starts_with("BR="); };
  EXPECT_THROW(d.SetBaudRate(38400), ETransferError);
  ExpectDefaultTimeOuts(d);
}

TEST_F(ZQLineTest, TheFocusIsReadAgainOnAWorker) {
  Ready();
  TZQdevice& d = ZQ();
  d.OnFocusControlFinished = [this](TNexCustomDevice*) { ++focusDone; };
  d.SetFocusControl(0.57f);
  const size_t from = wire.frames.size();
  d.ReadFocusAgain();
  ASSERT_TRUE(WaitUntil([&] { return focusDone > 0; }));
  Serve(50);
  EXPECT_EQ(focusDone, 1);
  EXPECT_EQ(wire.Texts(from), std::vector<std::string>{"?FC"});
  EXPECT_EQ(wire.frames[from].AnswerTimeOut, 3000);
  EXPECT_FLOAT_EQ(d.GetFocusControl(), 0.57f);
  ExpectDefaultTimeOuts(d);
  const std::string log = Log();
  const size_t a = log.find("ZQ22: ReadFocusControlAgain");
  const size_t b = log.find("ZQ23: ReadFocusAgain");
  const size_t c = log.find("ZQ21: ReadFocusControlAgain Done");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  ASSERT_NE(c, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
}

TEST_F(ZQLineTest, ResetToDefaultsWaitsUntilTheInstrumentIsReadAgain) {
  Ready();
  TZQdevice& d = ZQ();
  d.SetEmissivity(0.8f);
  const size_t from = wire.frames.size();
  d.ResetToDefaults();
  EXPECT_TRUE(d.Initialized());
  EXPECT_EQ(d.ActiveSetupWriters, 0);
  EXPECT_FLOAT_EQ(d.Emissivity(), 0.95f);
  ASSERT_FALSE(wire.Texts(from).empty());
  EXPECT_EQ(wire.frames[from].Text, "XF");
  EXPECT_EQ(wire.frames[from].AnswerTimeOut, 10000);
  EXPECT_NE(Log().find("ZQ1: SetFactoryDefault"), std::string::npos);
  ExpectDefaultTimeOuts(d);
}

TEST_F(ZQLineTest, FullDuplexOnlyWhenEveryInstrumentIsFourWire) {
  struct Case {
    int first, second;
    bool full;
  };
  for (const Case c : {Case{4, 2, false}, Case{4, 4, true}}) {
    SCOPED_TRACE(c.second);
    line.SetOpen(false);
    Ready(2, [c](TZQSimulation& sim, int i) { sim.SetNumber(R::CommunicationMode, i == 0 ? c.first : c.second); });
    ASSERT_TRUE(ZQ(0).Initialized());
    ASSERT_TRUE(ZQ(1).Initialized());
    EXPECT_TRUE(ZQ(0).SupportsFullDuplex());
    EXPECT_EQ(line.FullDuplex, c.full);
  }
}

TEST_F(ZQLineTest, PolledValuesReachTheDevice) {
  Ready();
  TZQdevice& d = ZQ();
  int updates = 0;
  std::vector<float> last;
  d.OnDynamicData = [&](TNexCustomDevice* dev) {
    ++updates;
    last = dev->DynValues;
  };
  line.SetPollDynamicData(true);
  EXPECT_TRUE(WaitUntil([&] { return updates >= 12; }));
  line.SetPollDynamicData(false);
  ASSERT_EQ(last.size(), 3u);
  EXPECT_GE(last[0], 450.0f);
  EXPECT_LE(last[0], 3000.0f);
  EXPECT_GE(last[1], 0.0f);
  EXPECT_LE(last[1], 70.0f);
  EXPECT_TRUE(statuses.empty());
  d.OnDynamicData = nullptr;
}

// What the dialogs show comes from one read of the burst contents: reading
// the values one by one gave only the first, as they share one refresh time.
TEST_F(ZQLineTest, ReadingTheLiveValuesBringsEachOfThem) {
  Ready();
  TZQdevice& d = ZQ();
  Serve(d.Family().RefreshMs + 50);
  const size_t from = wire.frames.size();
  TAsciiRecord r(TZQRecord::Sizes);
  r.SetSection(TAsciiSection::Dynamic, d.ReadDynamic());
  EXPECT_EQ(wire.Texts(from), std::vector<std::string>{"?X$"});
  EXPECT_GE(r.Number(TZQRecord::TempTarget), 450.0);
  EXPECT_GE(r.Number(TZQRecord::TempIntern), 20.0);
  EXPECT_LE(r.Number(TZQRecord::TempIntern), 45.0);
  d.ReadDynamic();
  EXPECT_EQ(wire.frames.size(), from + 1) << "fresh values are not read again";
}

TEST_F(ZQLineTest, TheBurstTypeChangesOnlyInServiceModeAndRawWordsReachTheTracks) {
  Ready();
  TZQdevice& d = ZQ();
  const size_t from = wire.frames.size();
  d.SetBurstType(TZQdevice::bt_ADC);
  EXPECT_EQ(wire.frames.size(), from) << "not in service mode: nothing happens";

  auto feed = [&d](const std::string& text) {
    TFrameMsg f;
    f.Clear();
    std::copy(text.begin(), text.end(), f.Bytes());
    f.Count = static_cast<int>(text.size());
    f.SetLengthByte();
    EXPECT_TRUE(d.ProcessFrame(f));
    if (f.PostProcess) f.PostProcess();
  };
  feed("!CC\r\n");  // the instrument reports its service mode
  ASSERT_TRUE(d.CaliMode());
  d.SetBurstType(TZQdevice::bt_ADC);
  EXPECT_EQ(wire.Texts(from), std::vector<std::string>{"%BA"});
  EXPECT_EQ(d.DynamicValueCount(), 4);
  EXPECT_EQ(d.GetDynamicValueName(0), "High Gain");
  EXPECT_EQ(d.SubstituteValues, std::vector<float>(4, -99.9f));

  std::vector<float> delivered;
  d.OnDynamicData = [&delivered](TNexCustomDevice* dev) { delivered = dev->DynValues; };
  feed("~0A1F 0002 FFFF 0010\r\n");
  EXPECT_EQ(delivered, (std::vector<float>{2591, 2, 65535, 16}));
  d.OnDynamicData = nullptr;

  d.SetBurstType(TZQdevice::bt_Temp);
  EXPECT_EQ(wire.Texts(from), (std::vector<std::string>{"%BA", "%BT"}));
  EXPECT_EQ(d.DynamicValueCount(), 3);
  EXPECT_EQ(d.GetDynamicValueShort(1), "Tint");
  EXPECT_EQ(d.GetDynamicValueGroup(2), 400);
  EXPECT_EQ(d.GetDynamicValueGroup(3), -1);
}

TEST_F(ZQLineTest, ClosingTheLineUnlocksThePanelAndClearsTheRecord) {
  Ready();
  line.SetOpen(false);
  EXPECT_EQ(wire.frames.back().Text, "J=U");
  TZQdevice& d = ZQ();
  EXPECT_FALSE(d.Initialized());
  const TAsciiRecord r = d.RecordCopy();
  for (TAsciiSection s : {TAsciiSection::Identity, TAsciiSection::Control, TAsciiSection::Setup,
                          TAsciiSection::Dynamic, TAsciiSection::Service}) {
    const auto bytes = r.CopySection(s);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), static_cast<long>(bytes.size()))
        << static_cast<int>(s);
  }
}

TEST_F(ZQLineTest, SetupAndControlAreWrittenInTheBackgroundWithTheUnitFirst) {
  Ready();
  TZQdevice& d = ZQ();
  TAsciiRecord wanted = d.RecordCopy();
  wanted.SetNumber(R::TempUnit, 33);
  wanted.SetNumber(R::Emissivity, 0.9);
  wanted.SetNumber(R::CommunicationMode, 4);
  wanted.SetNumber(R::OutputCurrent, 12);
  size_t from = wire.frames.size();
  d.WriteSetup(wanted.CopySection(TAsciiSection::Setup));
  ASSERT_TRUE(WaitUntil([&] { return d.ActiveSetupWriters == 0; }));
  EXPECT_EQ(wire.Texts(from), (std::vector<std::string>{"U=F", "E=0.900", "HM=4"}));
  EXPECT_EQ(d.ScaleStr(), "\xC2\xB0" "F");

  from = wire.frames.size();
  d.WriteControl(wanted.CopySection(TAsciiSection::Control));
  ASSERT_TRUE(WaitUntil([&] { return d.ActiveSetupWriters == 0 && wire.frames.size() > from; }));
  EXPECT_EQ(wire.Texts(from), std::vector<std::string>{"O=12.00"});
  EXPECT_FLOAT_EQ(d.OutputCurrent(), 12.0f);
}
