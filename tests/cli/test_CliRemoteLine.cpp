// Two vindrel-cli processes on a null-modem line made of two pseudo-terminal
// pairs: "simulate" answers as instruments on one end, "scan" and "poll" on
// the other find them, poll them and record what they print.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "PtyBridge.h"
#include "cli/CliSampleWriter.h"
#include "recording/TrackFile.h"

namespace {

struct TProtocolCase {
  std::string Protocol;
  std::string Baud;
  std::string Family;
  int Instruments = 3;  // the most a line of the family holds, up to 3
};

std::string CaseName(const testing::TestParamInfo<TProtocolCase>& info) { return info.param.Protocol; }

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
    fields.push_back(line.substr(start, comma - start));
  fields.push_back(line.substr(start));
  return fields;
}

// A folder of its own, removed at the end.
class TTempDir {
public:
  TTempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vindrel-cli-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

struct TRecord {
  int Set;
  double Time;
  std::vector<float> Values;
};

// Every record of a track file, with its sets.
std::vector<TRecord> LoadRecording(TTrackFile& file) {
  std::vector<TRecord> records;
  EXPECT_EQ(file.ReadHeader(), tfOk);
  while (file.ReadRecord() == tfOk)
    records.push_back({file.RecordSet(), file.RecordTime(), {file.RecordValues().begin(), file.RecordValues().end()}});
  file.Close();
  return records;
}

class CliRemoteLine : public testing::TestWithParam<TProtocolCase> {
protected:
  // The simulator on end A, ready to answer.
  std::unique_ptr<TCliProcess> StartSimulator(int devices) {
    simPath_ = bridge_->PathA();
    auto sim = std::make_unique<TCliProcess>(std::vector<std::string>{
        "simulate", "--device", bridge_->PathA(), "--devices", std::to_string(devices), "--protocol",
        GetParam().Protocol, "--baud", GetParam().Baud});
    EXPECT_TRUE(sim->WaitForOut("Answering as " + std::to_string(devices) + " simulated")) << sim->Err();
    return sim;
  }
  // The options of the master on end B.
  std::vector<std::string> Master(const std::string& command, std::vector<std::string> more) {
    std::vector<std::string> args = {command, "--device", bridge_->PathB(), "--protocol", GetParam().Protocol,
                                     "--baud", GetParam().Baud};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  static void StopSimulator(TCliProcess& sim) {
    sim.Signal(SIGINT);
    EXPECT_EQ(sim.Wait(std::chrono::seconds(30)), 0) << sim.Err();
    EXPECT_NE(sim.Err().find("answers sent"), std::string::npos) << sim.Err();
  }

  std::unique_ptr<TPtyBridge> bridge_ = std::make_unique<TPtyBridge>();
  TTempDir dir_;
  std::string simPath_;
};

TEST_P(CliRemoteLine, ScanFindsTheSimulatedInstruments) {
  const int n = GetParam().Instruments;
  auto sim = StartSimulator(n);
  // The address after the last stays silent: the search goes past it.
  const TCliRun scan = RunCliProgram(Master("scan", {"--max-addr", std::to_string(n)}));
  ASSERT_EQ(scan.Status, 0) << scan.Err;
  const auto lines = SplitLines(scan.Out);
  ASSERT_EQ(lines.size(), static_cast<size_t>(n) + 1) << scan.Out;
  EXPECT_EQ(lines[0].rfind("Family", 0), 0u) << lines[0];
  std::vector<std::string> serials;
  for (int i = 0; i < n; ++i) {
    const auto cells = SplitColumns(lines[i + 1]);
    ASSERT_EQ(cells.size(), 5u) << lines[i + 1];
    EXPECT_EQ(cells[0], GetParam().Family);
    EXPECT_EQ(cells[2], std::to_string(i));
    serials.push_back(cells[3]);
    EXPECT_FALSE(cells[4].empty());
  }
  for (size_t i = 1; i < serials.size(); ++i) EXPECT_NE(serials[i - 1], serials[i]);
  StopSimulator(*sim);
}

TEST_P(CliRemoteLine, PolledCsvAndRecordingHoldTheSameSamples) {
  const int n = std::min(GetParam().Instruments, 2);
  auto sim = StartSimulator(n);
  const std::string file = dir_ / "poll.trk";
  const TCliRun poll =
      RunCliProgram(Master("poll", {"--max-addr", std::to_string(n - 1), "--csv", "--record", file, "--count", "12"}));
  ASSERT_EQ(poll.Status, 0) << poll.Err;
  const auto lines = SplitLines(poll.Out);
  ASSERT_EQ(lines.size(), 13u) << poll.Out;
  const auto header = Fields(lines[0]);
  ASSERT_GT(header.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(header.begin(), header.begin() + 3),
            (std::vector<std::string>{"time", "device", "address"}));

  TTrackFile trk(file);
  const auto records = LoadRecording(trk);
  ASSERT_EQ(trk.Sets.size(), static_cast<size_t>(n));
  ASSERT_EQ(records.size(), 12u);
  int perSet[2] = {0, 0};
  for (size_t r = 0; r < records.size(); ++r) {
    SCOPED_TRACE(lines[r + 1]);
    const auto row = Fields(lines[r + 1]);
    const TRecord& rec = records[r];
    ASSERT_EQ(row.size(), header.size());
    ++perSet[rec.Set];
    EXPECT_EQ(row[0], IsoDateTime(rec.Time));
    EXPECT_EQ(row[1], trk.Sets[rec.Set].Caption);
    EXPECT_EQ(row[2], std::to_string(rec.Set));  // instrument i answers at address i
    ASSERT_EQ(rec.Values.size(), header.size() - 3);
    for (size_t k = 0; k < rec.Values.size(); ++k) {
      float printed = 0;
      const std::string& text = row[3 + k];
      ASSERT_EQ(std::from_chars(text.data(), text.data() + text.size(), printed).ec, std::errc()) << text;
      EXPECT_EQ(printed, rec.Values[k]) << "value " << k;
    }
  }
  // Every instrument was polled, and the set headers got their counts.
  for (int i = 0; i < n; ++i) {
    EXPECT_GT(perSet[i], 0) << i;
    EXPECT_EQ(trk.Sets[static_cast<size_t>(i)].Count, perSet[i]) << i;
  }
  StopSimulator(*sim);
}

TEST_P(CliRemoteLine, CtrlCEndsPollingWithTheRecordingComplete) {
  auto sim = StartSimulator(1);
  const std::string file = dir_ / "stopped.trk";
  TCliProcess poll(Master("poll", {"--max-addr", "0", "--record", file, "--log-dir", dir_ / "logs"}));
  ASSERT_TRUE(poll.WaitForOutLines(5)) << poll.Err();
  poll.Signal(SIGINT);
  ASSERT_EQ(poll.Wait(std::chrono::seconds(30)), 0) << poll.Err();
  const size_t printed = SplitLines(poll.Out()).size();

  TTrackFile trk(file);
  const auto records = LoadRecording(trk);
  ASSERT_EQ(trk.Sets.size(), 1u);
  EXPECT_EQ(records.size(), printed);
  EXPECT_EQ(trk.Sets[0].Count, static_cast<int>(records.size()));
  // The communication log of the line was written where it was asked for.
  EXPECT_TRUE(std::filesystem::exists(dir_ / "logs/ComSocket1.log.txt"));
  StopSimulator(*sim);
}

TEST_P(CliRemoteLine, ALostLineEndsBothProgramsWithStatus1) {
  auto sim = StartSimulator(1);
  TCliProcess poll(Master("poll", {"--max-addr", "0", "--record", dir_ / "lost.trk"}));
  ASSERT_TRUE(poll.WaitForOutLines(3)) << poll.Err();
  const std::string masterPath = bridge_->PathB();
  bridge_.reset();  // both cable ends hang up
  EXPECT_EQ(poll.Wait(std::chrono::seconds(30)), 1);
  EXPECT_EQ(SplitLines(poll.Err()).back(), "vindrel-cli: the line " + masterPath + " was lost") << poll.Err();
  EXPECT_EQ(sim->Wait(std::chrono::seconds(30)), 1);
  EXPECT_EQ(SplitLines(sim->Err()), std::vector<std::string>{"vindrel-cli: the line " + simPath_ + " was lost"});
  // What was polled before stays recorded.
  TTrackFile trk(dir_ / "lost.trk");
  EXPECT_GE(LoadRecording(trk).size(), 3u);
  EXPECT_GE(trk.Sets.at(0).Count, 3);
}

INSTANTIATE_TEST_SUITE_P(Protocols, CliRemoteLine,
                         testing::Values(TProtocolCase{"ASCII", "9600", "QJ"}, TProtocolCase{"ZQ", "38400", "ZQ"},
                                         TProtocolCase{"ZKV", "115200", "ZKV"},
                                         TProtocolCase{"HART", "1200", "JV"}, TProtocolCase{"YW", "38400", "YW"},
                                         TProtocolCase{"YV", "38400", "YV"}, TProtocolCase{"WQ", "9600", "WQ"},
                                         TProtocolCase{"YD", "9600", "YD", 1}),
                         CaseName);

}  // namespace
