// The video view in the main window: its command and messages, a
// configuration with a simulated camera instrument and two video views,
// and the round trip of the window's keys.

#include "app/gui/MainForm.h"
#include "app/gui/Program.h"

#include "GuiTestSupport.h"
#include "support/DemoConfig.h"

#include <QApplication>
#include <QTest>

#include <fstream>

#include "app/ConfigFile.h"
#include "app/Language.h"
#include "bus/NexComSocket.h"
#include "bus/NexCustomDevice.h"
#include "recording/IniFile.h"
#include "views/video/OrbVideoView.h"
#include "views/video/vfVideoView.h"

namespace fs = std::filesystem;

namespace {

// One simulated ZQ instrument (it has a camera) and two video views.
constexpr const char* CameraConfig = R"([Main]
IniID=Vindrel Cfg File
Simulation=1
[Creation]
TL0=TrackList1
CS0=ComSocket1
VW1=vfVideoView
VW2=vfVideoView_1
[TrackList1]
Caption=Furnace line
[ComSocket1]
Caption=Furnace line
ComNumber=1
BaudRate=38400
BaudRateFixed=1
Protocol=ASCII
DeviceCount=1
TrackList=TrackList1
Device1DevFamily=ZQ
Device1Caption=Furnace
Device1DevAddrNo=0
Device1BaudRate=38400
[vfVideoView]
Left=10
Top=10
Width=420
Height=340
List=0
Entry=0
TrackList=TrackList1
TextOnFrame_Left=20
TextOnFrame_Top=30
AutoSavePath=C:\
[vfVideoView_1]
Left=40
Top=40
)";

class MainVideoView : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("HOME", home_.path.c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    unsetenv("XDG_CONFIG_HOME");
    setenv("XDG_DATA_HOME", (home_.path / "share").c_str(), 1);
    setenv("XDG_DATA_DIRS", (home_.path / "share").c_str(), 1);
    fs::create_directories(home_.path / "app");
    data_ = TFolders::DefaultDataPath("zentavovindrel");
  }
  void TearDown() override {
    program_.reset();
    SetMessageBoxHandler(nullptr);
  }
  TMainForm& Start(std::vector<std::string> args) {
    program_ = std::make_unique<TProgram>(TFolders(home_.path / "app", "zentavovindrel", data_), std::move(args));
    SetMessageBoxHandler([this](const std::string& text, const std::string&, int) {
      Messages.push_back(text);
      return int(idOK);
    });
    program_->Show();
    return program_->MainForm();
  }
  std::vector<TvfVideoView*> Videos() {
    std::vector<TvfVideoView*> v;
    for (TViewForm* w : program_->MainForm().ViewForms())
      if (auto* t = qobject_cast<TvfVideoView*>(w)) v.push_back(t);
    return v;
  }
  bool LogHas(const std::string& text) const {
    std::ifstream in(data_ / "Program.log.txt");
    for (std::string l; std::getline(in, l);)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  TTempFolder home_;
  fs::path data_;
  std::unique_ptr<TProgram> program_;
  std::vector<std::string> Messages;
};

}  // namespace

TEST_F(MainVideoView, CameraInstrumentConfigurationAndCommand) {
  fs::create_directories(data_ / "Configurations");
  std::ofstream(data_ / "Configurations" / "cam.cfg") << CameraConfig;
  TMainForm& f = Start({"/C:cam"});
  QAction* command = f.Action("acVideoView");
  EXPECT_FALSE(command->isEnabled()) << "no camera before the scan";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !f.ComSockets().empty() && f.ComSockets().front()->PollDynamicData(); },
                              60000));
  EXPECT_TRUE(command->isEnabled());
  // One video window: the second of the file is left out, and said so.
  ASSERT_EQ(Videos().size(), 1u);
  EXPECT_TRUE(LogHas("a second video view (vfVideoView_1) left out"));
  TvfVideoView* view = Videos().front();
  const TCustomVideoView& logic = view->VideoView()->Logic();
  EXPECT_EQ(logic.TrackList(), f.TrackLists().front());
  EXPECT_EQ(logic.Osd().Left, 20);
  EXPECT_EQ(logic.Folder(), (data_ / "Images").string()) << "a drive path means the images folder";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view->VideoView()->Shown().isNull(); }, 10000));

  command->trigger();
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "Only one video window is allowed.");
  EXPECT_EQ(Videos().size(), 1u);

  // The keys come back as they were written.
  TIniFile written((home_.path / "written.cfg").string());
  view->WriteToIni(written, "vfVideoView");
  view->close();
  QCoreApplication::processEvents();
  ASSERT_TRUE(Videos().empty());
  command->trigger();
  ASSERT_EQ(Videos().size(), 1u);
  TvfVideoView* again = Videos().front();
  EXPECT_EQ(again->VideoView()->Logic().ListIdx(), 0) << "the set of the last instrument with a camera";
  again->ReadFromIni(written, "vfVideoView");
  TIniFile back((home_.path / "back.cfg").string());
  again->WriteToIni(back, "vfVideoView");
  for (const std::string& key : written.ReadSection("vfVideoView")) {
    if (key == "Left" || key == "Top" || key == "Width" || key == "Height") continue;
    EXPECT_EQ(back.ReadString("vfVideoView", key), written.ReadString("vfVideoView", key)) << key;
  }
  SaveArtefact(&f, "main-video-view");
}

TEST_F(MainVideoView, NoCameraNoVideoView) {
  // The demonstration's instruments have no camera.
  TMainForm& f = Start(DemoConfigArgs(data_));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !f.ComSockets().empty() && f.ComSockets().front()->PollDynamicData(); },
                              60000));
  EXPECT_FALSE(f.Action("acVideoView")->isEnabled());
  EXPECT_EQ(f.NewView(TViewKind::Video), nullptr);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "no Device with Video present");
}
