// vindrel-cli on its own simulated line: the instruments are found in each
// scan mode, and polling prints live values until it is stopped.

#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CliProcess.h"

namespace {

// The address column of the scan's table rows.
std::vector<std::string> Addresses(const std::string& table) {
  std::vector<std::string> addresses;
  const auto lines = SplitLines(table);
  for (size_t i = 1; i < lines.size(); ++i) addresses.push_back(SplitColumns(lines[i]).at(2));
  return addresses;
}

TEST(CliSimLine, EachScanModeFindsTheInstrumentsItShould) {
  struct TCase {
    std::vector<std::string> Args;
    std::vector<std::string> Addresses;
  };
  const TCase cases[] = {
      {{"scan", "--sim", "3"}, {"0", "1", "2"}},
      {{"scan", "--sim", "2", "--mode", "find-all", "--baud", "9600"}, {"0", "1"}},
      {{"scan", "--sim", "3", "--mode", "find-first", "--baud", "9600"}, {"0"}},
      // The simulated instruments are at 0..K-1 only.
      {{"scan", "--sim", "1", "--mode", "find-all", "--baud", "9600", "--max-addr", "5"}, {"0"}},
      {{"scan", "--sim", "3", "--mode", "config", "--max-addr", "1"}, {"0", "1"}},
  };
  for (const auto& c : cases) {
    const TCliRun run = RunCliProgram(c.Args);
    SCOPED_TRACE(c.Args.size() > 3 ? c.Args[3] : "config");
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(Addresses(run.Out), c.Addresses) << run.Out;
  }
}

// A person at a terminal sees the scan's progress as one line rewritten in
// place; a log file gets plain lines, and only when asked for.
TEST(CliSimLine, TheScanShowsItsProgressOnATerminalOrWhenAsked) {
  const std::string file = "/tmp/vindrel-cli-progress-" + std::to_string(getpid());
  const std::string asked0 = "vindrel-cli: scanning: address 0 at 9600 baud, 0 instruments found";
  const std::string asked1 = "vindrel-cli: scanning: address 1 at 9600 baud, 1 instrument found";
  struct TCase {
    const char* Name;
    bool Terminal;
    std::vector<std::string> More;
    std::string Err;
    std::vector<std::string> Found;
  };
  // Where nothing is to be shown one instrument is enough.
  const std::vector<std::string> one = {"0"}, two = {"0", "1"};
  const TCase cases[] = {
      {"terminal", true, {"--sim", "2"}, "\r" + asked0 + "\x1b[K\r" + asked1 + "\x1b[K\r\x1b[K", two},
      {"terminal, quiet", true, {"--sim", "1", "--quiet"}, "", one},
      {"file", false, {"--sim", "1"}, "", one},
      {"file, verbose", false, {"--sim", "2", "--verbose"}, asked0 + "\n" + asked1 + "\n", two},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> args = {"scan", "--mode", "find-all", "--baud", "9600"};
    args.insert(args.end(), c.More.begin(), c.More.end());
    TCliStart start;
    if (c.Terminal)
      start.ErrTerminal = true;
    else
      start.ErrFile = file;
    TCliProcess scan(args, start);
    ASSERT_EQ(scan.Wait(std::chrono::seconds(60)), 0) << scan.Err();
    EXPECT_EQ(Addresses(scan.Out()), c.Found);
    std::stringstream written;
    written << std::ifstream(file).rdbuf();
    EXPECT_EQ(c.Terminal ? scan.Err() : written.str(), c.Err);
    std::filesystem::remove(file);
  }
}

// One sample line: "hh:nn:ss.zzz  Sensor 2 (1)  Tobj 281.2 °C ...".
std::string SensorOf(const std::string& line) {
  const size_t at = line.find("Sensor ");
  return at == std::string::npos ? std::string() : line.substr(at, line.find(' ', at + 7) - at);
}

TEST(CliSimLine, PollPrintsLiveValuesUntilCtrlC) {
  TCliProcess poll({"poll", "--sim", "3"});
  ASSERT_TRUE(poll.WaitForOutLines(9)) << poll.Err();
  poll.Signal(SIGINT);
  ASSERT_EQ(poll.Wait(std::chrono::seconds(30)), 0) << poll.Err();
  std::set<std::string> sensors;
  for (const auto& line : SplitLines(poll.Out())) {
    sensors.insert(SensorOf(line));
    EXPECT_NE(line.find("Tobj "), std::string::npos) << line;
  }
  EXPECT_EQ(sensors, (std::set<std::string>{"Sensor 1", "Sensor 2", "Sensor 3"}));
  // Nothing but the note that polling runs.
  EXPECT_EQ(SplitLines(poll.Err()), std::vector<std::string>{
                                        "vindrel-cli: polling 3 instruments on the simulated line; Ctrl-C stops"});
}

TEST(CliSimLine, PollEndsByItselfAfterItsTimeOrOnSigterm) {
  const TCliRun timed = RunCliProgram({"poll", "--sim", "1", "--seconds", "1.5", "--csv"});
  ASSERT_EQ(timed.Status, 0) << timed.Err;
  const auto lines = SplitLines(timed.Out);
  ASSERT_GT(lines.size(), 2u) << timed.Out;
  EXPECT_EQ(lines[0], "time,device,address,Tobj [°C],Thead [°C],Tbox [°C],Trg");

  TCliProcess endless({"poll", "--sim", "1", "--csv"});
  ASSERT_TRUE(endless.WaitForOutLines(3)) << endless.Err();
  endless.Signal(SIGTERM);
  EXPECT_EQ(endless.Wait(std::chrono::seconds(30)), 0) << endless.Err();
}

TEST(CliSimLine, CtrlCDuringTheScanEndsWithStatus130) {
  const std::string logs = "/tmp/vindrel-cli-scan-" + std::to_string(getpid());
  TCliProcess scan({"scan", "--sim", "3", "--log-dir", logs, "--log-level", "3"});
  // The log is begun once the program is ready for the signal; the scan of
  // three instruments takes seconds.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(logs + "/ComSocket1.log.txt") && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  scan.Signal(SIGINT);
  EXPECT_EQ(scan.Wait(std::chrono::seconds(30)), 130);
  EXPECT_EQ(scan.Out(), "");
  EXPECT_EQ(SplitLines(scan.Err()),
            std::vector<std::string>{"vindrel-cli: interrupted before the scan of the simulated line ended"});
  std::filesystem::remove_all(logs);
}

}  // namespace
