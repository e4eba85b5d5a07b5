// vindrel-cli poll against a QJ instrument played by this test on a
// pseudo-terminal: what fails once polling runs (the output, the recording,
// the instrument) is told once and ends the program with status 1, and the
// recording keeps what it holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "families/qj/QJsimulation.h"
#include "recording/TrackFile.h"
#include "support/TestLine.h"

namespace {

// What the instrument does once it is polled.
enum class TFault { None, FallsSilent, HostileRefusal };

// A refusal with a terminal title, a screen clear and a NUL in its text.
const std::string HostileText("*\x1b]0;owned\x07\x1b[2J\0gone", 20);
const std::string HostileShown = "[1B]]0;owned[07][1B][2J[00]gone";

// A simulated QJ instrument at address 0 on the master side of a pty.
class TScriptedQJ {
public:
  explicit TScriptedQJ(TFault fault) {
    pty_.SetAnswerDelayMs(1);
    pty_.SetScript([this, fault](const std::string& request) -> std::string {
      const bool poll = request.size() >= 3 && request.compare(request.size() - 3, 3, "?X$") == 0;
      if (poll && ++polls_ > 3) {
        if (fault == TFault::FallsSilent) silent_ = true;
        if (fault == TFault::HostileRefusal) return HostileText + "\r\n";
      }
      if (silent_) return "";
      return sim_.Answer(request + "\r", 0).value_or("");
    });
  }
  const std::string& Path() const { return pty_.SlavePath(); }

private:
  TQJSimulation sim_;
  std::atomic<int> polls_{0};
  std::atomic<bool> silent_{false};
  // Last: its thread runs the script above.
  TPtyInstrument pty_;
};

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Every record of a track file, and whether the set headers count them.
struct TLoaded {
  size_t Records = 0;
  bool CountsMatch = false;
};
TLoaded LoadRecording(const std::string& name) {
  TTrackFile file(name);
  TLoaded loaded;
  if (file.ReadHeader() != tfOk) return loaded;
  std::vector<int> perSet(file.Sets.size(), 0);
  while (file.ReadRecord() == tfOk) {
    ++loaded.Records;
    ++perSet.at(static_cast<size_t>(file.RecordSet()));
  }
  file.Close();
  loaded.CountsMatch = true;
  for (size_t s = 0; s < perSet.size(); ++s) loaded.CountsMatch &= file.Sets[s].Count == perSet[s];
  return loaded;
}

TEST(CliPollFailures, FailuresAfterPollingStartedAreToldAndGiveStatus1) {
  struct TCase {
    const char* Name;
    TFault Fault;
    std::vector<std::string> Args;
    bool OutToFile;
    rlim_t MaxFileSize;  // 0: no limit
    int Signal;  // sent once polling printed a few samples (0: none)
    int Status;
    std::vector<std::string> Told;  // each on standard error exactly once
    std::string Printed;            // a part of standard output
  };
  TTempDir dir;
  const std::string out = dir.Path() + "out.txt";
  const std::string trk = dir.Path() + "poll.trk";
  const TCase cases[] = {
      {"the output on a full disk", TFault::None, {}, true, 2048, 0, 1,
       {"vindrel-cli: writing the output failed: File too large"}, ""},
      {"the recording on a full disk", TFault::None, {"--record", trk, "--count", "60"}, false, 1024, 0, 1,
       {"vindrel-cli: recording into " + trk + " failed: writing failed: File too large; 1 sample lost",
        "samples were not recorded in " + trk},
       ""},
      {"an instrument that falls silent", TFault::FallsSilent, {"--seconds", "4"}, false, 0, 0, 1,
       {"vindrel-cli: Sensor 1: Communication Malfunction detected"},
       "Tobj EEEE  Thead EEEE  Tbox EEEE"},
      {"control bytes in an instrument's error", TFault::HostileRefusal, {"--count", "20"}, false, 0, 0, 1,
       {"vindrel-cli: QJ-Errormessage: " + HostileShown}, ""},
      {"a hang-up ends a recording", TFault::None, {"--record", trk}, false, 0, SIGHUP, 0, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::remove(trk.c_str());
    TScriptedQJ instrument(c.Fault);
    std::vector<std::string> args = {"poll", "--device", instrument.Path(), "--baud", "9600", "--mode", "config",
                                     "--max-addr", "0"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    TCliStart start;
    if (c.OutToFile) start.OutFile = out;
    if (c.MaxFileSize) start.MaxFileSize = c.MaxFileSize;
    TCliProcess poll(args, start);
    if (c.Signal) {
      ASSERT_TRUE(poll.WaitForOutLines(5)) << poll.Err();
      poll.Signal(c.Signal);
    }
    const auto status = poll.Wait(std::chrono::seconds(60));
    const std::string err = poll.Err();
    EXPECT_EQ(status, c.Status) << err;
    EXPECT_NE(poll.Out().find(c.Printed), std::string::npos) << poll.Out();
    for (const auto& text : c.Told) EXPECT_EQ(Occurrences(err, text), 1u) << text << "\nin:\n" << err;
    // Nothing from the line reaches the terminal as control bytes.
    EXPECT_TRUE(std::none_of(err.begin(), err.end(), [](char ch) { return ch != '\n' && ch >= 0 && ch < 32; }))
        << err;
    if (std::find(args.begin(), args.end(), "--record") != args.end()) {
      // What was recorded loads, with its counts in the set headers.
      const TLoaded loaded = LoadRecording(trk);
      EXPECT_GT(loaded.Records, 3u);
      EXPECT_TRUE(loaded.CountsMatch);
      if (c.Status == 0) {
        EXPECT_EQ(loaded.Records, SplitLines(poll.Out()).size());
      }
    }
  }
}

}  // namespace
