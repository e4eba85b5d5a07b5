// JV devices against a HART field device on a pseudo-terminal: a simulated
// instrument answers, and each test changes what it sends the way field
// devices were seen to differ from it.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "HartBytes.h"
#include "bus/NexComSocket.h"
#include "families/jv/JVdevice.h"
#include "families/jv/JVsimulation.h"
#include "recording/FormatProfile.h"
#include "serial/NexCommSimulation.h"
#include "serial/UiDispatcher.h"
#include "support/TestLine.h"

namespace {

constexpr int Port = 45;

// The length of the first whole request in the buffer, stray bytes before
// it included; npos while it is incomplete.
size_t HartRequestLength(const std::string& b) {
  for (size_t k = 0; k + 1 < b.size(); ++k) {
    const uint8_t delim = static_cast<uint8_t>(b[k + 1]);
    if (static_cast<uint8_t>(b[k]) != 0xFF || (delim != 0x02 && delim != 0x82)) continue;
    const size_t at = k + 1, addrLen = delim == 0x02 ? 1 : 5;
    if (b.size() < at + addrLen + 3) return std::string::npos;
    const size_t length = at + addrLen + 4 + static_cast<uint8_t>(b[at + addrLen + 2]);
    return b.size() >= length ? length : std::string::npos;
  }
  return std::string::npos;
}

// An answer with its frame (delimiter to the last data byte) changed; the
// byte count and the check byte are made anew.
std::string Edited(const std::string& answer, const std::function<void(std::string& frame)>& change) {
  const size_t start = answer.find_first_not_of('\xFF');
  std::string frame = answer.substr(start, answer.size() - start - 1);
  change(frame);
  const size_t addrLen = frame[0] == '\x06' ? 1 : 5;
  frame[2 + addrLen] = static_cast<char>(frame.size() - (3 + addrLen));
  return answer.substr(0, start) + frame + static_cast<char>(JVCheckByte(frame));
}

class JVOnAPty : public ::testing::Test {
protected:
  void SetUp() override {
    setUiThread();
    TJVdevice::Register();
    if (CommSimulationSelected()) SelectCommSimulation(false);
    instrument.AssignPort(Port);
    instrument.SetFraming(HartRequestLength);
    Play();
    line.SetComNumber(Port);
    TJVdevice::PutInstruments(line, 1);
    // A pseudo-terminal has no rate: the same frames, without the waits of
    // 1200 baud.
    line.BaudRateFixed = true;
    line.SetBaudRate(br115200);
  }
  void TearDown() override { line.SetOpen(false); }

  // What the field device sends instead of the simulated answer (it runs on
  // the instrument's thread).
  using TChange = std::function<std::string(const THartRequest& request, const std::string& answer)>;
  void Play(TChange change = nullptr) {
    instrument.SetScript([this, change](const std::string& request) -> std::string {
      const std::optional<std::string> answer = sim.Answer(request);
      if (!answer) return "";
      return change ? change(THartRequest::Of(request), *answer) : *answer;
    });
  }
  // Opens the line and reads the instrument at polling address 0.
  bool Found() {
    line.SetOpen(true);
    line.SetScan(smScanConfig);
    return WaitUntil([&] { return line.ScanDone.IsSet(); }, 60000) && line.DeviceCount() == 1 && JV().Initialized();
  }
  TJVdevice& JV() { return *dynamic_cast<TJVdevice*>(line.Devices(0)); }
  // The requests of one command the instrument got.
  std::vector<THartRequest> Sent(int cmd) const {
    std::vector<THartRequest> found;
    for (const auto& r : instrument.Requests())
      if (const THartRequest q = THartRequest::Of(r.Text); q.Cmd == cmd) found.push_back(q);
    return found;
  }

  TJVSimulation sim{0};
  std::atomic<bool> Once{true};  // for a change made once
  TPtyInstrument instrument;
  TNexComSocket line;
};

TEST_F(JVOnAPty, ATagChangeSendsNoDateBackAsNoDate) {
  TJVSetup s = sim.Records().Setup;
  s.DevDate = 0;  // the instrument answers 00 00 00
  sim.SetSetup(s);
  ASSERT_TRUE(Found());
  EXPECT_EQ(JV().Setup().DevDate, 0.0);
  JV().SetDevTag("NEWTAG");
  JV().WriteToEEPROM();
  const auto writes = Sent(18);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(JVHexText(writes[0].Data.substr(18)), JVHexText(B({0, 0, 0})));
  EXPECT_EQ(sim.Records().Setup.DevTag, "NEWTAG");
}

TEST_F(JVOnAPty, ADateGoesOutWithItsYearCountedFrom1900AndReadsBackTheSame) {
  ASSERT_TRUE(Found());
  double march = 0;
  ASSERT_TRUE(EncodeDate(2024, 3, 1, march));
  JV().SetDevDate(march);
  JV().WriteToEEPROM();
  const auto writes = Sent(18);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(JVHexText(writes[0].Data.substr(18)), JVHexText(B({1, 3, 0x7C})));
  EXPECT_EQ(sim.Records().Setup.DevDate, march);
  JV().ReadCommand(13);
  EXPECT_EQ(JV().Setup().DevDate, march);

  double late = 0;
  ASSERT_TRUE(EncodeDate(2200, 1, 1, late));
  EXPECT_THROW(JV().SetDevDate(late), EJVEncodeError) << "no year byte holds it";
}

TEST_F(JVOnAPty, ABusyInstrumentIsAskedAgain) {
  Play([this](const THartRequest& request, const std::string& answer) {
    if (request.Cmd != 14 || !Once.exchange(false)) return answer;
    return Edited(answer, [](std::string& frame) {
      const size_t code = frame[0] == '\x06' ? 4 : 8;
      frame[code] = 32;  // "Device busy", no data
      frame.resize(code + 2);
    });
  });
  ASSERT_TRUE(Found()) << "found at the second try";
  EXPECT_EQ(Sent(14).size(), 2u);
  EXPECT_EQ(JV().Identity().SerialNo, sim.Records().Identity.SerialNo);
}

TEST_F(JVOnAPty, AnswersWithTheBurstModeBitInTheirAddressAreTaken) {
  Play([](const THartRequest&, const std::string& answer) {
    return Edited(answer, [](std::string& frame) { frame[1] = static_cast<char>(frame[1] | 0x40); });
  });
  ASSERT_TRUE(Found()) << "the identity and the long answers with the bit";
  const size_t before = Sent(143).size();
  JV().RequestDynamicData();
  EXPECT_EQ(Sent(143).size(), before + 1) << "the first answer is taken";
  EXPECT_FLOAT_EQ(JV().Dynamic().TempTarget, sim.Records().Dynamic.TempTarget);
}

}  // namespace
