#include "app/gui/MainForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cctype>
#include <exception>
#include <system_error>

#include "app/DefaultConfig.h"
#include "app/Histories.h"
#include "app/MainCommands.h"
#include "app/ProgramRestart.h"
#include "app/gui/AboutDlg.h"
#include "app/gui/ClosingBox.h"
#include "app/gui/FileHistDlg.h"
#include "app/gui/HistoryDeleteDlg.h"
#include "app/gui/LngTexts.h"
#include "app/gui/MsgBoxes.h"
#include "app/gui/MqttPublishing.h"
#include "app/gui/PublishingDlg.h"
#include "app/gui/PasswordDlg.h"
#include "app/gui/ProgressBox.h"
#include "app/gui/StartWizard.h"
#include "app/gui/SystemSetupDlg.h"
#include "app/gui/StarterDlg.h"
#include "bus/BusTexts.h"
#include "bus/NexComSocket.h"
#include "bus/NexCustomDevice.h"
#include "recording/FileIo.h"
#include "recording/FormatProfile.h"
#include "recording/IniFile.h"
#include "recording/TrackFile.h"
#include "recording/TrackList.h"
#include "serial/NexCommSimulation.h"
#include "serial/NexComport.h"
#include "serial/SerialPortMap.h"
#include "serial/ThreadAccess.h"
#include "views/DesktopHelpViewer.h"
#include "views/NexDigitView.h"
#include "views/ViewForm.h"
#include "views/TrackFileDialog.h"
#include "views/vfBarGraph.h"
#include "views/vfDiagnostic.h"
#include "views/vfInstrumentView.h"
#include "views/vfSetValueView.h"
#include "views/vfDigitView.h"
#include "views/vfGraph.h"
#include "views/vfListView.h"
#include "views/vfScrollingImage.h"
#include "views/vfVindrelView.h"

namespace fs = std::filesystem;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// A device command lights up once its family's dialog is registered.
bool HasDialog(const TNexCustomDevice* device, TDeviceDialogKind kind) {
  return device && TDeviceDialogs::Has(device->DevFamily, kind);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// How long the hints of the bars stay.
constexpr int HintDuration = 5000;

void MakeFolder(const fs::path& p) {
  std::error_code ec;
  fs::create_directories(p, ec);
}

bool HoldsConfigurations(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && Lower(it->path().extension().string()) == ".cfg") return true;
  return false;
}

class TMainViewHost : public TViewHost {
public:
  explicit TMainViewHost(TMainForm& form) : form_(form) {}
  bool CheckAccess(std::uint8_t right) override { return form_.CheckAccess(right); }
  void ShowHelpTopic(const std::string& topic) override { form_.ShowHelpTopic(topic); }
  std::vector<TTrackList*> TrackLists() const override { return form_.TrackLists(); }
  const TAlarmColors& AlarmColors() const override { return form_.AlarmColors(); }
  const TIniFile* LanguageFile() const override { return form_.Lng(); }
  std::string RecordingsFolder() const override { return form_.RecordingsPath().string(); }
  void WriteLog(const std::string& line) override { form_.WriteProgramLog(line); }
  std::vector<TNexComSocket*> Lines() const override { return form_.ComSockets(); }
  std::string DataFolder() const override { return form_.DataPath().string(); }
  std::string ImagesFolder() const override { return form_.ImagesPath().string(); }
  TIniFile* SettingsFile() const override { return form_.SettingsIni(); }
  std::string ConfinedFileName(const std::string& stored) const override {
    if (stored.empty() || IsInsideFolder(StoredPath(stored), form_.DataPath())) return stored;
    return (form_.RecordingsPath() / StoredPath(stored).filename()).string();
  }

private:
  TMainForm& form_;
};

}  // namespace

// What the configuration file sees of a view window; a child of the window,
// so it goes with it.
class TViewConfig : public QObject, public TConfigView {
  Q_OBJECT
public:
  explicit TViewConfig(TViewForm* view) : QObject(view), view_(view) {}
  std::string ViewName() const override { return S(view_->ComponentName()); }
  // The view keeps the file object as its configuration file: it is the
  // configuration's own object, lent to it for reading.
  void ReadFromIni(const TIniFile& ini, const std::string& section) override {
    view_->ReadFromIni(const_cast<TIniFile&>(ini), section);
  }
  void WriteToIni(TIniFile& ini, const std::string& section) override { view_->WriteToIni(ini, section); }
  bool SetupChanged() const override { return view_->SetupChanged(); }
  void SetSetupChanged(bool changed) override { view_->SetSetupChanged(changed); }

private:
  TViewForm* view_;
};

// ============================================================== creation

TMainForm::TMainForm(TFolders folders, std::vector<std::string> args, QWidget* parent)
    : QMainWindow(parent), folders_(std::move(folders)), viewHost_(std::make_unique<TMainViewHost>(*this)),
      settings_(access_) {
  setObjectName("MainForm");
  setContextMenuPolicy(Qt::NoContextMenu);  // the bars are switched by guarded commands only

  // Day, month and year in two digits each wherever dates are shown.
  TFormatProfile profile = TFormatProfile::Current();
  profile.ShortDateFormat = NormalizeShortDateFormat(profile.ShortDateFormat);
  TFormatProfile::SetCurrent(profile);

  dataPath_ = folders_.DataPath();
  MakeFolder(dataPath_);
  facts_ = GatherSystemFacts();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    facts_.Screen = TScreenFacts{screen->geometry().width(), screen->geometry().height(), screen->depth(), 1};
  const std::vector<std::string> report = SystemReport(facts_);
  log_.SetFile(dataPath_ / TProgramLog::FileName);
  log_.Start(report);
  TNexComSocket::SetSystemReport([report] {
    std::string text;
    for (const std::string& line : report) text += line + "\n";
    return text;
  });

  configPath_ = dataPath_ / "Configurations";
  recordingsPath_ = dataPath_ / "Recordings";
  imagesPath_ = dataPath_ / "Images";
  // Read now, applied below at its place: the template must go to the
  // settings file that "/I:" names.
  cmd_ = ParseCommandLine(args, configPath_);
  TProgramRestart::Install({(folders_.AppPath() / folders_.ExeBase()).string(), args, folders_.AppPath().string()},
                           [this] { ShutDownForRestart(); });
  iniFileName_ = cmd_.IniFile ? fs::path(*cmd_.IniFile) : dataPath_ / (folders_.ExeBase() + ".ini");
  const std::string templateName = Lower(folders_.ExeBase()) + ".ini";
  templateIni_ = folders_.FindResource(templateName).value_or(folders_.AppPath() / templateName);

  WriteProgramLog("CheckIniFile");
  CopySettingsTemplate(templateIni_, iniFileName_);

  MakeFolder(configPath_);
  MakeFolder(recordingsPath_);
  const std::string cfgName =
      Upper(folders_.ExeBase()).find("ZENTAVOVINDREL") != std::string::npos ? "zentavo.cfg"
                                                                            : Lower(folders_.ExeBase()) + ".cfg";
  MakeFolder(imagesPath_);
  WriteProgramLog("after ForceDirectories(ImagePath)");
  for (const fs::path& folder : {dataPath_, configPath_, recordingsPath_})
    if (const int n = RemoveStaleTemps(folder.string()); n > 0)
      WriteProgramLog("Removed " + std::to_string(n) + " files of saves cut off in " + folder.string());
  config_ = std::make_unique<TConfigFile>(*this, dataPath_, (configPath_ / cfgName).string());
  InstallConfinedTrackFileRecorder(
      recordingsPath_.string(),
      [this](const std::string& fileName, const std::string& reason) { RecordingFailed(fileName, reason); },
      [this](const std::string& text) { WriteProgramLog(text); });

  const TProgramTitles titles;
  title_ = titles.Title;
  subtitle_ = titles.Subtitle;
  company_ = titles.Company;
  setWindowTitle(Q(title_ + " " + Version));

  helpFile_ = HelpFolder() / DefaultHelpFile;
  TDeviceDialogs::SetHelpFolder(HelpFolder().string());
  TDeviceDialogs::SetMissingDialogReport([this](const std::string& text) {
    WriteProgramLog(text);
    statusBar()->showMessage(Q(text), StatusMessageMs);
  });

  CreateProgramWindows();
  CreateActions();
  CreateMenus();
  CreateBars();
  // Polling also ends without the command (a line that is lost ends its
  // poll thread): "Poll Data" loses its mark then too.
  auto* pollWatch = new QTimer(this);
  connect(pollWatch, &QTimer::timeout, this, [this] {
    const TNexComSocket* line = FirstLine();
    if (pollChecked_ && !(line && line->PollDynamicData())) SetPollChecked(false);
  });
  pollWatch->start(PollWatchMs);

  WriteProgramLog("vor Startparameter auswerten");
  if (cmd_.CfgFile) config_->SetFileName(*cmd_.CfgFile);
  Action("mDiagnostic")->setVisible(cmd_.Diagnostic);
  if (cmd_.LanguageFile) {
    const auto file = folders_.FindResource("Help/" + *cmd_.LanguageFile);
    UseLanguage(file ? file->string() : (HelpFolder() / *cmd_.LanguageFile).string());
  }

  WriteProgramLog("vor Comport-Suche");
  {
    std::error_code ec;
    if (fs::exists(iniFileName_, ec))
      for (const std::string& problem : LoadSerialPorts(TIniFile(iniFileName_.string())))
        WriteProgramLog(problem);
  }
  TSerialPortMap::AddFoundDevices(TSerialPortMap::FindDevices());
  portsFound_ = ScanComPorts([this](const std::string& line) { WriteProgramLog(line); });
  WriteProgramLog("nach Comport-Suche");
  WriteProgramLog("Ende von FormCreate");
}

TMainForm::~TMainForm() {
  TProgramRestart::Uninstall();
  TDeviceDialogs::SetMissingDialogReport(nullptr);
  // Its last messages go out while the lists still run (bounded).
  publishing_.reset();
  try {
    ClearConfig();
  } catch (const std::exception& e) {
    WriteProgramLog(std::string("ClearConfig: ") + e.what());
  }
}

void TMainForm::CreateProgramWindows() {
  area_ = new QMdiArea(this);
  area_->setObjectName("ClientArea");
  area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(area_);
  statusBar()->setObjectName("StatusBar");

  progress_ = new TProgressBox(this);
  alarms_ = new TAlarmMsgBox(dataPath_, this);
  errors_ = new TErrorMsgBox(dataPath_, this);
  status_ = new TStatusMsgBox(dataPath_, this);
  for (THistoryBox* box : std::initializer_list<THistoryBox*>{alarms_, errors_, status_})
    box->SetWriteFailedHandler([this](const std::string& problem) {
      WriteProgramLog("Report file not written: " + problem);
    });
  fileHist_ = new TFileHistDlg(this);
  historyDelete_ = new THistoryDeleteDlg(this);
  password_ = new TPasswordDlg(this);
  access_.SetPrompt(password_->Prompt(&lngPtr_));
}

QAction* TMainForm::Command(const char* name, std::function<void()> run) {
  const TMainCommand* c = FindMainCommand(name);
  auto* a = new QAction(c ? c->Caption : name, this);
  a->setObjectName(name);
  if (c && *c->Hint) {
    a->setToolTip(c->Hint);
    a->setStatusTip(c->Hint);
  }
  if (run) connect(a, &QAction::triggered, this, [this, run] { Guarded(run); });
  actions_[name] = a;
  return a;
}

void TMainForm::CreateActions() {
  Command("acOpenCfg", [this] { LoadConfig(); });
  Command("acSaveCfg", [this] { SaveConfigAs(); });
  Command("acClearCfg", [this] { CreateNewConfig(); });
  Command("acDeleteCfgFiles", [this] { DeleteConfigFiles(); });
  Command("acLoadRecordedTracks", [this] { LoadRecordedTracks(); });
  Command("acSaveTracksContents", [this] { SaveTracksContents(); });
  Command("acPrinterSetup", [this] { PrinterSetup(); });
  Command("acExit", [this] { close(); });
  Command("mSensorSetup", [this] { SensorSetup(0); })->setEnabled(false);
  Command("mViewSetup", nullptr);
  Command("acSystemSetup", [this] { SystemSetup(); });
  Command("acPublishing", [this] { ShowPublishing(); })->setText("Publishing ...");
  QAction* poll = Command("acPollData", [this] { TogglePollData(); });
  poll->setCheckable(true);
  Command("acDigital", [this] { NewView(TViewKind::Digital); });
  Command("acGraph", [this] { NewView(TViewKind::Graph); });
  Command("acListView", [this] { NewView(TViewKind::RecordList); });
  Command("acBarGraph", [this] { NewView(TViewKind::BarGraph); });
  Command("acVindrelList", [this] { NewView(TViewKind::BusList); });
  Command("acTemperatureProfileView", [this] { NewView(TViewKind::ThermoProfile); });
  Command("acInstrumentView", [this] { NewView(TViewKind::Instrument); });
  Command("acSetValueView", [this] { NewView(TViewKind::SetValue); });
  Command("acVideoView", nullptr)->setEnabled(false);
  Command("acFixViews", [this] { FixViews(); })->setCheckable(true);
  QAction* toolbar = Command("acShowToolbar", [this] { ShowToolbar(); });
  toolbar->setCheckable(true);
  toolbar->setChecked(true);
  Command("acErrorHistory", [this] { errors_->RequestPopup(); });
  Command("acShowAlarmHistory", [this] { alarms_->RequestPopup(); });
  Command("acShowDeviceStatusHistory", [this] { status_->RequestPopup(); });
  Command("mSetOutputCurrent", [this] { Maintenance(); })->setEnabled(false);
  Command("acTile", [this] {
    if (Allowed("acTile")) area_->tileSubWindows();
  });
  Command("acCascade", [this] {
    if (Allowed("acCascade")) area_->cascadeSubWindows();
  });
  Command("acArrangeIcons", [this] {
    if (!Allowed("acArrangeIcons")) return;
    // Minimized windows in a row along the bottom of the area.
    int x = 0;
    for (QMdiSubWindow* w : area_->subWindowList())
      if (w->isMinimized()) {
        w->move(x, area_->viewport()->height() - w->height());
        x += w->width();
      }
  });
  Command("acContents", [this] { ShowHelpContents(); });
  Command("acAbout", [this] { ShowAbout(); });
  Command("mDiagnostic", [this] { ShowDiagnostic(); });
}

void TMainForm::CreateMenus() {
  QMenuBar* bar = menuBar();
  auto menu = [bar](const char* name, const char* caption) {
    QMenu* m = bar->addMenu(caption);
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    return m;
  };

  QMenu* file = menu("mFile", "&File");
  file->addAction(Action("acOpenCfg"));
  file->addAction(Action("acSaveCfg"));
  file->addSeparator();
  file->addAction(Action("acClearCfg"));
  file->addAction(Action("acDeleteCfgFiles"));
  file->addSeparator();
  file->addAction(Action("acLoadRecordedTracks"));
  file->addAction(Action("acSaveTracksContents"));
  connect(file, &QMenu::aboutToShow, this, [this] { RebuildSaveTracksMenu(); });
  file->addSeparator();
  file->addAction(Action("acPrinterSetup"));
  file->addSeparator();
  file->addAction(Action("acExit"));

  QMenu* setup = menu("mSetup", "&Setup");
  sensorSetupMenu_ = new QMenu(this);
  sensorSetupMenu_->setObjectName("mSensorSetupMenu");
  setup->addAction(Action("mSensorSetup"));
  viewSetupMenu_ = new QMenu(this);
  viewSetupMenu_->setObjectName("mViewSetupMenu");
  Action("mViewSetup")->setMenu(viewSetupMenu_);
  setup->addAction(Action("mViewSetup"));
  setup->addAction(Action("acSystemSetup"));
  setup->addAction(Action("acPublishing"));
  setup->addSeparator();
  setup->addAction(Action("acPollData"));
  languageSeparator_ = setup->addSeparator();
  languageSeparator_->setObjectName("Nlang");
  languageSeparator_->setVisible(false);
  languageMenu_ = new QMenu(this);
  languageMenu_->setObjectName("mLanguageMenu");
  QAction* language = Command("mLanguage", nullptr);
  language->setText("Language");
  language->setMenu(languageMenu_);
  language->setVisible(false);
  setup->addAction(language);
  connect(setup, &QMenu::aboutToShow, this, [this] { BuildViewSetupMenu(); });

  QMenu* display = menu("mDisplay", "&Display");
  for (const char* kind : {"acDigital", "acBarGraph", "acGraph", "acListView", "acVindrelList", "acInstrumentView",
                           "acSetValueView"})
    display->addAction(Action(kind));
  QAction* profile = display->addAction("Temperature Profile");
  profile->setObjectName("mTemperatureProfile");
  profile->setEnabled(Action("acTemperatureProfileView")->isEnabled());
  connect(Action("acTemperatureProfileView"), &QAction::changed, profile,
          [profile, a = Action("acTemperatureProfileView")] { profile->setEnabled(a->isEnabled()); });
  connect(profile, &QAction::triggered, Action("acTemperatureProfileView"), &QAction::trigger);
  display->addAction(Action("acVideoView"));
  display->addSeparator();
  display->addAction(Action("acFixViews"));
  display->addAction(Action("acShowToolbar"));

  QMenu* maint = menu("mLoopMaint", "&Loop Maint.");
  maint->addAction(Action("acErrorHistory"));
  maint->addAction(Action("acShowAlarmHistory"));
  maint->addAction(Action("acShowDeviceStatusHistory"));
  maint->addSeparator();
  maintenanceMenu_ = new QMenu(this);
  maintenanceMenu_->setObjectName("mSetOutputCurrentMenu");
  maint->addAction(Action("mSetOutputCurrent"));
  connect(maint, &QMenu::aboutToShow, this, [this] { BuildMaintenanceMenu(); });

  windowsMenu_ = menu("mWindows", "&Windows");
  windowsMenu_->addAction(Action("acTile"));
  windowsMenu_->addAction(Action("acCascade"));
  windowsMenu_->addAction(Action("acArrangeIcons"));
  windowsSeparator_ = windowsMenu_->addSeparator();
  windowsSeparator_->setObjectName("mWindowsSeparator");
  connect(windowsMenu_, &QMenu::aboutToShow, this, [this] { BuildWindowsMenu(); });
  BuildWindowsMenu();

  QMenu* help = menu("mHelp", "&Help");
  help->addAction(Action("acContents"));
  help->addSeparator();
  help->addAction(Action("acAbout"));
  help->addAction(Action("mDiagnostic"));
}

void TMainForm::CreateBars() {
  tbrMenu_ = addToolBar("Commands");
  tbrMenu_->setObjectName("tbrMenu");
  tbrMenu_->setFloatable(false);
  tbrMenu_->addAction(Action("acOpenCfg"));
  tbrMenu_->addAction(Action("acSaveCfg"));
  tbrMenu_->addSeparator();
  tbrMenu_->addAction(Action("acLoadRecordedTracks"));
  tbrMenu_->addAction(Action("acSaveTracksContents"));
  tbrMenu_->addSeparator();
  tbrMenu_->addAction(Action("acPollData"));
  if (QWidget* b = tbrMenu_->widgetForAction(Action("acPollData"))) b->setObjectName("tbPollData");
  tbrMenu_->addSeparator();
  for (const char* kind : {"acDigital", "acBarGraph", "acGraph", "acListView", "acVindrelList", "acInstrumentView",
                           "acSetValueView", "acTemperatureProfileView", "acVideoView"})
    tbrMenu_->addAction(Action(kind));
  tbrMenu_->addSeparator();
  tbrMenu_->addAction(Action("acContents"));
  connect(tbrMenu_, &QToolBar::visibilityChanged, this,
          [this] { Action("acShowToolbar")->setChecked(ToolBarVisible()); });

  for (QAction* a : tbrMenu_->actions())
    if (QWidget* b = tbrMenu_->widgetForAction(a)) b->setToolTipDuration(HintDuration);

  tbrStatistics_ = addToolBar("Record Buttons");
  tbrStatistics_->setObjectName("tbrStatistics");
  tbrStatistics_->setFloatable(false);
  tbrStatistics_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  tbrStatistics_->hide();
}

QAction* TMainForm::Action(const QString& name) const {
  auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : it->second;
}

bool TMainForm::Allowed(const char* command) {
  const TMainCommand* c = FindMainCommand(command);
  return !c || !c->Right || CheckAccess(c->Right);
}

void TMainForm::Guarded(const std::function<void()>& run) {
  try {
    run();
  } catch (const std::exception& e) {
    ShowException(e.what());
  }
}

bool TMainForm::CheckAccess(std::uint8_t right) { return access_.CheckAccess(right); }

void TMainForm::ShowHelpTopic(const std::string& topic) {
  const TDesktopHelpViewer viewer(helpFile_);
  if (!viewer.ShowTopicOrTell(topic, Lng())) WriteProgramLog("Help page not shown: " + viewer.Page(topic).string());
}

// ============================================================== start

void TMainForm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  Action("acShowToolbar")->setChecked(ToolBarVisible());
  if (!activationPosted_) {
    activationPosted_ = true;
    QMetaObject::invokeMethod(this, [this] { Guarded([this] { FirstActivate(); }); }, Qt::QueuedConnection);
  }
}

void TMainForm::FirstActivate() {
  WriteProgramLog("FormActivate");
  if (lng_) ApplyLanguage();
  for (QDialog* box : std::initializer_list<QDialog*>{alarms_, errors_, status_}) box->setWindowIcon(windowIcon());
  WriteProgramLog("nach Icon.Assign");
  fileHist_->SetInitialDir(Q(configPath_.string()));
  normalBounds_ = Bounds();
  showMaximized();

  {
    std::error_code ec;
    std::unique_ptr<TIniFile> templ;
    if (fs::is_regular_file(templateIni_, ec)) templ = std::make_unique<TIniFile>(templateIni_.string());
    const TProgramTitles titles = ReadProgramTitles(templ.get());
    title_ = titles.Title;
    subtitle_ = titles.Subtitle;
    company_ = titles.Company;
  }
  setWindowTitle(Q(title_ + " " + Version));

  settingsIni_ = OpenSettingsFile(iniFileName_.string());
  // A settings file that is missing or of another kind gives no menu itself.
  if (settings_.LoadFromIniFile(*settingsIni_, *this) == TSettingsFormat::Unknown) BuildLanguageMenu();
  WriteProgramLog("nach LoadFromIniFile");
  if (!publishing_)
    publishing_ = std::make_unique<TMqttPublishing>(
        statusBar(), dataPath_, ReadMqttSettings(*settingsIni_, folders_.ExeBase()), [this] { return TrackLists(); },
        [this](const std::string& line) { WriteProgramLog(line); });

  bool loaded = false;
  std::error_code ec;
  if (settings_.OldFormat) {
    try {
      WriteProgramLog("Old settings converted to " +
                      config_->ConvertOldFormat(*settingsIni_, settings_, configPath_));
    } catch (const std::exception& e) {
      ShowException(e.what());
    }
    loaded = config_->ConfigValid();
  } else if (cmd_.CfgFile && fs::exists(*cmd_.CfgFile, ec)) {
    WriteProgramLog("vor LoadFromCfgFile");
    loaded = LoadCfgFile() != TLoadResult::Invalid;
    WriteProgramLog("nach LoadFromCfgFile");
  } else {
    WriteProgramLog("vor TStarterDlg.Create(self)");
    bool openExisting = false;
    if (HoldsConfigurations(configPath_)) {
      WriteProgramLog("vor TStarterDlg.ShowModal");
      TStarterDlg starter(Q(title_), this);
      openExisting = starter.Execute(Lng()) == idYes;
    }
    WriteProgramLog("vor if OpenExistCfg");
    if (openExisting) {
      const std::vector<std::string> recent = settings_.RecentFiles;
      if (recent.empty()) {
        loaded = LoadCfgFile() != TLoadResult::Invalid;
      } else if (recent.size() == 1) {
        SetCfgFile(recent.front());
        loaded = LoadCfgFile() != TLoadResult::Invalid;
      } else {
        fileHist_->SetFileName(CfgFile());
        if (fileHist_->Execute(recent)) {
          SetCfgFile(fileHist_->FileName());
          loaded = LoadCfgFile() != TLoadResult::Invalid;
        }
      }
    }
  }
  config_->SetConfigChanged(false);

  if (!loaded) {
    WriteProgramLog("vor TStartWizard.Create(self)");
    RunStartWizard();
    WriteProgramLog("nach TStartWizard");
  } else if (FirstLine()) {
    StartConfigScan();
  }
}

TMainForm::TLoadResult TMainForm::LoadCfgFile() {
  TLoadResult result;
  try {
    result = config_->LoadFromCfgFile() ? TLoadResult::Loaded : TLoadResult::Invalid;
  } catch (const std::exception& e) {
    ShowException(e.what());
    result = config_->ConfigValid() ? TLoadResult::Failed : TLoadResult::Invalid;
  }
  // Without a line no scan follows that would start them.
  if (!FirstLine()) StartRestoredRecordings();
  SyncStatButtons();
  return result;
}

// ============================================================== configuration

void TMainForm::CreateLoop(int sensorCount) {
  TNexComSocket& line = NewComSocket();
  line.SetComNumber(1);
  line.SetDeviceCount(sensorCount);
  for (int i = 0; i < sensorCount; ++i) line.Devices(i)->SetDevAddrNo(sensorCount == 1 ? 0 : i + 1);
  line.LoadLanguage(Lng(), "ComSocket");
  line.Caption = line.DisplayName();
  TTrackList& list = NewTrackList();
  line.SetTrackList(&list);
  line.CustomizeTrackList();
  SetDefaultAlarmLimits(list, ShortDateHasSlash());
}

TNexComSocket& TMainForm::NewComSocket() {
  lines_.push_back(std::make_unique<TNexComSocket>(nullptr));
  TNexComSocket& line = *lines_.back();
  line.AppDataPath = dataPath_.string();
  auto taken = [this, &line](const std::string& name) {
    for (const auto& l : lines_)
      if (l.get() != &line && SameName(l->ComponentName(), name)) return true;
    return false;
  };
  int n = static_cast<int>(lines_.size());
  while (taken("ComSocket" + std::to_string(n))) ++n;
  line.SetComponentName("ComSocket" + std::to_string(n));
  // Setup files are written, so they go to the data folder, not beside the program.
  line.DevSetupPath = (dataPath_ / (line.Caption + " Devices")).string() + "/";
  line.NoRetries = cmd_.NoRetries;
  // Devices take the progress handlers when they are made: handlers first.
  line.OnScanStatus = [this](TNexComSocket* s, TScanStatus st, int d, int p) { ScanStatus(s, st, d, p); };
  line.OnTransferError = [this](TNexComSocket* s, TNexCustomDevice* d, TWaitResult w, TTransferState t,
                                const std::string& m) { TransferError(s, d, w, t, m); };
  line.OnDeviceStatus = [this](TNexCustomDevice* d, TDevStatusType t, const std::string& m) {
    DeviceStatus(d, t, m);
  };
  line.OnProgressInit = [this](void* s, const std::string& name, int number) { ProgressInit(s, name, number); };
  line.OnProgress = [this](void* s, int count) { Progress(s, count); };
  if (FindProtocolEntry(settings_.ProtocolName, nullptr)) line.SetProtocolName(settings_.ProtocolName);
  if (cmd_.LogLevel) line.SetLogLevel(*cmd_.LogLevel);
  return line;
}

TTrackList& TMainForm::NewTrackList() {
  lists_.push_back(std::make_unique<TTrackList>(nullptr));
  TTrackList& list = *lists_.back();
  auto taken = [this, &list](const std::string& name) {
    for (const auto& l : lists_)
      if (l.get() != &list && SameName(l->ComponentName(), name)) return true;
    return false;
  };
  int n = static_cast<int>(lists_.size());
  while (taken("TrackList" + std::to_string(n))) ++n;
  list.SetComponentName("TrackList" + std::to_string(n));
  list.OnAlarmStatusChanged = [this](TTracks& set, int track, TAlarmStatus status) {
    const TTrackList* owner = set.TrackList();
    alarms_->AddMessage(
        AlarmText(owner ? owner->GetCaption() : "", set.Caption(), set.TrackName(track), AlarmStatusText(status)));
  };
  return list;
}

std::vector<TTrackList*> TMainForm::TrackLists() const {
  std::vector<TTrackList*> v;
  for (const auto& l : lists_) v.push_back(l.get());
  return v;
}

std::vector<TNexComSocket*> TMainForm::ComSockets() const {
  std::vector<TNexComSocket*> v;
  for (const auto& l : lines_) v.push_back(l.get());
  return v;
}

void TMainForm::ClearConfig() {
  if (sensorSetupMenu_) sensorSetupMenu_->clear();
  for (const auto& line : lines_) {
    line->SetPollDynamicData(false);
    line->SetTrackList(nullptr);
    line->OnTransferError = nullptr;
    line->OnProgressInit = nullptr;
    line->OnProgress = nullptr;
    line->OnScanStatus = nullptr;
    try {
      line->SetOpen(false);
    } catch (const std::exception& e) {
      WriteProgramLog(line->ComponentName() + ": " + e.what());
    }
  }
  GiveViewsTheirFrames();
  QList<TViewForm*> views = ViewForms();
  for (auto it = views.rbegin(); it != views.rend(); ++it) delete *it;
  RemoveStatButtons();
  lines_.clear();
  lists_.clear();
  // A scan that was stopped reports no end.
  if (progress_) {
    SetScanning(false);
    progress_->End();
  }
  if (Action("acPollData")) SetPollChecked(false);
}

void TMainForm::SetCfgFile(const std::string& fileName) {
  config_->SetFileName(fileName);
  settings_.AddRecentFile(fileName);
  SaveSettings();
}

void TMainForm::SaveSettings() {
  if (!settingsIni_) settingsIni_ = OpenSettingsFile(iniFileName_.string());
  try {
    settings_.SaveToIniFile(*settingsIni_, *this);
    // After: a file of another kind loses all its sections there.
    if (publishing_) {
      WriteMqttSettings(*settingsIni_, publishing_->Settings());
      settingsIni_->UpdateFile();
    }
  } catch (const std::exception& e) {
    WriteProgramLog(std::string("Settings not written: ") + e.what());
    ShowException(e.what());
  }
}

// ---- the main window as the configuration sees it

TWindowBounds TMainForm::Bounds() const {
  if (isMaximized() || isMinimized()) {
    const QRect n = normalGeometry();
    return n.isValid() && !n.isEmpty() ? TWindowBounds{n.x(), n.y(), n.width(), n.height()} : normalBounds_;
  }
  const QRect g = geometry();
  return {g.x(), g.y(), g.width(), g.height()};
}

void TMainForm::SetBounds(const TWindowBounds& b) {
  normalBounds_ = b;
  // A maximized window keeps its state; the bounds are its normal ones.
  if (!isMaximized() && b.Width > 0 && b.Height > 0) setGeometry(b.Left, b.Top, b.Width, b.Height);
}

uint32_t TMainForm::AlarmColor(int status) const {
  return status >= 0 && status < 5 ? alarmColors_.Colors[static_cast<size_t>(status)] : 0;
}

void TMainForm::SetAlarmColor(int status, uint32_t color) {
  if (status >= 0 && status < 5) alarmColors_.Colors[static_cast<size_t>(status)] = color;
}

void TMainForm::SetBusy(bool busy) {
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void TMainForm::WriteProgramLog(const std::string& line) { log_.Write(line); }

void TMainForm::ShowPublishing() {
  if (!publishing_ || !CheckAccess(arAdministrator)) return;
  TPublishingDlg dialog(publishing_->Settings(), publishing_->PasswordStored(), publishing_->StateText(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  publishing_->Apply(dialog.Settings(), dialog.NewPassword());
  SaveSettings();
}

bool TMainForm::ErrorPopup() const { return errors_->AutoPopup(); }
void TMainForm::SetErrorPopup(bool on) { errors_->SetAutoPopup(on); }
bool TMainForm::AlarmPopup() const { return alarms_->AutoPopup(); }
void TMainForm::SetAlarmPopup(bool on) { alarms_->SetAutoPopup(on); }
bool TMainForm::ToolBarVisible() const { return !tbrMenu_->isHidden(); }

void TMainForm::RunShowToolbar() {
  tbrMenu_->setVisible(tbrMenu_->isHidden());
  Action("acShowToolbar")->setChecked(ToolBarVisible());
}

void TMainForm::SetToolBarPosition(int left, int top) {
  toolBarLeft_ = left;
  toolBarTop_ = top;
}

// ---- record buttons

std::vector<TStatButtonInfo> TMainForm::StatButtons() const {
  std::vector<TStatButtonInfo> v;
  for (const QToolButton* b : statButtons_)
    v.push_back({S(b->objectName()), S(b->text()), S(b->toolTip()), b->property("ListIdx").toInt()});
  return v;
}

void TMainForm::RemoveStatButtons() {
  for (QToolButton* b : statButtons_) delete b;
  statButtons_.clear();
  if (tbrStatistics_) {
    tbrStatistics_->clear();
    tbrStatistics_->hide();
  }
}

void TMainForm::CreateStatButton(const std::string& text, const std::string& hint, int listIdx) {
  if (listIdx < 0 || listIdx >= static_cast<int>(lists_.size())) return;
  auto* b = new QToolButton(tbrStatistics_);
  b->setObjectName(Q("BtnStatRec" + std::to_string(statButtons_.size())));
  b->setText(Q(text));
  b->setToolTip(Q(hint));
  b->setCheckable(true);
  b->setToolTipDuration(HintDuration);
  b->setProperty("ListIdx", listIdx);
  tbrStatistics_->addWidget(b);
  statButtons_.push_back(b);
  connect(b, &QToolButton::clicked, this, [this, b] { Guarded([this, b] { ToggleRecording(b); }); });
  tbrStatistics_->show();
}

void TMainForm::ToggleRecording(QToolButton* button) {
  const int idx = button->property("ListIdx").toInt();
  if (idx < 0 || idx >= static_cast<int>(lists_.size())) return;
  TTrackList& list = *lists_[static_cast<size_t>(idx)];
  if (button->isChecked() && !list.Save()) {
    list.FileName = RecordingFileName(recordingsPath_.string() + "/", S(button->text()), DateTimeNow());
    recordingFailure_.clear();
    list.SetSave(true);
    ReportRefusedStart(list);
  } else if (!button->isChecked()) {
    list.SetSave(false);
  }
  SyncStatButtons();
}

void TMainForm::StartRestoredRecordings() {
  for (const auto& list : lists_) {
    if (!list->SavePending()) continue;
    recordingFailure_.clear();
    list->StartPendingSave();
    ReportRefusedStart(*list);
  }
  SyncStatButtons();
}

void TMainForm::SyncStatButtons() {
  for (QToolButton* b : statButtons_) {
    const int idx = b->property("ListIdx").toInt();
    b->setChecked(idx >= 0 && idx < static_cast<int>(lists_.size()) && lists_[static_cast<size_t>(idx)]->Save());
  }
}

void TMainForm::RecordingFailed(const std::string& fileName, const std::string& reason) {
  recordingFailure_ = reason;
  errors_->AddMessage(RecordingErrorText(fileName, reason));
  // The history keeps the folder; here the reason must fit.
  statusBar()->showMessage(Q("Recording " + fs::path(fileName).filename().string() + ": " + reason));
}

void TMainForm::ReportRefusedStart(const TTrackList& list) {
  if (list.Save()) return;
  ShowMessage(Lng(), "RecordingRefused", "Recording cannot start: #", mbOK, "Error",
              recordingFailure_.empty() ? list.FileName : recordingFailure_);
}

// ---- view windows

QList<TViewForm*> TMainForm::ViewForms() const { return TViewForm::Views(area_); }

int TMainForm::ToolBarAreaHeight() const { return area_->viewport()->mapTo(this, QPoint(0, 0)).y(); }

std::vector<TConfigView*> TMainForm::Views() const {
  std::vector<TConfigView*> v;
  for (TViewForm* view : ViewForms())
    if (auto* c = view->findChild<TViewConfig*>(QString(), Qt::FindDirectChildrenOnly)) v.push_back(c);
  return v;
}

TViewForm* TMainForm::AddView(TViewForm* view) {
  if (!view) return nullptr;
  new TViewConfig(view);
  view->SetSettingsFile(settingsIni_.get());
  WatchFirstValue(view);
  return view;
}

TConfigView* TMainForm::CreateView(TViewKind kind, const std::string& name) {
  TViewForm* view = nullptr;
  switch (kind) {
    case TViewKind::Digital: view = new TvfDigitView(Q(name), viewHost_.get()); break;
    case TViewKind::Graph: view = new TvfGraph(Q(name), viewHost_.get()); break;
    case TViewKind::RecordList: view = new TvfListView(Q(name), viewHost_.get()); break;
    case TViewKind::BarGraph: view = new TvfBarGraph(Q(name), viewHost_.get()); break;
    case TViewKind::BusList: view = new TvfVindrelView(Q(name), viewHost_.get()); break;
    case TViewKind::ThermoProfile: view = new TvfScrollingImage(Q(name), viewHost_.get()); break;
    case TViewKind::Instrument: view = new TvfInstrumentView(Q(name), viewHost_.get()); break;
    case TViewKind::SetValue: view = new TvfSetValueView(Q(name), viewHost_.get()); break;
    default: return nullptr;  // the other kinds do not exist yet
  }
  area_->addSubWindow(view);
  view->SetYCtrlOffset(ToolBarAreaHeight());
  AddView(view);
  view->show();
  return view->findChild<TViewConfig*>(QString(), Qt::FindDirectChildrenOnly);
}

TViewForm* TMainForm::NewView(TViewKind kind) { return CheckAccess(arViews) ? CreateNewView(kind) : nullptr; }

TViewForm* TMainForm::CreateNewView(TViewKind kind) {
  GiveViewsTheirFrames();
  TViewForm* view = nullptr;
  if (kind == TViewKind::Digital) view = TvfDigitView::CreateNew(area_, viewHost_.get(), ToolBarAreaHeight());
  if (kind == TViewKind::BarGraph) view = TvfBarGraph::CreateNew(area_, viewHost_.get(), ToolBarAreaHeight());
  if (kind == TViewKind::BusList) view = TvfVindrelView::CreateNew(area_, viewHost_.get(), ToolBarAreaHeight());
  if (kind == TViewKind::Instrument)
    view = TvfInstrumentView::CreateNew(area_, viewHost_.get(), ToolBarAreaHeight());
  if (kind == TViewKind::SetValue) view = TvfSetValueView::CreateNew(area_, viewHost_.get(), ToolBarAreaHeight());
  if (kind == TViewKind::Graph) {
    const double now = DateTimeNow();
    view = TvfGraph::CreateNew(area_, viewHost_.get(), ToolBarAreaHeight(), lists_.empty() ? nullptr : lists_[0].get(),
                               now, now + 1.0 / 1440);
  }
  if (kind == TViewKind::RecordList) view = TvfListView::CreateNew(area_, viewHost_.get(), ToolBarAreaHeight());
  if (kind == TViewKind::ThermoProfile)
    view = TvfScrollingImage::CreateNew(area_, viewHost_.get(), ToolBarAreaHeight());
  if (!view) return nullptr;
  view->SetSetupChanged(true);
  return AddView(view);
}

// Without access check, and without a place in configurations.
TViewForm* TMainForm::ShowDiagnostic() {
  TViewForm* view = TvfDiagnostic::CreateNew(area_, viewHost_.get(), ToolBarAreaHeight());
  view->SetSettingsFile(settingsIni_.get());
  return view;
}

void TMainForm::GiveViewsTheirFrames() {
  for (TViewForm* v : ViewForms()) v->SetWindowFrame(true);
  fixed_ = false;
  if (QAction* a = Action("acFixViews")) a->setChecked(false);
}

void TMainForm::FixViews() {
  if (CheckAccess(arViews)) {
    if (fixed_) {
      GiveViewsTheirFrames();
    } else {
      for (TViewForm* v : ViewForms()) v->SetWindowFrame(false);
      fixed_ = true;
    }
  }
  Action("acFixViews")->setChecked(fixed_);
}

void TMainForm::ShowToolbar() {
  if (CheckAccess(arViews)) RunShowToolbar();
  Action("acShowToolbar")->setChecked(ToolBarVisible());
}

// ---- recordings

bool TMainForm::RunTrackFileDialog(QFileDialog& dialog) {
  return trackFileRunner_ ? trackFileRunner_(dialog) : dialog.exec() == QDialog::Accepted;
}

void TMainForm::LoadRecordedTracks() {
  if (!CheckAccess(arViews)) return;
  TOpenTrackFileDialog dlg(this, LngText(Lng(), "Dialogs", "OpenRecTitle", "Open Recorded Tracks"),
                           Q(recordingsPath_.string()));
  if (!RunTrackFileDialog(dlg) || dlg.selectedFiles().isEmpty()) return;
  // The list belongs to the graph that shows it, not to the configuration.
  auto list = std::make_unique<TTrackList>();
  list->FileName = S(dlg.selectedFiles().front());
  if (list->LoadFromFile() != tfOk) {
    ShowMessage(Lng(), "FileError", "File Read Error !", mbOK, "Error");
    return;
  }
  list->SetCaption(fs::path(list->FileName).filename().string());
  double first = 0.0, last = 0.0;
  if (!TrackListTimeSpan(*list, first, last) || last < first) {
    ShowMessage(Lng(), "FileNoData", "File # contains no Data!", mbOK, "Warning", list->GetCaption());
    return;
  }
  AddView(TvfGraph::OpenRecording(area_, viewHost_.get(), ToolBarAreaHeight(), std::move(list), first, last));
}

void TMainForm::RebuildSaveTracksMenu() {
  QAction* action = Action("acSaveTracksContents");
  action->setMenu(nullptr);
  delete saveTracksMenu_;
  saveTracksMenu_ = nullptr;
  if (lists_.size() < 2) return;
  saveTracksMenu_ = new QMenu(this);
  for (size_t i = 0; i < lists_.size(); ++i) {
    QAction* item = saveTracksMenu_->addAction(Q(lists_[i]->GetCaption()));
    item->setObjectName(Q("mSaveTracks" + std::to_string(i)));
    connect(item, &QAction::triggered, this, [this, i] { Guarded([this, i] { SaveTracksOf(static_cast<int>(i)); }); });
  }
  action->setMenu(saveTracksMenu_);
}

void TMainForm::SaveTracksContents() {
  RebuildSaveTracksMenu();
  if (saveTracksMenu_)
    saveTracksMenu_->popup(QCursor::pos());
  else if (!lists_.empty())
    SaveTracksOf(0);
}

void TMainForm::SaveTracksOf(int listIdx) {
  if (listIdx < 0 || listIdx >= static_cast<int>(lists_.size()) || !CheckAccess(arViews)) return;
  TTrackList& list = *lists_[static_cast<size_t>(listIdx)];
  TSaveTrackFileDialog dlg(list, this, LngText(Lng(), "Dialogs", "SaveRecTitle", "Save Recorded Tracks"),
                           Q(recordingsPath_.string()));
  if (!RunTrackFileDialog(dlg) || dlg.selectedFiles().isEmpty()) return;
  list.FileName = S(dlg.selectedFiles().front());
  if (dlg.MemoModified()) list.FileMemo = dlg.MemoLines();
  if (list.SaveToFile() != tfOk)
    ShowMessage(Lng(), "FileWriteError", "File # cannot be written!", mbOK, "Error", list.FileName);
}

void TMainForm::CreateDefaultViews() {
  access_.Grant(arViews);
  const int devices = FirstLine() ? FirstLine()->DeviceCount() : 0;
  // The document area's viewport already lies inside the bars and the
  // bevel of the client edge.
  const QSize room = area_->viewport()->size();
  const TDefaultViewLayout layout = DefaultViewLayout({room.width(), room.height(), 0, 0, 0}, devices);
  auto place = [](TViewForm* view, const TViewPlace& p) {
    if (view) view->setGeometry(p.Left, p.Top, p.Width, p.Height);
  };
  // One digital view per instrument, side by side in the digital view's
  // place (each shows the set its name's number gives).
  place(CreateNewView(TViewKind::RecordList), layout.RecordList);
  const int n = std::max(devices, 1);
  const int width = layout.Digital.Width / n;
  for (int i = 0; i < n; ++i)
    place(CreateNewView(TViewKind::Digital),
          {layout.Digital.Left + i * width, layout.Digital.Top, width - 1, layout.Digital.Height});
  place(CreateNewView(TViewKind::Graph), layout.Graph);
  if (layout.BarGraph) place(CreateNewView(TViewKind::BarGraph), *layout.BarGraph);
  if (layout.BusList) place(CreateNewView(TViewKind::BusList), *layout.BusList);
  access_.Revoke();
}

void TMainForm::WatchFirstValue(TViewForm* view) {
  if (firstValueShown_) return;
  if (auto* digit = qobject_cast<TvfDigitView*>(view)) digit->DigitView()->ValueArea()->installEventFilter(this);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::Paint && !firstValueShown_) {
    auto* digit = qobject_cast<TNexDigitView*>(watched->parent());
    if (digit && !digit->Logic().Text().empty()) {
      firstValueShown_ = true;
      WriteProgramLog(FirstValueShownLine);
      for (TViewForm* v : ViewForms())
        if (auto* d = qobject_cast<TvfDigitView*>(v)) d->DigitView()->ValueArea()->removeEventFilter(this);
    }
  }
  return QMainWindow::eventFilter(watched, e);
}

// ============================================================== commands

void TMainForm::LoadConfig() {
  if (!Allowed("acOpenCfg")) return;
  fileHist_->SetInitialDir(Q(configPath_.string()));
  fileHist_->SetFileName(CfgFile());
  fileHist_->SetLngFile(Lng());
  // A cancelled dialog, a missing or an invalid file leave everything as it
  // was, the changed flags included.
  if (!fileHist_->Execute(settings_.RecentFiles)) return;
  const fs::path name = StoredPathWithExtension(fileHist_->FileName(), ".cfg");
  std::error_code ec;
  if (!fs::is_regular_file(name, ec)) {
    ShowMessage(Lng(), "FileDoesntExist", "File # doesn't exist!", mbOK, "Warning", name.filename().string());
    return;
  }
  const std::string previous = CfgFile();
  config_->SetFileName(name.string());
  const TLoadResult result = LoadCfgFile();
  if (result == TLoadResult::Invalid) {
    config_->SetFileName(previous);
    ShowMessage(Lng(), "NoConfigFile", "# is not a valid configuration file!", mbOK, "Warning",
                name.filename().string());
    return;
  }
  SetCfgFile(name.string());
  if (FirstLine()) StartDefinedScan();
  BuildSensorSetupMenu();
  if (result == TLoadResult::Loaded) config_->SetConfigChanged(false);
}

bool TMainForm::SaveConfigAs() {
  if (!Allowed("acSaveCfg")) return false;
  const QString title = LngText(Lng(), "Dialogs", "SaveCfgTitle", "Save Configuration File");
  QString chosen;
  if (saveChooser_) {
    chosen = saveChooser_(this, title, Q(CfgFile()));
  } else {
    QFileDialog dlg(this, title, Q(CfgFile()), "Cfg-File (*.cfg)");
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix("cfg");
    dlg.selectFile(Q(CfgFile()));
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) chosen = dlg.selectedFiles().first();
  }
  if (chosen.isEmpty()) return false;
  const fs::path name = StoredPathWithExtension(S(chosen), ".cfg");
  SetCfgFile(name.string());
  try {
    config_->SaveToCfgFile();
  } catch (const std::exception& e) {
    ShowException(e.what());
    return false;
  }
  config_->SetConfigChanged(false);
  return true;
}

void TMainForm::CreateNewConfig() {
  if (!Allowed("acClearCfg")) return;
  if (!ViewForms().empty() &&
      ShowMessage(Lng(), "ClearConfig", "Do you really want to clear your current configuration?", mbYesNo,
                  "Confirmation") != idYes)
    return;
  ClearConfig();
  RunStartWizard();
}

void TMainForm::RunStartWizard() {
  TStartWizard wizard(*this, this);
  if (wizard.exec() == QDialog::Accepted && wizard.LaunchSystemSetup()) SystemSetup();
}

void TMainForm::DeleteConfigFiles() {
  if (!Allowed("acDeleteCfgFiles")) return;
  historyDelete_->SetLngFile(Lng());
  std::vector<std::string> inUse;
  for (const auto& line : lines_) inUse.push_back(line->DevSetupPath);
  settings_.RecentFiles = historyDelete_->Execute(settings_.RecentFiles, inUse);
  SaveSettings();
}

void TMainForm::PrinterSetup() {
  if (!Allowed("acPrinterSetup")) return;
  if (!printer_) printer_ = std::make_unique<QPrinter>();
  QPageSetupDialog dlg(printer_.get(), this);
  dlg.exec();
}

void TMainForm::SetPollChecked(bool on) {
  if (pollChecked_ && !on) statusBar()->clearMessage();  // it told what is polled
  pollChecked_ = on;
  Action("acPollData")->setChecked(on);
}

void TMainForm::TogglePollData() {
  TNexComSocket* line = FirstLine();
  if (!line || !CheckAccess(arPollData)) {
    SetPollChecked(pollChecked_);
    return;
  }
  SetPollChecked(!pollChecked_);
  line->SetPollDynamicData(pollChecked_);
}

void TMainForm::BuildSensorSetupMenu() {
  sensorSetupMenu_->clear();
  QAction* command = Action("mSensorSetup");
  TNexComSocket* line = FirstLine();
  const int n = line ? line->DeviceCount() : 0;
  sensorSetupAvailable_ = false;
  maintenanceAvailable_ = false;
  for (int i = 0; i < n; ++i) {
    sensorSetupAvailable_ = sensorSetupAvailable_ || HasDialog(line->Devices(i), TDeviceDialogKind::Setup);
    maintenanceAvailable_ = maintenanceAvailable_ || HasDialog(line->Devices(i), TDeviceDialogKind::Maintenance);
  }
  if (n == 1) {
    command->setMenu(static_cast<QMenu*>(nullptr));
    UpdateLineCommands();
    return;
  }
  for (int i = 0; i < n; ++i) {
    QAction* item = sensorSetupMenu_->addAction(Q(line->Devices(i)->Caption()));
    item->setObjectName(Q("mSensorSetup" + std::to_string(i)));
    item->setData(i);
    item->setEnabled(HasDialog(line->Devices(i), TDeviceDialogKind::Setup));
    connect(item, &QAction::triggered, this, [this, i] { Guarded([this, i] { SensorSetup(i); }); });
  }
  command->setMenu(n > 0 ? sensorSetupMenu_ : nullptr);
  UpdateLineCommands();
}

void TMainForm::SetScanning(bool on) {
  scanning_ = on;
  progress_->SetScanRunning(on);
  UpdateLineCommands();
}

void TMainForm::UpdateLineCommands() {
  if (actions_.empty()) return;  // not made yet
  for (const char* name : {"acOpenCfg", "acClearCfg", "acPollData"}) Action(name)->setEnabled(!scanning_);
  Action("mSensorSetup")->setEnabled(!scanning_ && sensorSetupAvailable_);
  Action("mSetOutputCurrent")->setEnabled(!scanning_ && maintenanceAvailable_);
}

void TMainForm::SensorSetup(int deviceIndex) {
  if (!Allowed("mSensorSetup")) return;
  TNexComSocket* line = FirstLine();
  if (!line || deviceIndex < 0 || deviceIndex >= line->DeviceCount()) return;
  line->Devices(deviceIndex)->ShowSetupDialog(&config_->Ini(), Lng());
}

void TMainForm::BuildMaintenanceMenu() {
  maintenanceMenu_->clear();
  QAction* command = Action("mSetOutputCurrent");
  TNexComSocket* line = FirstLine();
  std::vector<int> devices;
  for (int i = 0; line && i < line->DeviceCount(); ++i)
    if (line->Devices(i)->HasMaintenance()) devices.push_back(i);
  maintenanceCount_ = static_cast<int>(devices.size());
  if (devices.size() == 1) maintenanceTag_ = devices.front();
  if (devices.size() <= 1) {
    command->setMenu(static_cast<QMenu*>(nullptr));
    return;
  }
  for (size_t k = 0; k < devices.size(); ++k) {
    const int i = devices[k];
    QAction* item = maintenanceMenu_->addAction(Q(line->Devices(i)->Caption()));
    item->setObjectName(Q("mSetOutputCurrent" + std::to_string(k)));
    item->setData(i);
    item->setEnabled(HasDialog(line->Devices(i), TDeviceDialogKind::Maintenance));
    connect(item, &QAction::triggered, this, [this, i] {
      maintenanceTag_ = i;
      Guarded([this] { Maintenance(); });
    });
  }
  command->setMenu(maintenanceMenu_);
}

void TMainForm::Maintenance() {
  if (!Allowed("mSetOutputCurrent")) return;
  TNexComSocket* line = FirstLine();
  if (!line) {
    ShowMessage(Lng(), "NoComm", "Currently no Communication established", mbOK, "Warning");
    return;
  }
  if (maintenanceTag_ < 0 || maintenanceTag_ >= line->DeviceCount()) {
    ShowMessage(Lng(), "NoDevMaintAvail", "Currently no Device Maintenance available", mbOK, "Warning");
    return;
  }
  TNexCustomDevice* device = line->Devices(maintenanceTag_);
  if (!device->Initialized())
    ShowMessage(Lng(), "DevNotInit", "Device # not initialized!\\nRun Scan first!", mbOK, "Warning",
                device->Caption());
  else if (device->HasMaintenance())
    device->ShowMaintenanceDialog(settingsIni_.get(), Lng());
  else if (line->ProtocolName() == "HART")
    ShowMessage(Lng(), "NoPollAddr0", "Currently no Device on Polling Address 0", mbOK, "Warning");
  else
    ShowMessage(Lng(), "NoDevMaintAvail", "Currently no Device Maintenance available", mbOK, "Warning");
}

namespace {

// The view lists, sorted by their texts.
std::vector<std::pair<std::string, TViewForm*>> ViewList(const QList<TViewForm*>& views) {
  std::vector<std::pair<std::string, TViewForm*>> entries;
  for (TViewForm* v : views)
    entries.emplace_back(ViewListEntry(S(v->Descriptor()), S(v->ComponentName()), S(v->windowTitle())), v);
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return entries;
}

}  // namespace

void TMainForm::BuildViewSetupMenu() {
  viewSetupMenu_->clear();
  // A window without properties (the diagnostic) has nothing to set up.
  QList<TViewForm*> views = ViewForms();
  views.removeIf([](TViewForm* v) { return !v->ViewPropertiesItem()->isVisible(); });
  const auto entries = ViewList(views);
  for (size_t i = 0; i < entries.size(); ++i) {
    QAction* item = viewSetupMenu_->addAction(Q(entries[i].first));
    item->setObjectName(Q("mViewSetup" + std::to_string(i)));
    QPointer<TViewForm> view = entries[i].second;
    connect(item, &QAction::triggered, this, [this, view] {
      if (view) Guarded([this, view] { ShowViewSetup(view); });
    });
  }
  Action("mViewSetup")->setEnabled(!entries.empty());
}

void TMainForm::ShowViewSetup(TViewForm* view) {
  // The view's setup asks for the right itself.
  if (view) view->ShowSetup();
}

void TMainForm::BuildWindowsMenu() {
  const QList<QAction*> items = windowsMenu_->actions();
  for (qsizetype i = 4; i < items.size(); ++i) {
    windowsMenu_->removeAction(items[i]);
    items[i]->deleteLater();
  }
  const auto entries = ViewList(ViewForms());
  const bool any = !entries.empty();
  for (const char* name : {"acTile", "acCascade", "acArrangeIcons"}) Action(name)->setEnabled(any);
  windowsSeparator_->setVisible(any);
  for (size_t i = 0; i < entries.size(); ++i) {
    QAction* item = windowsMenu_->addAction(Q(entries[i].first));
    item->setObjectName(Q("mWindows" + std::to_string(i)));
    QPointer<TViewForm> view = entries[i].second;
    connect(item, &QAction::triggered, this, [this, view] {
      if (!view) return;
      if (view->isMinimized()) view->showNormal();
      area_->setActiveSubWindow(view);
      view->setFocus();
    });
  }
}

void TMainForm::ShowHelpContents() { ShowHelpTopic("0qem"); }

void TMainForm::ShowAbout() {
  TAboutDlg dlg(this);
  dlg.SetTexts(Q(title_), Q(subtitle_), Version, Q(company_));
  dlg.SetLngFile(Lng());
  dlg.exec();
}

// ============================================================== languages

void TMainForm::OpenLanguage(const std::string& fileName) {
  // The settings' language; "/L" wins for this run, and the settings keep theirs.
  savedLanguageFile_ = fileName;
  if (!cmd_.LanguageFile) UseLanguage(fileName);
}

void TMainForm::UseLanguage(const std::string& fileName) {
  const bool had = lng_ != nullptr;
  std::unique_ptr<const TIniFile> lng;
  if (!fileName.empty()) {
    lng = OpenLanguageFile(fileName);
    if (!lng) WriteProgramLog("No language file: " + fileName);
  }
  lng_ = std::move(lng);
  lngPtr_ = lng_.get();
  lngFileName_ = lng_ ? fileName : std::string();
  languageName_ = LanguageName(lng_.get());
  if (lng_ || had) ApplyLanguage();  // without a file: the built-in texts again
}

fs::path TMainForm::HelpFolder() const {
  return folders_.FindResource("Help").value_or(folders_.AppPath() / "Help");
}

void TMainForm::BuildLanguageMenu() {
  languages_ = FindLanguages(HelpFolder());
  languageMenu_->clear();
  const bool any = !languages_.empty();
  languageSeparator_->setVisible(any);
  Action("mLanguage")->setVisible(any);
  Action("mLanguage")->setEnabled(any);
  for (size_t i = 0; i < languages_.size(); ++i) {
    QAction* item = languageMenu_->addAction(Q(languages_[i].Name));
    item->setObjectName(Q("mLanguage" + std::to_string(i)));
    item->setCheckable(true);
    item->setChecked(languages_[i].Name == languageName_);
    connect(item, &QAction::triggered, this, [this, i] { Guarded([this, i] { ChooseLanguage(languages_[i]); }); });
  }
}

void TMainForm::ChooseLanguage(const TLanguageEntry& entry) {
  const TLanguageEntry chosen = entry;  // the menu is rebuilt below
  UseLanguage(chosen.File.string());
  savedLanguageFile_ = lngFileName_;
  for (QAction* item : languageMenu_->actions()) item->setChecked(S(item->text()) == chosen.Name);
}

void TMainForm::ApplyLanguage() {
  helpFile_ = LanguageHelpFile(HelpFolder(), lng_.get());
  viewSetupMenu_->clear();
  for (QAction* top : menuBar()->actions()) {
    if (!top->objectName().isEmpty())
      top->setText(BuiltInLngText(top, Lng(), "MainMenu", top->objectName(), top->text()));
    ApplyMenuTexts(top->menu(), Lng(), "MainMenu");
  }
  QList<QAction*> actions;
  for (const auto& [name, a] : actions_) actions << a;
  ApplyActionTexts(actions, Lng(), "ActionList");
  for (TIniLngDialog* box : std::initializer_list<TIniLngDialog*>{progress_, alarms_, errors_, status_, fileHist_})
    box->SetLngFile(Lng());
  if (lng_) TTrackList::LoadStatisticWords(*lng_, "TrackList");
  for (const auto& line : lines_) {
    line->LoadLanguage(Lng(), "ComSocket");
    line->CustomizeTrackList();
  }
  for (TViewForm* v : ViewForms()) v->LoadLanguage();
}

// ============================================================== lines

void TMainForm::OpenFirstLine() {
  if (TNexComSocket* line = FirstLine()) line->SetOpen(true);
}

void TMainForm::StartScan(TScanMode mode, bool findLimits) {
  TNexComSocket* line = FirstLine();
  if (!line) return;
  if (findLimits) FindDefaultLimits = true;
  OpenFirstLine();
  SetScanning(true);
  line->SetScan(mode);
}

void TMainForm::StartConfigScan() { StartScan(smScanConfig, false); }
void TMainForm::StartDefinedScan() { StartScan(smScanDefined, false); }
void TMainForm::StartFindFirst() { StartScan(smFindFirst, true); }
void TMainForm::StartFindAll() { StartScan(smFindAll, true); }

void TMainForm::AbortScan() {
  if (TNexComSocket* line = FirstLine()) line->SetScan(smScanOff);
  Guarded([this] { HandleScanReady(); });
}

void TMainForm::ScanStatus(TNexComSocket* sender, TScanStatus status, int devIdx, int pollIdx) {
  if (status == ScanReady) {
    QMetaObject::invokeMethod(this, [this] { Guarded([this] { HandleScanReady(); }); }, Qt::QueuedConnection);
    return;
  }
  if (!sender || devIdx < 0 || devIdx >= sender->DeviceCount()) return;
  TNexCustomDevice* device = sender->Devices(devIdx);
  const std::string prefix = device->DevAddrMode != 0
                                 ? ReadText(Lng(), "ComSocket", "ScanTagAddr", "Scanning Tag-Address:")
                                 : ReadText(Lng(), "ComSocket", "ScanPollAddr", "Scanning Polling-Addr:");
  const std::string first =
      ScanProgressAddressText(prefix, device->GetDevAddrStr(), sender->ProtocolName(), sender->BaudRateBps());
  const std::string second = ScanProgressStatusText(sender->DeviceDisplayName(device), ScanStatusText(status));
  progress_->ShowProgress(Q(sender->Caption), Q(first), sender->MaxScanIdx, pollIdx, Q(second));
  statusBar()->showMessage(Q(first + "   " + second));
  progress_->SetAbortHandler([this] { AbortScan(); });
}

void TMainForm::HandleScanReady() {
  if (!scanning_) return;  // aborted and handled, or its configuration cleared
  SetScanning(false);
  BuildSensorSetupMenu();
  TNexComSocket* line = FirstLine();
  if (line && line->DeviceCount() > 0 && FindDefaultLimits) {
    FindDefaultLimits = false;
    line->CustomizeTrackList();
    if (!lists_.empty()) SetFoundDeviceLimits(*lists_.front());
  }
  if (ScanReadyCallback) {
    std::function<void()> callback = ScanReadyCallback;
    callback();
  }
  line = FirstLine();  // the callback may have rebuilt the configuration
  StartRestoredRecordings();
  int initialized = 0;
  for (int i = 0; line && i < line->DeviceCount(); ++i) initialized += line->Devices(i)->Initialized();
  if (initialized > 0) {
    line->SetPollDynamicData(true);
    SetPollChecked(true);
    statusBar()->showMessage(Q(PollingStatusText(initialized, line->Caption)));
  } else {
    statusBar()->clearMessage();
  }
  progress_->End();
}

void TMainForm::TransferError(TNexComSocket* sender, TNexCustomDevice* device, TWaitResult waitResult,
                              TTransferState state, const std::string& message) {
  const std::string name = device && sender ? sender->DeviceDisplayName(device) : sender ? sender->DisplayName() : "";
  const std::string caption = device ? device->Caption() : sender ? sender->Caption : "";
  errors_->AddMessage(
      TransferErrorText(name, caption, WaitResultLngText(waitResult), TransferStateText(state), message));
}

void TMainForm::DeviceStatus(TNexCustomDevice* device, TDevStatusType type, const std::string& message) {
  if (!device) return;
  const bool malfunction = type == dsDevMalfunction;
  status_->AddMessage(DeviceStatusText(device->DisplayName(), device->Caption(),
                                       BusText(malfunction ? "DevMalFunction" : "DeviceStatus"), message),
                      malfunction);
}

void TMainForm::ProgressInit(void* sender, const std::string& name, int number) {
  // The sender is a line or one of its devices; it is only compared, never
  // taken for one unseen.
  for (const auto& line : lines_) {
    if (sender == static_cast<void*>(line.get())) {
      progress_->OnProgressInit(Q(line->Caption), Q(line->DisplayName()), Q(name), number);
      return;
    }
    for (int i = 0; i < line->DeviceCount(); ++i) {
      TNexCustomDevice* d = line->Devices(i);
      if (sender == static_cast<void*>(d)) {
        progress_->OnProgressInit(Q(line->Caption),
                                  Q(ProgressDeviceText(d->DisplayName(), d->ComponentName(), d->Caption())), Q(name),
                                  number);
        return;
      }
    }
  }
}

void TMainForm::Progress(void*, int count) { progress_->OnProgress(count); }

// ============================================================== closing

void TMainForm::closeEvent(QCloseEvent* e) {
  if (closing_) {
    e->accept();
    return;
  }
  if (!CheckAccess(arCloseProgram)) {
    e->ignore();
    return;
  }
  if (!lines_.empty() && !ViewForms().empty() && config_->ConfigChanged()) {
    const int answer = ShowMessage(Lng(), "SaveConfig", "Do you want to save your current configuration",
                                   mbYesNoCancel, "Confirmation");
    // A save that did not happen keeps the program open: nothing is lost
    // without the operator's say.
    if (answer == idCancel || (answer == idYes && !SaveConfigAs())) {
      e->ignore();
      return;
    }
  }
  closing_ = true;
  TClosingBox box(this);
  box.Execute(Lng(), "ClosingBox",
              {[this] {
                 for (const auto& line : lines_) line->SetPollDynamicData(false);
               },
               [this] { ClearConfig(); }, [this] { SaveSettings(); }});
  e->accept();
}

// A restart closes as the operator's close does, but asks nothing and saves
// neither the settings nor the configuration.
void TMainForm::ShutDownForRestart() {
  closing_ = true;
  for (const auto& line : lines_) line->SetPollDynamicData(false);
  ClearConfig();
}

#include "MainForm.moc"

void TMainForm::SystemSetup() {
  if (lines_.empty() || !Allowed("acSystemSetup")) return;
  auto freeList = [this](TTrackList* list) {
    std::erase_if(lists_, [list](const std::unique_ptr<TTrackList>& l) { return l.get() == list; });
  };
  TSystemSetupDlg dlg(*lines_.front(), *this, access_, dataPath_, freeList, false, this);
  dlg.SetLngFile(Lng());
  if (dlg.exec() != QDialog::Accepted) return;
  BuildSensorSetupMenu();
  RebuildSaveTracksMenu();
}
