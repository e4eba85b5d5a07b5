// The program file itself, started on a fresh home folder as the operator
// starts it (offscreen), and ended as a desktop session ends it.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/DemoConfig.h"
#include "support/ProgramProcess.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

struct TTemp {
  fs::path path;
  TTemp() {
    std::string t = (fs::temp_directory_path() / "vindrel-run-XXXXXX").string();
    path = mkdtemp(t.data());
  }
  ~TTemp() { fs::remove_all(path); }
};

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

TEST(ProgramRun, FreshHomeComesUpOnTheDemoAndClosesOnTerminate) {
  TTemp home;
  const fs::path data = home.path / "Documents" / "zentavovindrel";
  const fs::path log = data / "Program.log.txt";
  const pid_t pid =
      StartProgramProcess(ZENTAVOVINDREL_EXE, home.path, DemoConfigArgs(data), home.path / "program-output.txt");
  ASSERT_GT(pid, 0);

  int status = 0;
  bool exited = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!Contains(Lines(log), "first value shown") && std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      exited = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_FALSE(exited) << ReadAll(home.path / "program-output.txt");
  const std::vector<std::string> lines = Lines(log);
  ASSERT_TRUE(Contains(lines, "first value shown")) << ReadAll(log);

  for (const char* folder : {"Configurations", "Recordings", "Images"})
    EXPECT_TRUE(fs::is_directory(data / folder)) << folder;
  // Nothing has been written to the settings yet: the template's copy.
  const fs::path templ = fs::path(ZENTAVOVINDREL_EXE).parent_path() / "zentavovindrel.ini";
  ASSERT_TRUE(fs::exists(templ));
  EXPECT_EQ(ReadAll(data / "zentavovindrel.ini"), ReadAll(templ));
  EXPECT_EQ(fs::status(data / "zentavovindrel.ini").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // The system report, an empty line, then the start-up in its order.
  const auto empty = std::find(lines.begin(), lines.end(), "");
  ASSERT_NE(empty, lines.end());
  const std::vector<std::string> report(lines.begin(), empty);
  EXPECT_TRUE(std::any_of(report.begin(), report.end(), [](const std::string& l) {
    return l.rfind("Linux", 0) == 0 && l.find(" Version:") != std::string::npos;
  }));
  EXPECT_TRUE(Contains(report, "----------- Mem Status --------------"));
  std::vector<std::string> markers;
  for (auto it = std::next(empty); it != lines.end(); ++it)
    if (it->rfind("found COM", 0) != 0) markers.push_back(*it);
  EXPECT_EQ(markers, (std::vector<std::string>{
                         "CheckIniFile", "after ForceDirectories(ImagePath)", "vor Startparameter auswerten",
                         "vor Comport-Suche", "nach Comport-Suche", "Ende von FormCreate", "FormActivate",
                         "nach Icon.Assign", "nach LoadFromIniFile", "vor LoadFromCfgFile", "nach LoadFromCfgFile",
                         "first value shown"}));

  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadAll(home.path / "program-output.txt");
  // A clean close wrote the settings.
  const std::string settings = ReadAll(data / "zentavovindrel.ini");
  EXPECT_NE(settings, ReadAll(templ));
  EXPECT_NE(settings.find("\nErrorPopup=1\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("\nLeft="), std::string::npos);
}

// Without a configuration the first start shows the wizard; the desktop
// session's end closes it (its choices kept) and then the program.
TEST(ProgramRun, FirstStartShowsTheWizardAndTerminatesFromIt) {
  TTemp home;
  const fs::path data = home.path / "Documents" / "zentavovindrel";
  const fs::path log = data / "Program.log.txt";
  const pid_t pid = StartProgramProcess(ZENTAVOVINDREL_EXE, home.path, {}, home.path / "program-output.txt");
  ASSERT_GT(pid, 0);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!Contains(Lines(log), "vor TStartWizard.Create(self)") && std::chrono::steady_clock::now() < deadline) {
    ASSERT_NE(waitpid(pid, &status, WNOHANG), pid) << ReadAll(home.path / "program-output.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(Contains(Lines(log), "vor TStartWizard.Create(self)")) << ReadAll(log);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the wizard is up
  EXPECT_FALSE(Contains(Lines(log), "nach TStartWizard"));
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadAll(home.path / "program-output.txt");
  EXPECT_TRUE(Contains(Lines(log), "nach TStartWizard"));
  const std::string settings = ReadAll(data / "zentavovindrel.ini");
  EXPECT_NE(settings.find("[Wizard]"), std::string::npos) << settings;
  EXPECT_NE(settings.find("\nSimulation=1\n"), std::string::npos) << settings;  // the template's proposal
}
