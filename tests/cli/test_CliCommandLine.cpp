// The command line of vindrel-cli: wrong options and lines that cannot be
// used end with one message line and a non-zero status; every command has
// its help.

#include <fcntl.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliProcess.h"
#include "PtyBridge.h"

namespace {

struct TFailureCase {
  std::vector<std::string> Args;
  int Status;
  std::string Message;  // part of the one line on stderr
};

void ExpectOneLineFailure(const TFailureCase& c) {
  const TCliRun run = RunCliProgram(c.Args);
  std::string words;
  for (const auto& a : c.Args) words += " " + a;
  SCOPED_TRACE("vindrel-cli" + words);
  EXPECT_EQ(run.Status, c.Status);
  EXPECT_EQ(run.Out, "");
  const auto lines = SplitLines(run.Err);
  ASSERT_EQ(lines.size(), 1u) << run.Err;
  EXPECT_EQ(lines[0].rfind("vindrel-cli: ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(c.Message), std::string::npos) << lines[0];
}

TEST(CliCommandLine, WrongOptionsGiveOneLineAndStatus2) {
  const TFailureCase cases[] = {
      {{}, 2, "no command given"},
      {{"frobnicate"}, 2, "unknown command 'frobnicate'"},
      {{"scan"}, 2, "scan needs a line: --sim K, --port N or --device PATH"},
      {{"simulate", "--devices", "2"}, 2, "simulate needs --device PATH or --port N"},
      {{"scan", "--sim", "0"}, 2, "--sim needs a whole number from 1 to 32, not '0'"},
      {{"scan", "--sim", "3", "--device", "/dev/null"}, 2, "give only one of --sim, --port and --device"},
      {{"poll", "--sim", "2", "--count"}, 2, "--count needs a value (N)"},
      {{"poll", "--sim", "2", "--count", "ten"}, 2, "--count needs a whole number"},
      {{"poll", "--sim", "2", "--seconds=-1"}, 2, "--seconds needs a number of seconds above 0"},
      {{"scan", "--sim", "2", "--baud", "12345"}, 2, "--baud must be one of 110, 300"},
      {{"scan", "--sim", "2", "--mode", "everything"}, 2, "--mode must be find-first, find-all or config"},
      {{"poll", "--sim", "2", "--gap", "-1"}, 2, "--gap needs a whole number from 0 to 10000, not '-1'"},
      {{"simulate", "--device", "/dev/null", "--gap", "5"}, 2, "unknown option '--gap' for simulate"},
      {{"scan", "--sim", "2", "--protocol", "XYZ"}, 2, "unknown protocol or family 'XYZ'; known are ASCII"},
      {{"scan", "--sim", "17", "--protocol", "HART"}, 2, "--sim 17: a HART line holds at most 16 instruments"},
      {{"simulate", "--devices", "32", "--protocol", "JV", "--device", "/dev/null"}, 2,
       "--devices 32: a HART line holds at most 16 instruments"},
      {{"poll", "--sim", "2", "--protocol", "YD"}, 2, "--sim 2: a YD instrument is alone on its line, at address 0"},
      {{"simulate", "--devices", "2", "--protocol", "yd", "--device", "/dev/null"}, 2,
       "--devices 2: a YD instrument is alone on its line, at address 0"},
      {{"simulate", "--sim", "2"}, 2, "unknown option '--sim' for simulate"},
      {{"scan", "--sim", "2", "--csv"}, 2, "unknown option '--csv' for scan"},
      {{"ports", "extra"}, 2, "unexpected word 'extra' for ports"},
      {{"poll", "--sim", "2", "--csv=yes"}, 2, "--csv takes no value"},
      {{"poll", "--sim", "1", "--log-level", "3"}, 2, "--log-level needs --log-dir"},
      {{"help", "frobnicate"}, 2, "unknown command 'frobnicate'"},
      // A search's simulated instruments answer at their family's rate only.
      {{"scan", "--sim", "2", "--mode", "find-all", "--baud", "19200"}, 2,
       "--sim with --baud 19200 needs --mode config"},
  };
  for (const auto& c : cases) ExpectOneLineFailure(c);
}

TEST(CliCommandLine, EveryCommandHasItsHelp) {
  struct THelpCase {
    std::vector<std::string> Args;
    std::string Usage;
    std::vector<std::string> Mentions;
  };
  const THelpCase cases[] = {
      {{"--help"}, "Usage: vindrel-cli COMMAND", {"ports", "scan", "poll", "simulate"}},
      {{"help", "poll"}, "Usage: vindrel-cli poll", {"--record FILE", "Exit status: 0"}},
      {{"ports", "--help"}, "Usage: vindrel-cli ports", {"--settings FILE", "Exit status: 0"}},
      {{"scan", "--help"},
       "Usage: vindrel-cli scan",
       {"--sim K", "--port N", "--device PATH", "--gap MS", "--mode M", "--max-addr A", "--quiet", "Exit status: 0", "50 s"}},
      {{"poll", "-h", "--sim", "2"},
       "Usage: vindrel-cli poll",
       {"--count N", "--seconds S", "--csv", "--log-dir DIR", "after polling started"}},
      {{"simulate", "--help"}, "Usage: vindrel-cli simulate", {"--devices K", "--protocol P", "Exit status: 0"}},
      {{"--version"}, "vindrel-cli Rev. ", {}},
  };
  for (const auto& c : cases) {
    const TCliRun run = RunCliProgram(c.Args);
    SCOPED_TRACE(c.Usage);
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(run.Out.rfind(c.Usage, 0), 0u) << run.Out;
    for (const auto& m : c.Mentions) EXPECT_NE(run.Out.find(m), std::string::npos) << m;
  }
  // Options of other commands are not offered.
  EXPECT_EQ(RunCliProgram({"scan", "--help"}).Out.find("--csv"), std::string::npos);
}

// A pseudo-terminal slave that another program holds locked.
class TLockedPty {
public:
  TLockedPty() {
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    path_ = name;
    lockFd_ = open(name, O_RDWR | O_NOCTTY);
    flock(lockFd_, LOCK_EX | LOCK_NB);
  }
  ~TLockedPty() {
    close(lockFd_);
    close(slave_);
    close(master_);
  }
  const std::string& Path() const { return path_; }

private:
  int master_ = -1, slave_ = -1, lockFd_ = -1;
  std::string path_;
};

TEST(CliCommandLine, LinesThatCannotBeUsedGiveTheReasonAndStatus1) {
  TLockedPty locked;
  TPtyBridge silent;  // nobody answers on the other end
  // A relative path with a slash is the shell's, from the working folder.
  const std::string folder = "vindrel-cli-relative-" + std::to_string(getpid());
  const std::string relative = folder + "/line";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(symlink(silent.PathB().c_str(), relative.c_str()), 0);
  const TFailureCase cases[] = {
      {{"scan", "--device", relative, "--baud", "9600", "--max-addr", "0"}, 1, "no instrument found on " + relative},
      {{"scan", "--device", "/dev/vindrel-no-such-tty"}, 1, "no such device"},
      {{"poll", "--port", "250"}, 1, "port 250 has no device; 'vindrel-cli ports' lists the ports"},
      {{"simulate", "--device", locked.Path()}, 1, "the port is in use by another program"},
      {{"scan", "--device", silent.PathB(), "--baud", "9600", "--max-addr", "0"}, 1,
       "no instrument found on " + silent.PathB()},
      {{"poll", "--device", silent.PathB(), "--baud", "9600", "--mode", "config", "--max-addr", "0"}, 1,
       "no instrument found on " + silent.PathB()},
      {{"poll", "--sim", "1", "--record", "/nonexistent-folder/x.trk"}, 1, "cannot record"},
  };
  for (const auto& c : cases) ExpectOneLineFailure(c);
  unlink(relative.c_str());
  rmdir(folder.c_str());
}

TEST(CliCommandLine, PortNumbersComeFromTheSettingsFile) {
  TPtyBridge silent;
  char name[] = "/tmp/vindrel-cli-settings-XXXXXX";
  const int fd = mkstemp(name);
  const std::string text = "[SerialPorts]\n7=" + silent.PathB() + "\n";
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  const TCliRun ports = RunCliProgram({"ports", "--settings", name});
  EXPECT_EQ(ports.Status, 0);
  EXPECT_NE(ports.Out.find("COM7  " + silent.PathB() + "\n"), std::string::npos) << ports.Out;
  // The number reaches the line the settings give it.
  ExpectOneLineFailure({{"scan", "--port", "7", "--settings", name, "--baud", "9600", "--max-addr", "0"},
                        1,
                        "no instrument found on COM7 (" + silent.PathB() + ")"});
  ExpectOneLineFailure({{"ports", "--settings", "/nonexistent/vindrel.ini"}, 1, "settings file"});
  unlink(name);
}

}  // namespace
