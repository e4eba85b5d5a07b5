// The program in this process: the main window as the program entry makes
// it, on a fresh home folder, with the simulated line.

#include "app/gui/MainForm.h"
#include "app/gui/Program.h"

#include "GuiTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QCheckBox>
#include <QListWidget>
#include <QTableWidget>
#include <QFrame>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>
#include <QMdiArea>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>

#include "app/gui/FileHistDlg.h"
#include "app/gui/MqttPublishing.h"
#include "app/gui/MsgBoxes.h"
#include "app/gui/PasswordDlg.h"
#include "app/gui/ProgressBox.h"
#include "app/gui/PublishingDlg.h"
#include "app/gui/StartWizard.h"
#include "app/gui/SystemSetupDlg.h"
#include "bus/NexComSocket.h"
#include "bus/NexCustomDevice.h"
#include "recording/FormatProfile.h"
#include "serial/SerialPortMap.h"
#include "recording/IniFile.h"
#include "recording/TrackList.h"
#include "views/NexBarGraph.h"
#include "views/NexDigitView.h"
#include "views/vfBarGraph.h"
#include "views/OrbRndInstrument.h"
#include "views/OrbSetValueBar.h"
#include "views/vfInstrumentView.h"
#include "views/vfSetValueView.h"
#include "views/NexVindrelView.h"
#include "views/vfVindrelView.h"
#include "views/vfDigitView.h"
#include "views/vfGraph.h"
#include "views/ListView.h"
#include "views/QtListGrid.h"
#include "views/vfListView.h"
#include "views/controls/QtTextMetrics.h"
#include "support/DemoConfig.h"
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
    // A copy installed on this machine must not lend its resources.
    setenv("XDG_DATA_HOME", (home_.path / "share").c_str(), 1);
    setenv("XDG_DATA_DIRS", (home_.path / "share").c_str(), 1);
    app_ = home_.path / "app";
    fs::create_directories(app_);
    data_ = TFolders::DefaultDataPath("zentavovindrel");
    // A start without a configuration shows the wizard: OnWizard runs it,
    // else it is closed at once.
    QObject::connect(&wizardWatch_, &QTimer::timeout, [this] {
      auto* wizard = dynamic_cast<TStartWizard*>(QApplication::activeModalWidget());
      if (!wizard || !wizard->isVisible()) return;
      wizardWatch_.stop();
      if (OnWizard) OnWizard(*wizard);
      else wizard->reject();
    });
  }
  void TearDown() override {
    program_.reset();
    SetMessageBoxHandler(nullptr);
  }

  TMainForm& Start(std::vector<std::string> args = {}) {
    wizardWatch_.start(10);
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
  // Started and activated without a configuration: the wizard closed, the
  // line it made cleared again.
  TMainForm& StartAndActivate() {
    TMainForm& f = Start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return LogHas("nach TStartWizard"); }, 20000));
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
  std::function<void(TStartWizard&)> OnWizard;
  QTimer wizardWatch_;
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
  f.Maintenance();  // its menu item waits for a maintenance dialog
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

  // No family dialogs registered: the commands are disabled, and asked for
  // anyway they say so.
  f.BuildSensorSetupMenu();
  EXPECT_EQ(f.Action("mSensorSetup")->menu(), nullptr);
  EXPECT_FALSE(f.Action("mSensorSetup")->isEnabled());
  EXPECT_FALSE(f.Action("mSetOutputCurrent")->isEnabled());
  const std::string family = "Test family";
  f.ComSockets().front()->Devices(0)->DevFamily = family;
  f.SensorSetup(0);
  const std::string missing = "No setup dialog for " + caption + " (" + family + ")";
  EXPECT_EQ(f.statusBar()->currentMessage().toStdString(), missing);
  EXPECT_TRUE(LogHas(missing));
  // Registered, they light up.
  TDeviceDialogs::Register(family, TDeviceDialogKind::Setup, [](const TDeviceDialogRequest&) {});
  TDeviceDialogs::Register(family, TDeviceDialogKind::Maintenance, [](const TDeviceDialogRequest&) {});
  f.BuildSensorSetupMenu();
  EXPECT_TRUE(f.Action("mSensorSetup")->isEnabled());
  EXPECT_TRUE(f.Action("mSetOutputCurrent")->isEnabled());
  f.ClearConfig();
  f.CreateLoop(3);
  f.ComSockets().front()->Devices(1)->DevFamily = family;
  f.BuildSensorSetupMenu();
  EXPECT_TRUE(f.Action("mSensorSetup")->isEnabled());
  QList<bool> enabled;
  for (QAction* a : f.SensorSetupMenu()->actions()) enabled << a->isEnabled();
  EXPECT_EQ(enabled, (QList<bool>{false, true, false}));
  TDeviceDialogs::Register(family, TDeviceDialogKind::Setup, nullptr);
  TDeviceDialogs::Register(family, TDeviceDialogKind::Maintenance, nullptr);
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
  EXPECT_EQ(fs::path(f.LanguageInUse()).filename(), "German.LNG");

  f.ClearConfig();
  f.close();
  // "/L" holds for its run: the settings keep their own language.
  TIniFile ini((data_ / "zentavovindrel.ini").string());
  EXPECT_EQ(ini.ReadString("Main", "LanguageFile"), "");
}

TEST_F(MainProgram, TheCommandLineLanguageWinsOverTheSettings) {
  fs::create_directories(app_ / "Help");
  std::ofstream(app_ / "Help" / "German.LNG") << "[Main]\nIniID=Vindrel Language File\nLanguage=Deutsch\n"
                                                 "[ActionList]\nacExit=Beenden\n";
  std::ofstream(app_ / "Help" / "French.LNG") << "[Main]\nIniID=Vindrel Language File\nLanguage=Francais\n"
                                                 "[ActionList]\nacExit=Quitter\n";
  fs::create_directories(data_);
  const std::string french = (app_ / "Help" / "French.LNG").string();
  std::ofstream(data_ / "zentavovindrel.ini") << "[Main]\nIniID=Vindrel Ini File\nLanguageFile=" << french << "\n";
  TMainForm& f = Start({"/Lgerman.lng"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return LogHas("nach LoadFromIniFile"); }, 20000));
  EXPECT_EQ(f.Action("acExit")->text(), "Beenden");
  f.ClearConfig();
  f.close();
  EXPECT_EQ(TIniFile((data_ / "zentavovindrel.ini").string()).ReadString("Main", "LanguageFile"), french);
}

namespace {

// Every action's text, tool tip and status tip and every menu item's text.
std::map<std::string, std::string> ShownTexts(TMainForm& f) {
  std::map<std::string, std::string> texts;
  for (QAction* a : f.findChildren<QAction*>()) {
    if (a->objectName().isEmpty()) continue;
    const std::string n = a->objectName().toStdString();
    texts[n] = a->text().toStdString();
    texts[n + "Hint"] = a->statusTip().toStdString();  // the tool tip shows it, or the text
  }
  return texts;
}

}  // namespace

// A language goes over the built-in texts: what a second, partial file lacks
// shows in English, never in the first file's language; the English file
// shipped with the program is the built-in texts.
TEST_F(MainProgram, LanguagesGoOverTheBuiltInTexts) {
  fs::create_directories(app_ / "Help");
  const fs::path shipped = fs::path(ZENTAVOVINDREL_EXE).parent_path() / "Help" / "English.LNG";
  ASSERT_TRUE(fs::exists(shipped));
  fs::copy_file(shipped, app_ / "Help" / "English.LNG");
  // The full file: every key of the English one, in capitals.
  std::string full = "[Main]\nIniID=Vindrel Language File\nLanguage=Loud\n";
  {
    const TIniFile english(shipped.string());
    for (const char* section : {"MainMenu", "ActionList"}) {
      full += std::string("[") + section + "]\n";
      for (const std::string& key : english.ReadSection(section))
        full += key + "=" + QString::fromStdString(english.ReadString(section, key)).toUpper().toStdString() + "\n";
    }
  }
  std::ofstream(app_ / "Help" / "Loud.LNG") << full;
  std::ofstream(app_ / "Help" / "Partial.LNG")
      << "[Main]\nIniID=Vindrel Language File\nLanguage=Partial\n[MainMenu]\nmFile=Fichier\n"
         "[ActionList]\nacExit=Quitter\nacOpenCfgHint=Ouvrir\n";
  TMainForm& f = StartAndActivate();
  const std::map<std::string, std::string> builtIn = ShownTexts(f);
  ASSERT_EQ(f.LanguageMenu()->actions().size(), 3);
  auto choose = [&](const QString& name) {
    for (QAction* item : f.LanguageMenu()->actions())
      if (item->text() == name) item->trigger();
  };

  choose("English");
  for (const auto& [key, text] : ShownTexts(f)) EXPECT_EQ(text, builtIn.at(key)) << key;

  choose("Loud");
  EXPECT_EQ(f.Action("acOpenCfg")->text(), "LOAD CONFIG");
  EXPECT_EQ(f.Action("acOpenCfg")->statusTip(), "LOAD CONFIGURATION");
  EXPECT_EQ(f.Action("acOpenCfg")->toolTip(), "LOAD CONFIGURATION");
  choose("Partial");
  std::map<std::string, std::string> expected = builtIn;
  expected["mFile"] = "Fichier";
  expected["acExit"] = "Quitter";
  expected["acOpenCfgHint"] = "Ouvrir";
  const std::map<std::string, std::string> shown = ShownTexts(f);
  for (const auto& [key, text] : expected) EXPECT_EQ(shown.at(key), text) << key;
}

// The English file shipped with the program holds the wizard's and the
// system setup's built-in texts: those of their controls and the ones they
// compose (the last page's "Finish", the scan list's and the limits' heads).
TEST_F(MainProgram, TheEnglishFileHoldsTheWizardAndSystemSetupTexts) {
  TMainForm& f = StartAndActivate();
  TStartWizard wizard(f);
  TSystemSetupDlg setup(*f.ComSockets().front(), f, f.Access(), data_, [](TTrackList*) {}, false);
  TTempFolder dir;
  TIniFile builtIn((dir.path / "built-in.lng").string());
  wizard.WriteLanguage(&builtIn);
  setup.WriteLanguage(&builtIn);
  const std::pair<const char*, const char*> composed[] = {{"btnFinish", "Finish"}, {"TagAddress", "Tag Address"},
                                                          {"PollingAddr", "Polling Addr"}};
  for (const auto& [key, text] : composed) builtIn.WriteString("StartWizard", key, text);
  const TSetupTexts limits;
  const char* limitKeys[] = {"LoAlarm", "LoWarn", "HiWarn", "HiAlarm"};
  for (int i = 0; i < 4; ++i) builtIn.WriteString("SystemSetupDlg", limitKeys[i], limits.LimitHeads[i]);

  const TIniFile english((fs::path(ZENTAVOVINDREL_EXE).parent_path() / "Help" / "English.LNG").string());
  const TIniFile reread(builtIn.FileName());  // as a language file reads
  for (const char* section : {"StartWizard", "SystemSetupDlg"}) {
    SCOPED_TRACE(section);
    std::map<std::string, std::string> expected, shipped;
    for (const std::string& key : reread.ReadSection(section)) expected[key] = reread.ReadString(section, key);
    for (const std::string& key : english.ReadSection(section)) shipped[key] = english.ReadString(section, key);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(shipped, expected);
  }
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

// A file system that fills: one line in the error history and the status
// bar while appends keep failing; a start that cannot create its file says
// why in a message.
TEST_F(MainProgram, RecordingFailuresReachTheOperator) {
  TMainForm& f = StartAndActivate();
  f.CreateLoop(1);
  f.CreateStatButton("Rec", "Record the loop", 0);
  auto* button = f.RecordBar()->findChild<QToolButton*>("BtnStatRec0");
  ASSERT_NE(button, nullptr);
  TTrackList* list = f.TrackLists().front();
  button->click();
  ASSERT_TRUE(list->Save());
  TTracks& set = *list->Sets(0);
  const std::vector<float> values(static_cast<size_t>(set.TrackCount()), 1.0f);
  set.AddEntry(values, DateTimeNow());

  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldSignal = signal(SIGXFSZ, SIG_IGN);
  struct rlimit full = old;
  full.rlim_cur = static_cast<rlim_t>(fs::file_size(list->FileName));
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
  const size_t before = f.ErrorBox()->ShownLines().size();
  for (int i = 0; i < 5; ++i) set.AddEntry(values, DateTimeNow());
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
  signal(SIGXFSZ, oldSignal);

  const QStringList errors = f.ErrorBox()->ShownLines();
  ASSERT_EQ(static_cast<size_t>(errors.size()), before + 1);
  EXPECT_TRUE(errors.back().contains("File too large; 1 sample lost")) << errors.back().toStdString();
  EXPECT_TRUE(errors.back().contains(QString::fromStdString(list->FileName))) << errors.back().toStdString();
  const std::string status = f.statusBar()->currentMessage().toStdString();
  EXPECT_NE(status.find("writing failed: File too large"), std::string::npos) << status;
  EXPECT_TRUE(button->isChecked());
  SaveArtefact(&f, "main-window-recording-failed");
  button->click();
  EXPECT_FALSE(list->Save());

  // The folder is gone, a file holds its name.
  fs::remove_all(f.RecordingsPath());
  std::ofstream(f.RecordingsPath()) << "x";
  Messages.clear();
  button->click();
  EXPECT_FALSE(list->Save());
  EXPECT_FALSE(button->isChecked());
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "Recording cannot start: cannot be created: Not a directory; recording is off");
  fs::remove(f.RecordingsPath());
}

// A configuration saved while recording records again once its scan is
// done, and its button shows it.
TEST_F(MainProgram, RecordButtonShowsARecordingRestoredFromTheConfiguration) {
  std::string cfg = SimulatedConfig;
  cfg.replace(cfg.find("[ComSocket1]"), 0, "Save=1\n[StatButtons]\nBtnStatRec0Text=Rec\nBtnStatRec0Idx=0\n");
  fs::create_directories(data_ / "Configurations");
  std::ofstream(data_ / "Configurations" / "rec.cfg") << cfg;

  TMainForm& f = Start({"/C:rec"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !f.ComSockets().empty() && f.ComSockets().front()->PollDynamicData(); },
                              60000));
  ASSERT_EQ(f.TrackLists().size(), 1u);
  TTrackList* list = f.TrackLists().front();
  auto* button = f.RecordBar()->findChild<QToolButton*>("BtnStatRec0");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(list->Save());
  EXPECT_TRUE(button->isChecked());
  button->click();
  EXPECT_FALSE(list->Save());
  EXPECT_FALSE(button->isChecked());
  f.ScanReadyCallback = nullptr;
  f.ClearConfig();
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

  // Yes clears and runs the wizard; closing it keeps the wizard's line.
  Answers = {idYes};
  // Clearing may run the event loop before the wizard is up: look until it is.
  bool wizardShown = false;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, &f, [&] {
    if (auto* wizard = dynamic_cast<TStartWizard*>(QApplication::activeModalWidget())) {
      wizardShown = true;
      closer.stop();
      wizard->reject();
    }
  });
  closer.start(10);
  f.Action("acClearCfg")->trigger();
  EXPECT_TRUE(wizardShown);
  EXPECT_TRUE(f.ViewForms().isEmpty());
  ASSERT_EQ(f.ComSockets().size(), 1u);
  EXPECT_EQ(f.ComSockets().front()->DeviceCount(), 1);
}

TEST_F(MainProgram, TheWizardScansASimulatedLoopAndBuildsTheDefaultViews) {
  TMainForm& f = StartAndActivate();
  TStartWizard wizard(f);
  wizard.show();
  auto pageShot = [&](const char* name) { SaveArtefact(&wizard, name); };
  auto* bauds = wizard.findChild<QComboBox*>("cbBaudRate");
  ASSERT_NE(bauds, nullptr);
  EXPECT_EQ(bauds->count(), WizardBaudCount);
  pageShot("wizard_page0");
  wizard.ContinueButton()->click();
  ASSERT_EQ(wizard.Page(), wpChoice);
  EXPECT_TRUE(wizard.BackButton()->isEnabled());
  for (QRadioButton* r : wizard.findChildren<QRadioButton*>())
    if (r->text() == "Multiple Sensor" || r->text() == "Simulate a loop of") r->setChecked(true);
  wizard.findChild<QSpinBox*>("seDeviceCount")->setValue(2);
  bauds->setCurrentIndex(0);  // all rates: the loop's families answer at their own
  pageShot("wizard_page1");
  wizard.ContinueButton()->click();
  EXPECT_FALSE(wizard.ContinueButton()->isEnabled());  // while the scan runs
  ASSERT_TRUE(QTest::qWaitFor([&] { return wizard.Page() == wpFound; }, 60000));
  const TNexComSocket& line = *f.ComSockets().front();
  ASSERT_EQ(line.DeviceCount(), 2);
  EXPECT_FALSE(line.BaudRateFixed);
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(line.Devices(i)->Initialized()) << i;
  ASSERT_EQ(wizard.FoundTree()->topLevelItemCount(), 2);
  EXPECT_TRUE(wizard.FoundTree()->topLevelItem(0)->text(0).startsWith(" 1  "));
  pageShot("wizard_page3");
  wizard.ContinueButton()->click();
  ASSERT_EQ(wizard.Page(), wpFinish);
  EXPECT_EQ(wizard.ContinueButton()->text(), "Finish");
  wizard.BackButton()->click();  // back and forward again: still "Finish"
  EXPECT_EQ(wizard.Page(), wpFound);
  wizard.ContinueButton()->click();
  EXPECT_EQ(wizard.ContinueButton()->text(), "Finish");
  pageShot("wizard_page5");
  EXPECT_TRUE(f.ViewForms().isEmpty());
  wizard.ContinueButton()->click();
  EXPECT_EQ(wizard.result(), QDialog::Accepted);
  int digits = 0;
  for (TViewForm* v : f.ViewForms()) digits += qobject_cast<TvfDigitView*>(v) != nullptr;
  EXPECT_EQ(digits, 2);
  EXPECT_EQ(TIniFile(f.IniFileName().string()).ReadString("Wizard", "DeviceCount"), "2");
}

TEST_F(MainProgram, ClosingTheWizardDuringItsScanStopsItWithoutViews) {
  TMainForm& f = StartAndActivate();
  TStartWizard wizard(f);
  wizard.show();
  wizard.ContinueButton()->click();
  for (QRadioButton* r : wizard.findChildren<QRadioButton*>())
    if (r->text() == "Multiple Sensor" || r->text() == "Simulate a loop of") r->setChecked(true);
  wizard.findChild<QSpinBox*>("seDeviceCount")->setValue(4);
  wizard.ContinueButton()->click();
  ASSERT_TRUE(f.Scanning());
  wizard.reject();
  EXPECT_FALSE(f.Scanning());
  EXPECT_FALSE(f.ScanReadyCallback);
  EXPECT_EQ(f.ComSockets().size(), 1u);  // the line is kept
  QTest::qWait(500);
  EXPECT_TRUE(f.ViewForms().isEmpty());
  EXPECT_EQ(TIniFile(f.IniFileName().string()).ReadString("Wizard", "DeviceCount"), "4");
}

namespace {

void CheckRadio(QWidget& wizard, const QString& text) {
  for (QRadioButton* r : wizard.findChildren<QRadioButton*>())
    if (r->text() == text) r->setChecked(true);
}

void TypePort(TStartWizard& wizard, const QString& path) {
  wizard.PortBox()->setEditText(path);
  emit wizard.PortBox()->lineEdit()->editingFinished();
}

}  // namespace

// A single simulated sensor at each rate the choice offers: the loop's
// instruments answer at the rate chosen (the first family of that rate), a
// rate no family has finds nothing and leads to page 4 with the line closed.
TEST_F(MainProgram, TheWizardScansAtTheRateChosen) {
  TMainForm& f = StartAndActivate();
  TStartWizard wizard(f);
  wizard.show();
  EXPECT_TRUE(wizard.FamilyPictures().contains("QJ"));
  EXPECT_TRUE(wizard.FamilyPictures().contains("ZQ"));
  wizard.ContinueButton()->click();
  CheckRadio(wizard, "Single Sensor");
  CheckRadio(wizard, "Simulate");
  struct TCase {
    int item;
    uint32_t rate;
    const char* family;  // nullptr: nothing answers
  };
  const TCase cases[] = {{1, 9600, "QJ"}, {3, 38400, "ZQ"}, {2, 19200, nullptr}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.rate);
    ASSERT_EQ(wizard.Page(), wpChoice);
    wizard.findChild<QComboBox*>("cbBaudRate")->setCurrentIndex(c.item);
    wizard.ContinueButton()->click();
    const TNexComSocket& line = *f.ComSockets().front();
    EXPECT_EQ(line.BaudRateBps(), c.rate);
    EXPECT_TRUE(line.BaudRateFixed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.Scanning(); }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard.Page() != wpChoice; }, 5000));
    if (c.family) {
      ASSERT_EQ(wizard.Page(), wpFound);
      ASSERT_EQ(line.DeviceCount(), 1);
      EXPECT_EQ(line.Devices(0)->DevFamily, c.family);
      EXPECT_EQ(line.Devices(0)->DevAddrNo(), 0);
      EXPECT_EQ(wizard.FoundPictures(), QStringList{QString(c.family) + ": 1"});
      if (c.rate == 9600) SaveArtefact(&wizard, "wizard_found_single");
    } else {
      EXPECT_EQ(wizard.Page(), wpNotFound);
      EXPECT_FALSE(wizard.ContinueButton()->isEnabled());
      EXPECT_TRUE(wizard.BackButton()->isEnabled());
      EXPECT_FALSE(line.Open());
      EXPECT_EQ(line.DeviceCount(), 0);
      SaveArtefact(&wizard, "wizard_page4");
    }
    wizard.BackButton()->click();
  }
  wizard.reject();
}

// HART offers tag addresses and loops of 15, ASCII the baud-rate choice
// and loops of 31; the pictures follow the protocol.
TEST_F(MainProgram, TheWizardFollowsTheProtocol) {
  TMainForm& f = StartAndActivate();
  TStartWizard wizard(f);
  wizard.show();
  auto* protocols = wizard.findChild<QListWidget*>("lbProtocols");
  ASSERT_NE(protocols, nullptr);
  ASSERT_TRUE(protocols->isVisible());  // ASCII and HART are registered
  for (const auto& [protocol, hart] : {std::pair{"HART", true}, std::pair{"ASCII", false}}) {
    SCOPED_TRACE(protocol);
    protocols->setCurrentItem(protocols->findItems(protocol, Qt::MatchExactly).value(0));
    EXPECT_EQ(f.ComSockets().front()->ProtocolName(), protocol);
    EXPECT_EQ(wizard.FamilyPictures().contains("JV"), hart);
    EXPECT_EQ(wizard.FamilyPictures().contains("QJ"), !hart);
    EXPECT_EQ(!wizard.findChild<QCheckBox*>("chkTagAddrMode")->isHidden(), hart);
    EXPECT_EQ(!wizard.findChild<QComboBox*>("cbBaudRate")->isHidden(), !hart);
    EXPECT_EQ(wizard.findChild<QSpinBox*>("seDeviceCount")->maximum(), hart ? 15 : 31);
  }
  // Help opens the wizard's page: shipped with the program, missing beside
  // this test's program.
  const fs::path page = fs::path("Help") / "English" / "html" / (std::string("engl") + TStartWizard::HelpTopic + ".htm");
  EXPECT_TRUE(fs::exists(fs::path(ZENTAVOVINDREL_EXE).parent_path() / page));
  wizard.HelpButton()->click();
  EXPECT_EQ(Messages, std::vector<std::string>{"The help page " + (app_ / page).string() + " is missing."});
  wizard.reject();
}

// A scan list on a port that cannot be opened: the list is closed up into
// three devices, the serial layer's message is shown, and the page stays
// with its buttons enabled. An address out of range keeps the list.
TEST_F(MainProgram, TheScanListClosesUpAndAPortThatCannotOpenKeepsThePage) {
  TMainForm& f = StartAndActivate();
  TStartWizard wizard(f);
  wizard.show();
  const QString missing = QString::fromStdString((home_.path / "no-such-port").string());
  TypePort(wizard, missing);
  EXPECT_TRUE(wizard.PortBox()->currentText().endsWith(missing));
  wizard.ContinueButton()->click();
  TNexComSocket& line = *f.ComSockets().front();
  EXPECT_EQ(TSerialPortMap::DevicePath(line.ComNumber()), missing.toStdString());
  CheckRadio(wizard, "Multiple Sensor");
  CheckRadio(wizard, "Define Scan List");
  wizard.ContinueButton()->click();
  ASSERT_EQ(wizard.Page(), wpScanList);
  auto* list = wizard.findChild<QTableWidget*>();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->horizontalHeaderItem(0)->text(), "Polling Addr");
  EXPECT_FALSE(wizard.ContinueButton()->isEnabled());  // nothing to scan yet
  list->item(0, 0)->setText("5");
  EXPECT_TRUE(wizard.ContinueButton()->isEnabled());
  list->item(2, 0)->setText("100");
  list->item(3, 0)->setText(" 9 ");
  wizard.ContinueButton()->click();
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "Address must be in the range from 0 to 99 !");
  EXPECT_EQ(wizard.Page(), wpScanList);
  EXPECT_EQ(list->currentRow(), 2);

  Messages.clear();
  list->item(2, 0)->setText("7");
  wizard.ContinueButton()->click();
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].find(missing.toStdString()), std::string::npos) << Messages[0];
  EXPECT_EQ(wizard.Page(), wpScanList);
  EXPECT_TRUE(wizard.ContinueButton()->isEnabled());
  EXPECT_TRUE(wizard.BackButton()->isEnabled());
  EXPECT_FALSE(f.Scanning());
  EXPECT_FALSE(f.ScanReadyCallback);
  ASSERT_EQ(line.DeviceCount(), 3);
  const char* addresses[] = {"5", "7", "9"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(line.Devices(i)->GetDevAddrStr(), addresses[i]);
    EXPECT_EQ(list->item(i, 0)->text(), addresses[i]);
  }
  EXPECT_EQ(list->item(3, 0)->text(), "");
  wizard.reject();
  const TIniFile ini(f.IniFileName().string());
  EXPECT_EQ(ini.ReadString("Wizard", "ScanListAddr2"), "7");
  EXPECT_EQ(ini.ReadString("Wizard", "ScanListAddr3"), "9");
}

// A family whose instruments carry several heads has a line per head under
// each of its devices in the found tree.
TEST_F(MainProgram, TheFoundTreeListsTheHeadsOfAMultiHeadFamily) {
  RegisterDeviceHeads("QJ", [](const TNexCustomDevice& d) { return std::vector<bool>{true, d.DevAddrNo() != 2}; });
  TMainForm& f = StartAndActivate();
  TStartWizard wizard(f);
  wizard.show();
  wizard.ContinueButton()->click();
  CheckRadio(wizard, "Multiple Sensor");
  CheckRadio(wizard, "Simulate a loop of");
  wizard.findChild<QSpinBox*>("seDeviceCount")->setValue(2);
  wizard.findChild<QComboBox*>("cbBaudRate")->setCurrentIndex(1);
  wizard.ContinueButton()->click();
  const bool found = QTest::qWaitFor([&] { return wizard.Page() == wpFound; }, 60000);
  RegisterDeviceHeads("QJ", nullptr);
  ASSERT_TRUE(found);
  QTreeWidget* tree = wizard.FoundTree();
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  EXPECT_EQ(wizard.FoundPictures(), QStringList{"QJ: 2"});
  for (int i = 0; i < 2; ++i) {
    QTreeWidgetItem* device = tree->topLevelItem(i);
    ASSERT_EQ(device->childCount(), 2);
    EXPECT_EQ(device->child(0)->text(0), "Head 1");
    EXPECT_EQ(device->child(1)->text(0), i == 1 ? "Head 2 - lost" : "Head 2");
  }
  wizard.reject();
}

// The simulated box answers with three heads, all registered.
TEST_F(MainProgram, TheFoundTreeListsTheHeadsOfAZKVBox) {
  TMainForm& f = StartAndActivate();
  TStartWizard wizard(f);
  wizard.show();
  wizard.ContinueButton()->click();
  CheckRadio(wizard, "Simulate");
  wizard.findChild<QComboBox*>("cbBaudRate")->setCurrentIndex(5);  // 115200 only: the box
  wizard.ContinueButton()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return wizard.Page() == wpFound; }, 60000));
  QTreeWidget* tree = wizard.FoundTree();
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  EXPECT_EQ(wizard.FoundPictures(), QStringList{"ZKV: 1"});
  QTreeWidgetItem* box = tree->topLevelItem(0);
  ASSERT_EQ(box->childCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(box->child(i)->text(0), QString("Head %1").arg(i + 1));
  wizard.reject();
}

TEST_F(MainProgram, LoadConfigOpensTheFileChosen) {
  TMainForm& f = StartAndActivate();
  const std::string empty = "[Main]\nIniID=Vindrel Cfg File\n";
  struct TCase {
    const char* chosen;
    const char* loaded;  // nullptr: the file is missing
  };
  const TCase cases[] = {
      {"a", "a.cfg"}, {"a.cfg", "a.cfg"}, {"a.5", "a.5"}, {"a.b.cfg", "a.b.cfg"}, {"b", nullptr},
  };
  for (const bool neighbour : {false, true}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.chosen) + (neighbour ? " beside a.cfg" : ""));
      TTempFolder dir;
      if (c.loaded) dir.Write(c.loaded, empty);
      if (neighbour) dir.Write("a.cfg", empty);
      const QString chosen = QString::fromStdString((dir.path / c.chosen).string());
      f.FileHistDialog()->SetFileChooser([&](QWidget*, const QString&, const QString&) { return chosen; });
      Messages.clear();
      f.Settings().RecentFiles.clear();  // the file dialog alone, no history list
      f.LoadConfig();
      if (!c.loaded) {
        EXPECT_EQ(Messages, std::vector<std::string>{"File b.cfg doesn't exist!"});
        continue;
      }
      EXPECT_TRUE(Messages.empty());
      EXPECT_EQ(f.CfgFile(), (dir.path / c.loaded).string());
      EXPECT_EQ(f.Settings().RecentFiles.front(), (dir.path / c.loaded).string());
    }
  }
}

// The demo's start-up scan of three simulated instruments: its progress box
// lets the views and menus be used, offers Abort after a second, and Abort
// ends the scan with what it found so far.
TEST_F(MainProgram, TheStartUpScanCanBeAborted) {
  TMainForm& f = Start(DemoConfigArgs(data_));
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.ProgressBox()->isVisible(); }, 20000));
  EXPECT_FALSE(f.ProgressBox()->isModal());
  EXPECT_TRUE(f.Scanning());
  EXPECT_FALSE(f.Action("acOpenCfg")->isEnabled());  // it would change the line
  EXPECT_TRUE(f.Action("acDigital")->isEnabled());
  EXPECT_TRUE(f.Action("acShowAlarmHistory")->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.ProgressBox()->AbortPanel()->isVisible(); }, 3000));
  ASSERT_TRUE(f.Scanning());
  f.ProgressBox()->AbortButton()->click();
  EXPECT_FALSE(f.Scanning());
  EXPECT_EQ(f.ComSockets().front()->Scan(), smScanOff);
  EXPECT_TRUE(f.Action("acOpenCfg")->isEnabled());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !f.ProgressBox()->isVisible(); }, 5000));
}

TEST_F(MainProgram, AMissingHelpPageIsReported) {
  TMainForm& f = StartAndActivate();  // no help beside this program
  f.Action("acContents")->trigger();
  ASSERT_EQ(Messages.size(), 1u);
  const std::string page = (app_ / "Help" / "English" / "html" / "engl0qem.htm").string();
  EXPECT_EQ(Messages[0], "The help page " + page + " is missing.");
  EXPECT_TRUE(LogHas("Help page not shown: " + page));
}

// A newcomer's first minute: the first start shows the wizard, which the
// settings template sets up for a simulated loop of three. Continue three
// times and Finish fill the screen with one digital view per instrument, and
// the status bar tells what goes on.
TEST_F(MainProgram, AFirstStartReachesLiveViewsThroughTheWizard) {
  fs::copy_file(fs::path(ZENTAVOVINDREL_EXE).parent_path() / "zentavovindrel.ini", app_ / "zentavovindrel.ini");
  bool scanShown = false, finishShown = false, setupShown = false;
  OnWizard = [&](TStartWizard& wizard) {
    TMainForm& f = program_->MainForm();
    wizard.ContinueButton()->click();
    wizard.ContinueButton()->click();
    scanShown = QTest::qWaitFor([&] { return f.statusBar()->currentMessage().startsWith("Scanning"); }, 20000);
    if (!QTest::qWaitFor([&] { return wizard.Page() == wpFound; }, 60000)) return wizard.reject();
    wizard.ContinueButton()->click();
    finishShown = wizard.ContinueButton()->text() == "Finish";
    // "Launch System Setup now": it follows Finish.
    wizard.findChild<QCheckBox*>("cbLaunchSetup")->setChecked(true);
    auto* watch = new QTimer(&wizard);  // ends with the wizard's object, after the setup
    QObject::connect(watch, &QTimer::timeout, [&setupShown] {
      if (auto* setup = qobject_cast<TSystemSetupDlg*>(QApplication::activeModalWidget())) {
        setupShown = true;
        setup->reject();
      }
    });
    watch->start(10);
    wizard.ContinueButton()->click();
  };
  TMainForm& f = Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return LogHas("nach TStartWizard"); }, 90000));
  EXPECT_TRUE(scanShown);
  EXPECT_TRUE(finishShown);
  EXPECT_TRUE(setupShown);
  ASSERT_TRUE(QTest::qWaitFor([&] { return LogHas(TMainForm::FirstValueShownLine); }, 60000));
  QTest::qWait(3000);
  SaveArtefact(&f, "main-window-first-start");
  EXPECT_TRUE(f.isMaximized());
  EXPECT_EQ(f.statusBar()->currentMessage(), "Polling 3 instruments on Loop 1");
  // A digital view per instrument, a record list, a bar graph and a bus list
  // above the graph: none covers another, together they span the window.
  QList<TViewForm*> digits, others;
  TViewForm* graph = nullptr;
  for (TViewForm* v : f.ViewForms()) {
    if (qobject_cast<TvfGraph*>(v)) graph = v;
    else (qobject_cast<TvfDigitView*>(v) ? digits : others).append(v);
  }
  ASSERT_NE(graph, nullptr);
  ASSERT_EQ(digits.size(), 3);
  EXPECT_EQ(others.size(), 3);  // record list, bar graph, bus list
  for (int i = 0; i < digits.size(); ++i) {
    auto* digit = qobject_cast<TvfDigitView*>(digits[i]);
    EXPECT_EQ(digit->DigitView()->Logic().ListIdx(), i);
    EXPECT_FALSE(digit->DigitView()->Logic().Text().empty());
  }
  const QList<TViewForm*> top = digits + others;
  QRect covered;
  for (int i = 0; i < top.size(); ++i) {
    for (int k = 0; k < i; ++k) EXPECT_FALSE(top[k]->geometry().intersects(top[i]->geometry()));
    covered |= top[i]->geometry();
  }
  EXPECT_GE(covered.width(), f.Area()->viewport()->width() - 3);
  EXPECT_GE(graph->geometry().top(), covered.bottom());
}

// A record list saving the simulated instrument's values: its picture goes to
// the artefacts, and a value cell shows its track's alarm colour.
TEST_F(MainProgram, ARecordListSavesTheSimulatedValues) {
  fs::create_directories(data_ / "Configurations");
  std::string cfg = SimulatedConfig;
  cfg.insert(cfg.find('\n') + 1, "AlarmColor0=16711680\nAlarmColor1=16776960\nAlarmColor2=0\nAlarmColor3=65535\nAlarmColor4=255\n");
  std::ofstream(data_ / "Configurations" / "sim.cfg") << cfg;
  TMainForm& f = Start({"/C:sim"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !f.ComSockets().empty() && f.ComSockets().front()->PollDynamicData(); },
                              60000));
  f.Action("acListView")->trigger();
  TvfListView* view = nullptr;
  for (TViewForm* v : f.ViewForms())
    if (auto* l = qobject_cast<TvfListView*>(v)) view = l;
  ASSERT_NE(view, nullptr);
  view->resize(420, 260);
  view->RecordingButton()->click();
  TNexListView& list = view->List();
  ASSERT_TRUE(list.Saving());
  EXPECT_EQ(view->RecordingButton()->text(), "Stop Recording");
  ASSERT_TRUE(QTest::qWaitFor([&] { return list.CompletedLines() >= 3; }, 20000));
  SaveArtefact(view, "record-list-saving");
  const int row = list.CurrentLine() - 1;
  const QColor back = ToQColor(list.CellColors(1, row).Back);
  EXPECT_EQ(list.CellColors(1, row).Back, list.AlarmColors()[asAlarmHigh]) << "the kiln's Tobj is in alarm";
  const QRect cell = view->Grid()->CellRect(1, row);
  ASSERT_FALSE(cell.isEmpty());
  const QImage picture = view->Grid()->viewport()->grab().toImage();
  EXPECT_EQ(picture.pixelColor(cell.right() - 3, cell.center().y()), back);
  view->RecordingButton()->click();
  EXPECT_FALSE(list.Saving());
  std::ifstream in(f.RecordingsPath() / "TextExport.TXT", std::ios::binary);
  std::string header;
  std::getline(in, header);
  EXPECT_EQ(header, "\tKiln\tKiln\tKiln\tKiln\r") << "a column per track of the one instrument";
  f.close();
}

// The demo (three simulated QJ instruments with the default views): the bar
// graph shows a bar per instrument; each bar's fill takes the colour of the
// limit it crosses, and a bar in alarm is drawn in ColBarOff in its dark
// phase. The bus list shows a row per instrument, its value cells in alarm
// colours.
TEST_F(MainProgram, DefaultBarGraphAndBusListShowAlarmColours) {
  TMainForm& f = Start(DemoConfigArgs(data_));
  TvfBarGraph* view = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (TViewForm* v : f.ViewForms())
          if (auto* b = qobject_cast<TvfBarGraph*>(v)) view = b;
        return view != nullptr;
      },
      60000));
  EXPECT_EQ(view->ComponentName(), "vfBarGraph");
  TNexBarGraph* graph = view->BarGraph();
  TCustomBarGraph& g = graph->Logic();
  ASSERT_EQ(g.BarCount(), DemoSensors);
  EXPECT_EQ(g.Title().Caption, "");
  EXPECT_EQ(g.Space(), 2);
  TTrackList* list = g.TrackList();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.ComSockets().front()->PollDynamicData(); }, 30000));
  view->resize(480, 320);
  ASSERT_TRUE(QTest::qWaitFor([&] { return g.Bar(2).Value != 0.0; }, 10000));
  SaveArtefact(view, "bar-graph-default-line");

  // Every value the instruments give lies inside this range and between the
  // limits chosen: warning high, alarm high, alarm low.
  g.AxisLeft().SetRange(100000, -100000);
  const TTrackAlarms limits[] = {{-90000, -80000, -20000, 90000}, {-90000, -80000, -70000, -60000},
                                 {60000, 70000, 80000, 90000}};
  for (int i = 0; i < 3; ++i) list->Sets(i)->SetTrackAlarms(0, limits[i]);
  const TColor expected[] = {clYellow, clRed, clBlue};
  auto fillAt = [&](int i) {
    TCustomBar* bar = graph->BarWidget(i);
    const QImage img = bar->grab().toImage();
    const int bottom = g.AxisLeft().SpaceEndVal() + g.AxisLeft().UsableLength();
    return FromQColor(img.pixelColor(bar->width() / 2, bottom - 3));
  };
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return g.Bar(i).Value != 0.0 && !g.Bar(i).Dark; }, 10000)) << i;
    EXPECT_EQ(fillAt(i), expected[i]) << i;
  }
  // Warning high flashes once a second: its dark phase shows ColBarOff.
  ASSERT_TRUE(QTest::qWaitFor([&] { return g.Bar(0).Dark; }, 5000));
  EXPECT_EQ(fillAt(0), g.Bar(0).ColBarOff);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !g.Bar(0).Dark; }, 5000));
  SaveArtefact(view, "bar-graph-alarms");

  TvfVindrelView* busView = nullptr;
  for (TViewForm* v : f.ViewForms())
    if (auto* b = qobject_cast<TvfVindrelView*>(v)) busView = b;
  ASSERT_NE(busView, nullptr);
  EXPECT_EQ(busView->ComponentName(), "vfVindrelView");
  TNexVindrelView* grid = busView->VindrelView();
  TCustomVindrelView& bus = grid->Logic();
  ASSERT_EQ(bus.DataRowCount(), 3);
  EXPECT_EQ(bus.Cell(bus.NameCol, bus.FixedRows()), "Sensor 1");
  EXPECT_EQ(bus.FixedWidth(bus.ScaleCol), TListStringGrid::HiddenWidth);
  EXPECT_EQ(bus.FixedWidth(bus.DevTypeCol), TListStringGrid::HiddenWidth);
  busView->resize(520, 160);
  const int col = bus.FixedCols();  // the group of value 0
  for (int k = 0; k < 3; ++k) {
    const int row = bus.FixedRows() + k;
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.CellColors(col, row).Back == expected[k]; }, 10000)) << k;
    const QRect cell = grid->CellRect(col, row);
    ASSERT_FALSE(cell.isEmpty());
    const QImage picture = grid->viewport()->grab().toImage();
    EXPECT_EQ(FromQColor(picture.pixelColor(cell.right() - 3, cell.center().y())), expected[k]) << k;
  }
  SaveArtefact(busView, "bus-list-default-line");
  f.close();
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

// On the simulated instrument's line the two commands bind their windows as
// new views do; a configuration saved with them brings them back equal.
TEST_F(MainProgram, InstrumentAndSetValueViewsBindAndReturnFromTheConfiguration) {
  fs::create_directories(data_ / "Configurations");
  std::ofstream(data_ / "Configurations" / "sim.cfg") << SimulatedConfig;
  TMainForm& f = Start({"/C:sim"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !f.ComSockets().empty() && f.ComSockets().front()->PollDynamicData(); },
                              60000));
  for (const char* kind : {"acInstrumentView", "acSetValueView"}) {
    ASSERT_TRUE(f.Action(kind)->isEnabled()) << kind;
    f.Action(kind)->trigger();
  }
  auto find = [&f]<class T>(T*) {
    T* view = nullptr;
    for (TViewForm* v : f.ViewForms())
      if (auto* t = qobject_cast<T*>(v)) view = t;
    return view;
  };
  TvfInstrumentView* instrument = find(static_cast<TvfInstrumentView*>(nullptr));
  TvfSetValueView* setValue = find(static_cast<TvfSetValueView*>(nullptr));
  ASSERT_NE(instrument, nullptr);
  ASSERT_NE(setValue, nullptr);
  const TNexCustomDevice* device = f.ComSockets().front()->Devices(0);
  const TTracks* set = f.TrackLists().front()->Sets(0);
  TCustomRndInstrument& in = instrument->Instrument()->Logic();
  EXPECT_EQ(in.Binding().ListIdx(), 0);
  EXPECT_EQ(in.Caption(), "Kiln");
  EXPECT_EQ(in.Legend(), DecodeText(set->TrackName(0)));
  EXPECT_EQ(in.Min(), device->RangeMin[0]);
  EXPECT_EQ(in.Max(), device->RangeMax[0]);
  EXPECT_EQ(in.ScaleStr(), DecodeText(device->ScaleStr()));
  TCustomSetValueBar& bar = setValue->Bar()->Logic();
  EXPECT_EQ(bar.Binding().TrackList(), f.TrackLists().front());
  if (set->DynRangeMax(0) > set->DynRangeMin(0) && set->DynRangeMax(0) < 2147483648.0f) {
    EXPECT_FLOAT_EQ(bar.Delta(), set->DynRangeMax(0) - set->DynRangeMin(0));
    EXPECT_FLOAT_EQ(bar.SetValue(), (set->DynRangeMax(0) + set->DynRangeMin(0)) / 2);
  }
  instrument->resize(300, 300);
  setValue->resize(220, 260);
  ASSERT_TRUE(QTest::qWaitFor([&] { return in.HasValue() && !bar.Hint().empty(); }, 20000));
  QTest::qWait(300);
  SaveArtefact(instrument, "instrument-view-simulated-line");
  SaveArtefact(setValue, "setvalue-view-simulated-line");

  const fs::path saved = data_ / "views.cfg", again = data_ / "again.cfg";
  f.SetSaveFileChooser([&](QWidget*, const QString&, const QString&) { return QString::fromStdString(saved.string()); });
  ASSERT_TRUE(f.SaveConfigAs());
  f.FileHistDialog()->SetFileChooser(
      [&](QWidget*, const QString&, const QString&) { return QString::fromStdString(saved.string()); });
  f.Settings().RecentFiles.clear();
  f.LoadConfig();
  ASSERT_NE(find(static_cast<TvfInstrumentView*>(nullptr)), nullptr);
  ASSERT_NE(find(static_cast<TvfSetValueView*>(nullptr)), nullptr);
  f.SetSaveFileChooser([&](QWidget*, const QString&, const QString&) { return QString::fromStdString(again.string()); });
  ASSERT_TRUE(f.SaveConfigAs());
  const TIniFile first(saved.string()), second(again.string());
  for (const char* section : {"vfInstrumentView", "vfSetValueView"}) {
    SCOPED_TRACE(section);
    ASSERT_FALSE(first.ReadSection(section).empty());
    ASSERT_EQ(second.ReadSection(section), first.ReadSection(section));
    for (const std::string& key : first.ReadSection(section))
      EXPECT_EQ(second.ReadString(section, key), first.ReadString(section, key)) << key;
  }
  f.close();
}
