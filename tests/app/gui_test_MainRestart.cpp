// The program started anew from within (after its instruments were
// renumbered): its own shut-down without the saves, the new process from
// the same command line in the program's folder, exit code 1.

#include "app/gui/MainForm.h"
#include "app/gui/Program.h"

#include "GuiTestSupport.h"

#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/Language.h"
#include "app/ProgramRestart.h"
#include "bus/NexComSocket.h"
#include "support/DemoConfig.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class MainRestart : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("HOME", home_.path.c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    unsetenv("XDG_CONFIG_HOME");
    setenv("XDG_DATA_HOME", (home_.path / "share").c_str(), 1);
    setenv("XDG_DATA_DIRS", (home_.path / "share").c_str(), 1);
    app_ = home_.path / "app";
    fs::create_directories(app_);
    data_ = TFolders::DefaultDataPath("zentavovindrel");
    SetMessageBoxHandler([](const std::string&, const std::string&, int buttons) {
      return buttons == mbOK ? int(idOK) : int(idNo);
    });
  }
  void TearDown() override {
    program_.reset();
    TProgramRestart::SetLauncher(nullptr);
    TProgramRestart::SetExit(nullptr);
    SetMessageBoxHandler(nullptr);
  }

  TTempFolder home_;
  fs::path app_, data_;
  std::unique_ptr<TProgram> program_;
};

}  // namespace

TEST_F(MainRestart, TheProgramShutsDownWithoutSavingAndStartsItselfAgain) {
  std::vector<TRestartCommand> launched;
  std::vector<int> exits;
  TProgramRestart::SetLauncher([&](const TRestartCommand& c, std::string&) {
    launched.push_back(c);
    return true;
  });
  TProgramRestart::SetExit([&](int code) { exits.push_back(code); });

  // The program's settings as a former session left them.
  const fs::path settings = data_ / "zentavovindrel.ini";
  fs::create_directories(data_);
  std::ofstream(settings) << "[Settings]\nLanguage=English.LNG\n";
  std::vector<std::string> args = DemoConfigArgs(data_);
  args.push_back("/D:3");
  program_ = std::make_unique<TProgram>(TFolders(app_, "zentavovindrel", data_), args);
  program_->Show();
  TMainForm& f = program_->MainForm();
  // The demo, polling.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !f.ComSockets().empty() && f.ComSockets().front()->PollDynamicData(); }, 60000));
  EXPECT_TRUE(TProgramRestart::Installed());
  const std::string before = ReadAll(settings);
  const auto written = fs::last_write_time(settings);

  TProgramRestart::Restart();
  EXPECT_TRUE(f.ComSockets().empty()) << "polling stopped, the line closed and freed";
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0].Program, (app_ / "zentavovindrel").string());
  EXPECT_EQ(launched[0].Arguments, args);
  EXPECT_EQ(launched[0].Folder, app_.string());
  EXPECT_EQ(exits, std::vector<int>{1});
  EXPECT_EQ(ReadAll(settings), before) << "the settings are not saved";
  EXPECT_EQ(fs::last_write_time(settings), written);

  program_.reset();
  EXPECT_FALSE(TProgramRestart::Installed());
}

TEST(ProgramRestart, TheLauncherStartsTheProgramFileInItsFolderWithoutAShell) {
  TTempFolder dir;
  const fs::path out = dir.path / "out.txt";
  // A program that tells where it ran and what it was given.
  const fs::path script = dir.Write("tell", "#!/bin/sh\npwd > \"$1\"\nprintf '%s\\n' \"$2\" >> \"$1\"\n");
  fs::permissions(script, fs::perms::owner_all);
  std::string error;
  ASSERT_TRUE(TProgramRestart::Launch({script.string(), {out.string(), "a; echo b"}, dir.path.string()}, error))
      << error;
  ASSERT_TRUE(QTest::qWaitFor([&] { return ReadAll(out).find('\n', ReadAll(out).find('\n') + 1) != std::string::npos; },
                              10000));
  EXPECT_EQ(ReadAll(out), fs::canonical(dir.path).string() + "\na; echo b\n") << "the argument is one word";
  EXPECT_FALSE(TProgramRestart::Launch({(dir.path / "missing").string(), {}, dir.path.string()}, error));
  EXPECT_FALSE(error.empty());
}
