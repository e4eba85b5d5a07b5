// YV and YW devices on the simulated line: the scan picks the family by the
// identification, the initialisation reads absent settings and probes the
// bus, guarded setters and the raised time-outs of slow writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "../ascii/SimulatedLine.h"
#include "bus/BusThreads.h"
#include "families/yvyw/YVYWsimulation.h"
#include "families/yvyw/YVdevice.h"
#include "families/yvyw/YWdevice.h"

namespace {

using R = TYVYWRecord;

// Eight frames at each of five rates when the line opens.
constexpr size_t WakeUpFrames = 40;

// An instrument on the simulated line that answers from a script: what it
// lacks it refuses with "*". Every command it got is kept.
class TScriptedInstrument {
public:
  explicit TScriptedInstrument(std::map<std::string, std::string> answers) : answers_(std::move(answers)) {}
  void Attach(TNexComSocket& line) {
    line.OnOpenCom = [this, &line](TNexComPort*) {
      RegisterSimAnswer(line.ComNumber(), [this](const uint8_t* written, uint8_t* answer, int, int&, int& length) {
        std::string text(reinterpret_cast<const char*>(written), static_cast<size_t>(length));
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
        commands.push_back(text);
        const auto it = answers_.find(text);
        const std::string reply = (it == answers_.end() ? std::string("*") : it->second) + "\r\n";
        std::copy(reply.begin(), reply.end(), answer);
        length = static_cast<int>(reply.size());
        return 0;
      });
    };
  }
  std::vector<std::string> commands;

private:
  std::map<std::string, std::string> answers_;
};

class YVYWLineTest : public ::testing::Test {
protected:
  void SetUp() override {
    setUiThread();
    TCustomYVYWdevice::Register();
    TAsciiSimulation::SetDefaultSeed(7);
    if (!CommSimulationSelected()) SelectCommSimulation(true);
    line.SetComNumber(23);
  }
  void TearDown() override { line.SetOpen(false); }

  // Generic devices at these addresses, scanned at 38400 baud. With only
  // these families registered, address 0 answers as a YW, 2 as a YV.
  void ScanAt(const std::vector<int>& addresses, std::optional<std::map<std::string, std::string>> script = {}) {
    line.BaudRateFixed = true;
    line.SetBaudRate(br38400);
    line.SetProtocolName(AsciiProtocolName);
    line.SetDeviceCount(static_cast<int>(addresses.size()));
    for (size_t i = 0; i < addresses.size(); ++i) line.Devices(static_cast<int>(i))->SetDevAddrNo(addresses[i]);
    if (script) {
      scripted = std::make_unique<TScriptedInstrument>(std::move(*script));
      scripted->Attach(line);
    } else {
      wire.Attach(line);
    }
    line.SetOpen(true);
    line.SetScan(smScanConfig);
    ASSERT_TRUE(WaitUntil([&] { return line.ScanDone.IsSet(); }, 60000)) << "the scan did not end";
  }
  template <class T>
  T& Dev(int i) {
    auto* d = dynamic_cast<T*>(line.Devices(i));
    if (!d) throw std::runtime_error("not the expected family");
    return *d;
  }
  // The frames sent from `from` on.
  std::vector<std::string> Sent(size_t from) const { return wire.Texts(from); }

  TNexComSocket line;
  TWireRecorder wire;
  // Lives as long as the line: the line may still call it while closing.
  std::unique_ptr<TScriptedInstrument> scripted;
};

}  // namespace

TEST_F(YVYWLineTest, TheScanFindsEachFamilyAndReadsItsInstrument) {
  ScanAt({0, 2});
  ASSERT_EQ(line.DeviceCount(), 2);
  auto& yw = Dev<TYWdevice>(0);
  auto& yv = Dev<TYVdevice>(1);
  ASSERT_TRUE(yw.Initialized());
  ASSERT_TRUE(yv.Initialized());

  EXPECT_EQ(yw.GetDevType(), "YW7P");
  EXPECT_EQ(yv.GetDevType(), "YV7P");
  EXPECT_EQ(yv.GetSerialText(), "A099901");
  EXPECT_EQ(yw.GetDevMarker(), 'A');
  EXPECT_EQ(yw.DynamicValueCount(), 5);
  EXPECT_EQ(yv.DynamicValueCount(), 3);
  const std::vector<int> ywGroups = {0, 10, 20, 300, 400};
  const std::vector<std::string> ywUnits = {"\xC2\xB0" "C", "\xC2\xB0" "C", "\xC2\xB0" "C", "%", ""};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(yw.GetDynamicValueGroup(i), ywGroups[static_cast<size_t>(i)]);
    EXPECT_EQ(yw.GetDynamicValueUnit(i), ywUnits[static_cast<size_t>(i)]) << i;
  }
  EXPECT_EQ(yw.GetDynamicValueGroup(5), -1);
  EXPECT_EQ(yv.GetDynamicValueShort(0), "Tobj");
  EXPECT_EQ(yw.GetDynamicValueShort(1), "T1C");
  EXPECT_EQ(yw.RangeMin[1], 1000.0f) << "the model limits";
  EXPECT_EQ(yw.RangeMax[1], 2000.0f);

  // Both answer their address, so both are probed for two-wire mode; both
  // take the burst command, so both are full duplex.
  const auto texts = Sent(0);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "V=B"), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "002V=B"), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "002V=P"), 1);
  EXPECT_TRUE(yw.SupportsFullDuplex());
  EXPECT_FALSE(yw.GetBurstMode());

  // Absent settings: the YV instrument has no valley hold nor slope; no
  // command carries the hysteresis.
  EXPECT_EQ(yv.ValleyHoldTime(), -1.0f);
  EXPECT_EQ(yv.Number(R::Slope), 0.0f) << "a YV is not asked for a slope";
  for (const auto& t : texts) EXPECT_TRUE(t.find("?=") == std::string::npos && t != "?" && t != "002?") << t;
  EXPECT_EQ(yw.BurstMask(), "TIWBXT");
  EXPECT_EQ(yv.BurstMask(), "TIXT");
  EXPECT_FLOAT_EQ(yw.Emissivity(), 0.95f);
  EXPECT_EQ(yw.RelayMode(), 2);
  EXPECT_TRUE(yw.OutputMode4());

  // The wake-up sequence is sent without waiting for answers.
  for (size_t i = WakeUpFrames; i < wire.Count(); ++i) {
    const auto& f = wire.Frames()[i];
    EXPECT_EQ(f.Baud, 38400);
    if (f.Text.find('=') != std::string::npos) {
      EXPECT_GE(f.AnswerTimeOut, 800) << f.Text;
    }
  }
}

TEST_F(YVYWLineTest, GuardedSettersAndSlowWrites) {
  ScanAt({2});
  auto& yv = Dev<TYVdevice>(0);
  ASSERT_TRUE(yv.Initialized());
  size_t from = wire.Count();
  yv.SetValleyHoldTime(5.0f);  // absent
  yv.SetHoldHysteresis(3.0f);  // no command
  yv.SetLaser(TCustomYVYWdevice::LaserOverheat);
  yv.SetAverageTime(2.0f);
  yv.SetLaser(TCustomYVYWdevice::LaserOn);
  EXPECT_EQ(Sent(from), (std::vector<std::string>{"002G=002.0", "002XL=1"}));
  EXPECT_EQ(yv.Laser(), TCustomYVYWdevice::LaserOn) << "the echo updated the record";

  from = wire.Count();
  yv.SetPollAddr(7);
  ASSERT_EQ(Sent(from), std::vector<std::string>{"002XA=007"});
  EXPECT_EQ(wire.Frames()[from].AnswerTimeOut, 1000);
  EXPECT_EQ(yv.DevAddrNo(), 7);
  EXPECT_EQ(yv.AnswerTimeOut, 200);
  EXPECT_EQ(yv.PostTransferPause, 0u);
  yv.SetEmissivity(0.9f);
  EXPECT_EQ(Sent(from + 1), std::vector<std::string>{"007E=0.90"}) << "the instrument answers at its new address";
  EXPECT_EQ(wire.Frames()[from + 1].AnswerTimeOut, 800);

  // A new rate: the instrument needs a pause to switch; the device follows.
  from = wire.Count();
  yv.SetBaudRate(9600);
  ASSERT_EQ(Sent(from), std::vector<std::string>{"007D=096"});
  EXPECT_EQ(wire.Frames()[from].AnswerTimeOut, 1000);
  EXPECT_EQ(yv.DevBaudRate(), br9600);
  EXPECT_EQ(yv.BaudRate(), 9600);
  EXPECT_EQ(yv.AnswerTimeOut, 200);
  EXPECT_EQ(yv.PostTransferPause, 0u);
  yv.SetBaudRate(0);  // a setup without a rate
  EXPECT_EQ(wire.Count(), from + 1);

  // An instrument that no longer answers: the raised time-outs are undone.
  yv.SimEnabled = false;
  EXPECT_THROW(yv.SetBurstMode(true), ETransferError);
  EXPECT_EQ(yv.AnswerTimeOut, 200);
  EXPECT_EQ(yv.PostTransferPause, 0u);
}

TEST_F(YVYWLineTest, DynamicValuesAreReadEachTimeTheyAreAskedFor) {
  ScanAt({0});
  auto& yw = Dev<TYWdevice>(0);
  ASSERT_TRUE(yw.Initialized());
  const size_t from = wire.Count();
  yw.TempTarget();
  yw.TempTarget();
  yw.RequestDynamicData();
  EXPECT_EQ(Sent(from), (std::vector<std::string>{"?T", "?T", "?X$"})) << "no refresh window";
  EXPECT_TRUE(WaitUntil([&] { return yw.DynValues[0] >= 1000.0f && yw.DynValues[2] > 0.0f; }));
  EXPECT_GE(yw.DynValues[1], 1000.0f);
  EXPECT_LE(yw.DynValues[0], 2000.0f);

  yw.SetUnitCode(33);
  EXPECT_EQ(yw.ScaleStr(), "\xC2\xB0" "F");
  yw.RequestDynamicData();
  EXPECT_TRUE(WaitUntil([&] { return yw.DynValues[0] >= 1832.0f; })) << "°F from the instrument";
}


TEST_F(YVYWLineTest, AnInstrumentWithoutModelStringIsTakenForAYW) {
  ScanAt({0}, std::map<std::string, std::string>{{"?XM", "!XMB"},
                                                 {"?U", "!UF"},
                                                 {"?XH", "!XH-1"},
                                                 {"?XB", "!XB-1"},
                                                 {"?XA", "!XA-1"},  // no bus: no probe
                                                 {"$=TIW", "!$TIW"},
                                                 {"?E", "!E0.95"}});
  auto& yw = Dev<TYWdevice>(0);
  ASSERT_TRUE(yw.Initialized());
  EXPECT_EQ(yw.GetDevType(), "YW1B");
  EXPECT_EQ(yw.BurstMask(), "TIW");
  const auto& sent = scripted->commands;
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "$=TIW"), 1);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "V=B"), 0);
  EXPECT_FALSE(yw.HasBusAddress());
  EXPECT_FALSE(yw.TwoWireMode());
  EXPECT_TRUE(yw.SupportsFullDuplex());
  // The model's limits, in the instrument's unit.
  EXPECT_FLOAT_EQ(static_cast<float>(yw.Number(R::LowerLimit)), 1292.0f);
  EXPECT_FLOAT_EQ(static_cast<float>(yw.Number(R::UpperLimit)), 3272.0f);
  EXPECT_EQ(yw.RangeMax[0], 3272.0f);
  // Refused while it was read: absent, and a guarded setter leaves it.
  EXPECT_EQ(yw.DecayRate(), -1.0f);
  EXPECT_EQ(yw.AverageTime(), -1.0f);
  const size_t from = sent.size();
  yw.SetDecayRate(2.0f);
  EXPECT_EQ(sent.size(), from);
  for (const auto& c : sent) EXPECT_NE(c, "?") << "no query with an empty code";
}

TEST_F(YVYWLineTest, ATwoWireInstrumentRefusesTheBurstCommand) {
  ScanAt({0}, std::map<std::string, std::string>{{"?XU", "!XUYV7P"}, {"?XA", "!XA002"}, {"?U", "!UC"}});
  auto& yv = Dev<TYVdevice>(0);
  ASSERT_TRUE(yv.Initialized());
  const auto& sent = scripted->commands;
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "002V=B"), 1);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "002V=P"), 0);
  EXPECT_TRUE(yv.TwoWireMode());
  EXPECT_FALSE(yv.SupportsFullDuplex());
  EXPECT_FALSE(yv.GetBurstMode());
}
