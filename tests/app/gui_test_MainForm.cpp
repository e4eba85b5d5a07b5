// The program in this process: the main window as the program entry makes
// it, on a fresh home folder, with the simulated line.

#include "app/gui/MainForm.h"
#include "app/gui/Program.h"

#include "GuiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <deque>
#include <fstream>
#include <sstream>

#include "app/gui/FileHistDlg.h"
#include "app/gui/MqttPublishing.h"
#include "app/gui/MsgBoxes.h"
#include "app/gui/PasswordDlg.h"
#include "app/gui/PublishingDlg.h"
#include "bus/NexComSocket.h"
#include "bus/NexCustomDevice.h"
#include "recording/IniFile.h"
#include "recording/TrackList.h"
#include "views/NexDigitView.h"
#include "views/vfDigitView.h"
#include "support/SimulatedConfig.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> FileLines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Answers the password dialog whenever it shows: with the next text of
// Queue, else with Password; an empty text cancels.
class TPasswordResponder {
public:
  TPasswordResponder() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      // Another modal box (the scan's progress) may be shown as well.
      TPasswordDlg* dlg = nullptr;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<TPasswordDlg*>(w); d && d->isVisible()) dlg = d;
      if (!dlg) return;
      ++Asked;
      QString answer = Password;
      if (!Queue.empty()) {
        answer = Queue.front();
        Queue.pop_front();
      }
      if (answer.isEmpty()) {
        dlg->reject();
      } else {
        dlg->PasswordEdit()->setText(answer);
        dlg->accept();
      }
    });
    timer_.start();
  }
  QString Password;
  std::deque<QString> Queue;
  int Asked = 0;

private:
  QTimer timer_;
};

class MainProgram : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("HOME", home_.path.c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    unsetenv("XDG_CONFIG_HOME");
    app_ = home_.path / "app";
    fs::create_directories(app_);
    data_ = TFolders::DefaultDataPath("zentavovindrel");
  }
  void TearDown() override {
    program_.reset();
    SetMessageBoxHandler(nullptr);
  }

  TMainForm& Start(std::vector<std::string> args = {}) {
    program_ = std::make_unique<TProgram>(TFolders(app_, "zentavovindrel", data_), std::move(args));
    // The program's message boxes are answered here.
    SetMessageBoxHandler([this](const std::string& text, const std::string&, int buttons) {
      Messages.push_back(text);
      if (!Answers.empty()) {
        const int a = Answers.front();
        Answers.pop_front();
        return a;
      }
      return buttons == mbOK ? int(idOK) : int(idNo);
    });
    program_->Show();
    return program_->MainForm();
  }
  // Started and its configuration chosen.
  TMainForm& StartAndLoad() {
    TMainForm& f = Start();
    // The first activation runs as one call.
    EXPECT_TRUE(QTest::qWaitFor([&] { return LogHas("nach LoadFromIniFile"); }, 20000));
    return f;
  }
  // Started and activated; the simulated default it began is cleared again.
  TMainForm& StartAndActivate() {
    TMainForm& f = Start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return LogHas("nach TStartWizard"); }, 20000));
    f.ScanReadyCallback = nullptr;
    f.ClearConfig();
    return f;
  }

  std::vector<std::string> Log() const { return FileLines(data_ / "Program.log.txt"); }
  bool LogHas(const std::string& line) const {
    const auto l = Log();
    return std::find(l.begin(), l.end(), line) != l.end();
  }
  int LogCount(const std::string& prefix) const {
    int n = 0;
    for (const std::string& l : Log()) n += l.rfind(prefix, 0) == 0;
    return n;
  }

  TTempFolder home_;
  fs::path app_, data_;
  std::unique_ptr<TProgram> program_;
  std::vector<std::string> Messages;
  std::deque<int> Answers;
};

TvfDigitView* FirstDigitView(TMainForm& f) {
  for (TViewForm* v : f.ViewForms())
    if (auto* d = qobject_cast<TvfDigitView*>(v)) return d;
  return nullptr;
}

}  // namespace

TEST_F(MainProgram, ConfigurationFromTheCommandLineRunsAndClosesCleanly) {
  fs::create_directories(data_ / "Configurations");
  std::ofstream(data_ / "Configurations" / "sim.cfg") << SimulatedConfig;

  TMainForm& f = Start({"/C:sim"});
  // When the scan reports ready the devices are initialised, and polling
  // starts only after that.
  bool readySeen = false, pollingAtReady = true, initializedAtReady = false;
  f.ScanReadyCallback = [&] {
    readySeen = true;
    TNexComSocket* line = f.ComSockets().front();
    pollingAtReady = line->PollDynamicData();
    initializedAtReady = line->DeviceCount() == 1 && line->Devices(0)->Initialized();
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return readySeen; }, 60000));
  EXPECT_FALSE(pollingAtReady);
  EXPECT_TRUE(initializedAtReady);
  ASSERT_EQ(f.ComSockets().size(), 1u);
  TNexComSocket* line = f.ComSockets().front();
  EXPECT_TRUE(line->Open());
  EXPECT_EQ(line->Devices(0)->DevFamily, "QJ");
  ASSERT_TRUE(QTest::qWaitFor([&] { return line->PollDynamicData(); }, 5000));
  EXPECT_TRUE(f.Action("acPollData")->isChecked());

  TvfDigitView* view = FirstDigitView(f);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->ComponentName(), "vfDigitView");
  TCustomDigitView& digit = view->DigitView()->Logic();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !digit.Text().empty(); }, 10000));
  const std::string first = digit.Text();
  EXPECT_TRUE(QTest::qWaitFor([&] { return digit.Text() != first; }, 20000)) << first;
  EXPECT_TRUE(QTest::qWaitFor([&] { return LogHas(TMainForm::FirstValueShownLine); }, 5000));
  SaveArtefact(&f, "main-window-running");
  // Polling that ends without the command (as a lost line ends it) takes the
  // mark of "Poll Data" with it.
  line->SetPollDynamicData(false);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !f.Action("acPollData")->isChecked(); }, 5000));

  const std::vector<std::string> log = Log();
  for (const char* marker : {"vor LoadFromCfgFile", "nach LoadFromCfgFile"})
    EXPECT_NE(std::find(log.begin(), log.end(), marker), log.end()) << marker;
  EXPECT_FALSE(LogHas("vor TStartWizard.Create(self)"));

  // The track's alarm status changes reach the alarm history.
  const QStringList alarms = f.AlarmBox()->ShownLines();
  ASSERT_FALSE(alarms.isEmpty());
  EXPECT_TRUE(alarms.front().endsWith("\tKiln line\tKiln\tTobj\tAlarm High")) << alarms.front().toStdString();

  f.close();
  EXPECT_FALSE(f.isVisible());
  EXPECT_TRUE(f.ComSockets().empty());
  EXPECT_TRUE(Messages.empty()) << Messages.front();

  // No template beside this program: the settings file is written from
  // scratch, its keys in their order.
  TIniFile ini((data_ / "zentavovindrel.ini").string());
  const std::vector<std::string> expected = {
      "IniID",       "Left",        "Top",        "Width",    "Height",       "ErrorPopup", "AlarmPopup",
      "ProtocolName", "ComNumber",  "Vindrel",    "BaudRateIdx", "ToolBarVisible", "ToolBarLeft", "ToolBarTop",
      "HoldTime",    "PW0",         "PWM1",       "PW1",      "PWM2",         "PW2",        "PWM3",
      "PW3"};
  EXPECT_EQ(ini.ReadSection("Main"), expected);
  EXPECT_EQ(ini.ReadSections().front(), "Main");
  EXPECT_EQ(ini.ReadString("Main", "IniID"), "Vindrel Ini File");
  EXPECT_TRUE(ini.ReadBool("Main", "ToolBarVisible", false));
}

TEST_F(MainProgram, GuardedCommandsAskWithinTheRightsOfThePassword) {
  TMainForm& f = StartAndActivate();
  f.Access().SetPassword(0, "boss");
  f.Access().SetPassword(1, "op");  // views and configuration files
  TPasswordResponder responder;

  responder.Password = "op";
  f.Action("acFixViews")->trigger();
  EXPECT_EQ(responder.Asked, 1);
  EXPECT_TRUE(f.Action("acFixViews")->isChecked());
  // Within the hold the right is granted without asking.
  f.Action("acFixViews")->trigger();
  EXPECT_EQ(responder.Asked, 1);
  EXPECT_FALSE(f.Action("acFixViews")->isChecked());
  // A right the password does not hold is asked for; a cancel denies it.
  responder.Password.clear();
  f.Action("mSetOutputCurrent")->trigger();
  EXPECT_EQ(responder.Asked, 2);
  EXPECT_TRUE(Messages.empty());  // denied before the "no communication" message

  // The cancel took the granted rights back: views ask again, and stay.
  f.Action("acShowToolbar")->trigger();
  EXPECT_EQ(responder.Asked, 3);
  EXPECT_TRUE(f.ToolBarVisible());
  EXPECT_TRUE(f.Action("acShowToolbar")->isChecked());

  // After the hold the password is asked for again.
  f.Access().Hold().SetHoldTime(50);
  responder.Password = "op";
  f.Action("acShowToolbar")->trigger();
  EXPECT_EQ(responder.Asked, 4);
  EXPECT_FALSE(f.ToolBarVisible());
  QTest::qWait(120);
  f.Action("acShowToolbar")->trigger();
  EXPECT_EQ(responder.Asked, 5);
  EXPECT_TRUE(f.ToolBarVisible());

  // Without a password of level 0 nothing asks.
  f.Access().SetPassword(0, "");
  f.Action("acFixViews")->trigger();
  EXPECT_EQ(responder.Asked, 5);
}

TEST_F(MainProgram, StoredToolbarStateIsRestoredWithoutAPassword) {
  fs::create_directories(data_);
  std::ofstream(data_ / "zentavovindrel.ini") << "[Main]\nIniID=Vindrel Ini File\nToolBarVisible=0\nPW0=boss\n";
  TPasswordResponder responder;
  TMainForm& f = StartAndActivate();
  EXPECT_EQ(responder.Asked, 0);
  EXPECT_FALSE(f.ToolBarVisible());
  EXPECT_FALSE(f.Action("acShowToolbar")->isChecked());
  EXPECT_TRUE(f.Access().HasPassword(0));
}

TEST_F(MainProgram, RecentFilesKeepTwentyNewestFirstWithTheirCase) {
  TMainForm& f = StartAndActivate();
  for (int i = 0; i < 25; ++i) f.SetCfgFile("/plant/Line" + std::to_string(i) + ".cfg");
  f.SetCfgFile("/plant/line24.cfg");  // another file on Linux
  f.SetCfgFile("/plant/Line10.cfg");  // moves to the top
  const std::vector<std::string>& recent = f.Settings().RecentFiles;
  ASSERT_EQ(recent.size(), 20u);
  EXPECT_EQ(recent[0], "/plant/Line10.cfg");
  EXPECT_EQ(recent[1], "/plant/line24.cfg");
  EXPECT_EQ(recent[2], "/plant/Line24.cfg");
  EXPECT_EQ(std::count(recent.begin(), recent.end(), "/plant/Line10.cfg"), 1);
  EXPECT_EQ(recent.back(), "/plant/Line6.cfg");
  EXPECT_EQ(f.CfgFile(), "/plant/Line10.cfg");

  // Written at once.
  TIniFile ini((data_ / "zentavovindrel.ini").string());
  EXPECT_EQ(ini.ReadString("ConfigFiles", "CfgFile0"), "/plant/Line10.cfg");
  EXPECT_EQ(ini.ReadSection("ConfigFiles").size(), 20u);
}

TEST_F(MainProgram, CloseStaysOpenWhenTheWantedSaveDoesNotHappen) {
  TMainForm& f = StartAndActivate();
  f.CreateLoop(1);
  ASSERT_NE(f.NewView(TViewKind::Digital), nullptr);
  ASSERT_TRUE(f.Config().ConfigChanged());

  // "Yes", then the save dialog is cancelled.
  f.SetSaveFileChooser([](QWidget*, const QString&, const QString&) { return QString(); });
  Answers = {idYes};
  f.close();
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(f.ComSockets().size(), 1u);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "Do you want to save your current configuration");

  // "Yes", then the right to save is denied.
  f.Access().SetPassword(0, "boss");
  f.Access().SetPassword(3, "closer");
  f.Access().SetRights(3, 16);
  TPasswordResponder responder;
  responder.Queue = {"closer", ""};  // the close asks for right 16, the save for right 2
  int saves = 0;
  f.SetSaveFileChooser([&](QWidget*, const QString&, const QString&) {
    ++saves;
    return QString::fromStdString((data_ / "x.cfg").string());
  });
  Answers = {idYes};
  f.close();
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(responder.Asked, 2);

  // "No" closes.
  f.Access().SetPassword(0, "");
  Answers = {idNo};
  f.close();
  EXPECT_FALSE(f.isVisible());
  EXPECT_FALSE(fs::exists(data_ / "x.cfg"));
}

TEST_F(MainProgram, LoadConfigKeepsTheChangedFlagsUnlessItLoads) {
  TMainForm& f = StartAndActivate();
  f.CreateLoop(1);
  f.NewView(TViewKind::Digital);
  const std::string before = f.CfgFile();
  QString chosen;
  f.FileHistDialog()->SetFileChooser([&](QWidget*, const QString&, const QString&) { return chosen; });

  f.LoadConfig();  // cancelled
  EXPECT_TRUE(f.Config().ConfigChanged());

  chosen = QString::fromStdString((data_ / "missing").string());
  f.LoadConfig();
  EXPECT_TRUE(f.Config().ConfigChanged());
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "File missing.cfg doesn't exist!");

  std::ofstream(data_ / "junk.cfg") << "[Main]\nIniID=Something else\n";
  chosen = QString::fromStdString((data_ / "junk.cfg").string());
  f.LoadConfig();
  EXPECT_TRUE(f.Config().ConfigChanged());
  ASSERT_EQ(Messages.size(), 2u);
  EXPECT_EQ(Messages[1], "junk.cfg is not a valid configuration file!");
  EXPECT_EQ(f.CfgFile(), before);
  EXPECT_EQ(f.ComSockets().size(), 1u);
  const auto& recent = f.Settings().RecentFiles;
  EXPECT_EQ(std::find(recent.begin(), recent.end(), (data_ / "junk.cfg").string()), recent.end());

  std::ofstream(data_ / "sim.cfg") << SimulatedConfig;
  chosen = QString::fromStdString((data_ / "sim.cfg").string());
  f.LoadConfig();
  EXPECT_FALSE(f.Config().ConfigChanged());
  EXPECT_EQ(f.CfgFile(), (data_ / "sim.cfg").string());
  EXPECT_EQ(f.Settings().RecentFiles.front(), (data_ / "sim.cfg").string());
  EXPECT_EQ(Messages.size(), 2u);
}

TEST_F(MainProgram, MaintenanceAndSensorSetupMenusFollowTheDevices) {
  TMainForm& f = StartAndActivate();
  f.Maintenance();
  f.NewComSocket();  // a line without devices
  f.BuildMaintenanceMenu();
  f.Maintenance();
  f.ClearConfig();
  f.CreateLoop(1);
  f.BuildMaintenanceMenu();
  f.Maintenance();
  const std::string caption = f.ComSockets().front()->Devices(0)->Caption();
  EXPECT_EQ(Messages, (std::vector<std::string>{"Currently no Communication established",
                                                "Currently no Device Maintenance available",
                                                "Device " + caption + " not initialized!\r\nRun Scan first!"}));

  f.BuildSensorSetupMenu();
  EXPECT_EQ(f.Action("mSensorSetup")->menu(), nullptr);
  EXPECT_TRUE(f.Action("mSensorSetup")->isEnabled());
  f.ClearConfig();
  f.CreateLoop(3);
  f.BuildSensorSetupMenu();
  ASSERT_EQ(f.Action("mSensorSetup")->menu(), f.SensorSetupMenu());
  QStringList items;
  for (QAction* a : f.SensorSetupMenu()->actions()) items << a->text();
  TNexComSocket* line = f.ComSockets().front();
  EXPECT_EQ(items, (QStringList{QString::fromStdString(line->Devices(0)->Caption()),
                                QString::fromStdString(line->Devices(1)->Caption()),
                                QString::fromStdString(line->Devices(2)->Caption())}));
  f.ClearConfig();
  f.BuildSensorSetupMenu();
  EXPECT_FALSE(f.Action("mSensorSetup")->isEnabled());
}

TEST_F(MainProgram, HistoryWindowsKeepTheLatestLinesAndReportAll) {
  TMainForm& f = StartAndActivate();
  for (int i = 0; i < 250; ++i) f.AlarmBox()->AddMessage("Loop 1\tSensor 1\tTobj\tAlarm High " + std::to_string(i));
  const QStringList shown = f.AlarmBox()->ShownLines();
  ASSERT_EQ(shown.size(), 201);
  EXPECT_TRUE(shown.front().endsWith("Alarm High 49"));
  EXPECT_TRUE(shown.back().endsWith("Alarm High 249"));
  EXPECT_EQ(FileLines(data_ / "AlarmReport.Txt").size(), 250u);

  f.AlarmBox()->ClearButton()->click();
  EXPECT_TRUE(f.AlarmBox()->ShownLines().isEmpty());
  f.AlarmBox()->AddMessage("after clear");
  EXPECT_EQ(FileLines(data_ / "AlarmReport.Txt").size(), 251u);

  // A report file that cannot be written: the window still shows the
  // lines, the program log tells it once.
  fs::create_directory(data_ / "DeviceStatus.Txt");
  f.StatusBox()->AddMessage("Device 1 \tKiln \tDevice Status \tok", false);
  f.StatusBox()->AddMessage("Device 1 \tKiln \tDevice Status \tstill ok", false);
  EXPECT_EQ(f.StatusBox()->ShownLines().size(), 2);
  EXPECT_EQ(LogCount("Report file not written: "), 1);
}

TEST_F(MainProgram, LanguageFilesFromTheHelpFolder) {
  fs::create_directories(app_ / "Help");
  std::ofstream(app_ / "Help" / "German.LNG") << "[Main]\nIniID=Vindrel Language File\nLanguage=Deutsch\n"
                                                 "[MainMenu]\nmFile=&Datei\n[ActionList]\nacOpenCfg=Konfiguration laden\n";
  // "/L" names the file without regard to case.
  TMainForm& f = Start({"/lgerman.lng"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return LogHas("nach TStartWizard"); }, 20000));
  EXPECT_EQ(f.Action("acOpenCfg")->text(), "Konfiguration laden");
  EXPECT_EQ(f.menuBar()->actions().front()->text(), "&Datei");
  EXPECT_TRUE(f.Action("mLanguage")->isVisible());
  ASSERT_EQ(f.LanguageMenu()->actions().size(), 1);
  EXPECT_EQ(f.LanguageMenu()->actions().front()->text(), "Deutsch");
  EXPECT_TRUE(f.LanguageMenu()->actions().front()->isChecked());
  EXPECT_EQ(fs::path(f.LanguageFile()).filename(), "German.LNG");

  f.ScanReadyCallback = nullptr;
  f.ClearConfig();
  f.close();
  TIniFile ini((data_ / "zentavovindrel.ini").string());
  EXPECT_EQ(ini.ReadString("Main", "LanguageFile"), f.LanguageFile());
}

TEST_F(MainProgram, ALanguageChosenFromTheMenuIsApplied) {
  fs::create_directories(app_ / "Help");
  std::ofstream(app_ / "Help" / "french.lng") << "[Main]\nIniID=Vindrel Language File\nLanguage=Francais\n"
                                                 "[ActionList]\nacExit=Quitter\n";
  std::ofstream(app_ / "Help" / "broken.lng") << "[Main]\nIniID=Something\nLanguage=Broken\n";
  TMainForm& f = StartAndActivate();
  ASSERT_EQ(f.LanguageMenu()->actions().size(), 1);
  QAction* french = f.LanguageMenu()->actions().front();
  EXPECT_FALSE(french->isChecked());
  EXPECT_EQ(f.Action("acExit")->text(), "Exit");
  french->trigger();
  EXPECT_TRUE(french->isChecked());
  EXPECT_EQ(f.Action("acExit")->text(), "Quitter");
}

TEST_F(MainProgram, RecordButtonsSwitchRecordingOfTheirTrackList) {
  TMainForm& f = StartAndActivate();
  f.CreateLoop(1);
  f.CreateStatButton("Rec", "Record the loop", 1);  // names no track list
  EXPECT_TRUE(f.StatButtons().empty());
  f.CreateStatButton("Rec", "Record the loop", 0);
  ASSERT_EQ(f.StatButtons().size(), 1u);
  EXPECT_EQ(f.StatButtons()[0].Name, "BtnStatRec0");
  EXPECT_FALSE(f.RecordBar()->isHidden());

  auto* button = f.RecordBar()->findChild<QToolButton*>("BtnStatRec0");
  ASSERT_NE(button, nullptr);
  TTrackList* list = f.TrackLists().front();
  button->click();
  EXPECT_TRUE(list->Save());
  EXPECT_EQ(fs::path(list->FileName).parent_path(), f.RecordingsPath());
  EXPECT_EQ(fs::path(list->FileName).filename().string().rfind("Rec ", 0), 0u);
  button->click();
  EXPECT_FALSE(list->Save());
  EXPECT_TRUE(fs::exists(list->FileName));

  f.RemoveStatButtons();
  EXPECT_TRUE(f.StatButtons().empty());
  EXPECT_TRUE(f.RecordBar()->isHidden());
}

TEST_F(MainProgram, StarterOpensTheOnlyRecentConfiguration) {
  fs::create_directories(data_ / "Configurations");
  const fs::path cfg = data_ / "Configurations" / "Kiln Line.cfg";
  std::ofstream(cfg) << SimulatedConfig;
  std::ofstream(data_ / "zentavovindrel.ini")
      << "[Main]\nIniID=Vindrel Ini File\n[ConfigFiles]\nCfgFile0=" << cfg.string() << "\n";
  bool starterShown = false;
  WhenModal([&](QWidget* w) {
    starterShown = w->objectName() == "StarterDlg";
    if (auto* open = w->findChild<QPushButton*>("OpenCfgBtn")) open->click();
  });
  TMainForm& f = Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return LogHas("vor if OpenExistCfg"); }, 20000));
  EXPECT_TRUE(starterShown);
  EXPECT_TRUE(LogHas("vor TStarterDlg.ShowModal"));
  EXPECT_EQ(f.CfgFile(), cfg.string());
  ASSERT_EQ(f.ComSockets().size(), 1u);
  EXPECT_EQ(f.ComSockets().front()->Caption, "Kiln line");
  EXPECT_TRUE(f.ComSockets().front()->Open());  // its scan runs
  EXPECT_FALSE(LogHas("vor TStartWizard.Create(self)"));
}

TEST_F(MainProgram, SettingsOfTheOldFormatAreConverted) {
  fs::create_directories(data_);
  std::string old = SimulatedConfig;
  old.replace(old.find("Vindrel Cfg File"), 16, "Zentavo-Vindrel-IniFile");
  std::ofstream(data_ / "zentavovindrel.ini") << old;
  TMainForm& f = StartAndLoad();
  EXPECT_TRUE(fs::exists(data_ / "Configurations" / "zentavovindrel.cfg"));
  EXPECT_EQ(fs::path(f.CfgFile()).filename(), "zentavo.cfg");
  ASSERT_EQ(f.ComSockets().size(), 1u);
  EXPECT_TRUE(f.ComSockets().front()->Open());
  EXPECT_EQ(TIniFile((data_ / "zentavovindrel.ini").string()).ReadString("Main", "IniID"), "Vindrel Ini File");
  EXPECT_FALSE(LogHas("vor TStartWizard.Create(self)"));
}

TEST_F(MainProgram, CreateNewConfigAsksBeforeItClearsTheViews) {
  TMainForm& f = StartAndActivate();
  f.CreateLoop(1);
  f.NewView(TViewKind::Digital);
  Answers = {idNo};
  f.Action("acClearCfg")->trigger();
  EXPECT_EQ(f.ViewForms().size(), 1);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "Do you really want to clear your current configuration?");

  Answers = {idYes};
  f.Action("acClearCfg")->trigger();
  EXPECT_TRUE(f.ViewForms().isEmpty());
  ASSERT_EQ(f.ComSockets().size(), 1u);
  EXPECT_EQ(f.ComSockets().front()->DeviceCount(), TMainForm::DefaultSimulatedSensors);
  EXPECT_EQ(LogCount("StartWizard: "), 2);
}

TEST_F(MainProgram, PublishingIsInTheSetupMenuForTheAdministrator) {
  TMainForm& f = StartAndActivate();
  const QList<QAction*> setup = f.menuBar()->findChild<QMenu*>("mSetup")->actions();
  EXPECT_TRUE(setup.contains(f.Action("acPublishing")));
  ASSERT_NE(f.Publishing(), nullptr);
  EXPECT_EQ(f.Publishing()->StateText(), "MQTT: off");

  f.Access().SetPassword(0, "boss");
  f.Access().SetPassword(1, "op");
  TPasswordResponder responder;
  int shown = 0;
  const auto closeDialog = [&shown](QWidget* w) {
    if (auto* d = qobject_cast<TPublishingDlg*>(w)) {
      ++shown;
      d->reject();
    }
  };
  responder.Password = "op";  // an operator's password is not enough
  f.Action("acPublishing")->trigger();
  EXPECT_EQ(responder.Asked, 1);
  EXPECT_EQ(shown, 0);
  responder.Password = "boss";
  WhenModal(closeDialog);
  f.Action("acPublishing")->trigger();
  EXPECT_EQ(responder.Asked, 2);
  EXPECT_EQ(shown, 1);
  f.Access().SetPassword(0, "");

  // What the dialog gives is in the settings file at once.
  WhenModal([](QWidget* w) {
    if (auto* d = qobject_cast<TPublishingDlg*>(w)) {
      d->findChild<QLineEdit*>("BaseTopic")->setText("plant");
      d->accept();
    }
  });
  f.Action("acPublishing")->trigger();
  EXPECT_EQ(f.Publishing()->Settings().BaseTopic, "plant");
  const auto lines = FileLines(f.IniFileName());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "BaseTopic=plant"), lines.end());
}
