#pragma once
// The main window: a document area holding the view windows, the menus, the
// command tool bar and the record-button bar. It owns the configuration
// (lines, track lists, record buttons, views), the program settings and the
// configuration file, guards its commands with the access check, and writes
// the events of its lines into the alarm, error and device status histories.

#include <QMainWindow>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/AccessLock.h"
#include "app/CommandLine.h"
#include "app/ConfigFile.h"
#include "app/ConfigHost.h"
#include "app/ProgramVersion.h"
#include "app/Folders.h"
#include "app/Language.h"
#include "app/ProgramLog.h"
#include "app/ProgramSettings.h"
#include "app/SystemReport.h"
#include "bus/BusTypes.h"
#include "views/ViewHost.h"

class QAction;
class QMdiArea;
class QMenu;
class QPrinter;
class QToolBar;
class QFileDialog;
class QToolButton;
class TAlarmMsgBox;
class TErrorMsgBox;
class TMqttPublishing;
class TFileHistDlg;
class THistoryDeleteDlg;
class TNexComSocket;
class TPasswordDlg;
class TProgressBox;
class TStatusMsgBox;
class TTrackList;
class TViewForm;

class TMainForm : public QMainWindow, public TConfigHost {
  Q_OBJECT
public:
  static constexpr const char* Version = ProgramRevision;
  // The program log's note that the start-up has reached live values.
  static constexpr const char* FirstValueShownLine = "first value shown";

  // Asks for a file to save the configuration in; empty when cancelled.
  using TSaveFileChooser = std::function<QString(QWidget* parent, const QString& title, const QString& file)>;
  // Runs a track file dialog; true when a file was chosen.
  using TTrackFileRunner = std::function<bool(QFileDialog& dialog)>;

  // The creation: folders and program log, the settings template, the
  // command line (args without the program name) and the port scan. The
  // configuration follows at the first activation.
  TMainForm(TFolders folders, std::vector<std::string> args, QWidget* parent = nullptr);
  ~TMainForm() override;

  // ---- files and folders
  const TFolders& Folders() const { return folders_; }
  const std::filesystem::path& DataPath() const { return dataPath_; }
  const std::filesystem::path& ConfigPath() const { return configPath_; }
  const std::filesystem::path& RecordingsPath() const { return recordingsPath_; }
  const std::filesystem::path& ImagesPath() const { return imagesPath_; }
  const std::filesystem::path& IniFileName() const { return iniFileName_; }
  const std::filesystem::path& TemplateIni() const { return templateIni_; }
  const std::string& CfgFile() const { return config_->CfgFile(); }
  TProgramLog& ProgramLog() { return log_; }
  const TCommandLine& CommandLine() const { return cmd_; }
  const std::vector<int>& PortsFound() const { return portsFound_; }
  TProgramSettings& Settings() { return settings_; }
  TConfigFile& Config() { return *config_; }
  TIniFile* SettingsIni() const { return settingsIni_.get(); }
  TAccessLock& Access() { return access_; }

  // ---- windows that live as long as the program
  TAlarmMsgBox* AlarmBox() const { return alarms_; }
  TErrorMsgBox* ErrorBox() const { return errors_; }
  TStatusMsgBox* StatusBox() const { return status_; }
  TProgressBox* ProgressBox() const { return progress_; }
  TFileHistDlg* FileHistDialog() const { return fileHist_; }
  TPasswordDlg* PasswordDialog() const { return password_; }
  void SetSaveFileChooser(TSaveFileChooser chooser) { saveChooser_ = std::move(chooser); }
  void SetTrackFileRunner(TTrackFileRunner runner) { trackFileRunner_ = std::move(runner); }

  // ---- commands, menus and bars
  QAction* Action(const QString& name) const;
  QMdiArea* Area() const { return area_; }
  QToolBar* CommandBar() const { return tbrMenu_; }
  QToolBar* RecordBar() const { return tbrStatistics_; }
  QMenu* SensorSetupMenu() const { return sensorSetupMenu_; }
  QMenu* MaintenanceMenu() const { return maintenanceMenu_; }
  QMenu* WindowsMenu() const { return windowsMenu_; }
  QMenu* ViewSetupMenu() const { return viewSetupMenu_; }
  QMenu* LanguageMenu() const { return languageMenu_; }
  QList<TViewForm*> ViewForms() const;
  // Height of the tool bar area above the document area (and the menu bar,
  // which Qt keeps inside the window).
  int ToolBarAreaHeight() const;

  // The commands as the menus run them, access check included.
  void LoadConfig();
  // False when nothing was saved (cancelled, denied or failed).
  bool SaveConfigAs();
  void CreateNewConfig();
  void DeleteConfigFiles();
  void PrinterSetup();
  // "System Setup ...": the first line's setup; menus follow what it changed.
  void SystemSetup();
  void TogglePollData();
  // The "Publishing..." dialog (administrator right); applies and saves what it gives.
  void ShowPublishing();
  TMqttPublishing* Publishing() const { return publishing_.get(); }
  TViewForm* NewView(TViewKind kind);
  // "Diagnostic" of the Help menu (shown with "/DIAG").
  TViewForm* ShowDiagnostic();
  void FixViews();
  void ShowToolbar();
  // "Load Recorded Tracks": a graph over a recording, owning its list.
  void LoadRecordedTracks();
  // "Save Tracks Contents": the only list, or a submenu item per list.
  void SaveTracksContents();
  void SaveTracksOf(int listIdx);
  void RebuildSaveTracksMenu();
  bool RunTrackFileDialog(QFileDialog& dialog);
  void Maintenance();
  void SensorSetup(int deviceIndex);
  void ShowViewSetup(TViewForm* view);
  void ShowHelpContents();
  void ShowAbout();
  // Rebuilt whenever its menu opens.
  void BuildMaintenanceMenu();
  void BuildViewSetupMenu();
  void BuildWindowsMenu();

  // ---- building a configuration (the start-up wizard uses these)
  void CreateLoop(int sensorCount);
  void CreateDefaultViews();
  // The current configuration file; it goes to the top of the recent list
  // and the settings are written. Paths keep their case.
  void SetCfgFile(const std::string& fileName);
  void StartConfigScan();
  void StartDefinedScan();
  void StartFindFirst();
  void StartFindAll();
  // A stopped scan reports no end: what it found so far is taken as its result.
  void AbortScan();
  // Called at every scan ready while set.
  std::function<void()> ScanReadyCallback;
  bool FindDefaultLimits = false;
  bool Scanning() const { return scanning_; }
  void BuildSensorSetupMenu();
  void ApplyLanguage();
  // The start-up wizard on the first line; "Launch System Setup now" runs
  // the system setup after Finish.
  void RunStartWizard();

  // ---- TConfigHost
  TWindowBounds Bounds() const override;
  void SetBounds(const TWindowBounds& bounds) override;
  uint32_t AlarmColor(int status) const override;
  void SetAlarmColor(int status, uint32_t color) override;
  void SetBusy(bool busy) override;
  void WriteProgramLog(const std::string& line) override;
  void ClearConfig() override;
  std::vector<TTrackList*> TrackLists() const override;
  TTrackList& NewTrackList() override;
  std::vector<TStatButtonInfo> StatButtons() const override;
  void RemoveStatButtons() override;
  void CreateStatButton(const std::string& text, const std::string& hint, int listIdx) override;
  std::vector<TNexComSocket*> ComSockets() const override;
  TNexComSocket& NewComSocket() override;
  std::vector<TConfigView*> Views() const override;
  TConfigView* CreateView(TViewKind kind, const std::string& name) override;
  bool ErrorPopup() const override;
  void SetErrorPopup(bool on) override;
  bool AlarmPopup() const override;
  void SetAlarmPopup(bool on) override;
  bool ToolBarVisible() const override;
  // Restoring the stored state is no operator's command: no access check,
  // so that no password is asked for at start.
  void RunShowToolbar() override;
  int ToolBarLeft() const override { return toolBarLeft_; }
  int ToolBarTop() const override { return toolBarTop_; }
  void SetToolBarPosition(int left, int top) override;
  // The settings' language file (a "/L" file is used for one run only).
  std::string LanguageFile() const override { return savedLanguageFile_; }
  void OpenLanguage(const std::string& fileName) override;
  // The language file in use; empty for the built-in texts.
  const std::string& LanguageInUse() const { return lngFileName_; }
  void BuildLanguageMenu() override;

  // ---- what the view windows see of the main window
  TViewHost& ViewHost() const { return *viewHost_; }
  bool CheckAccess(std::uint8_t right);
  void ShowHelpTopic(const std::string& topic);
  const TAlarmColors& AlarmColors() const { return alarmColors_; }
  // The language file in use (nullptr: the built-in texts).
  const TIniFile* Lng() const { return lng_.get(); }

protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  void CreateActions();
  void CreateMenus();
  void CreateBars();
  void CreateProgramWindows();
  QAction* Command(const char* name, std::function<void()> run);
  bool Allowed(const char* command);
  // Runs a command; an exception is shown by the general error report.
  void Guarded(const std::function<void()>& run);

  void FirstActivate();
  // Loads CfgFile. An error of the file is shown; what was read up to it
  // stays (Failed).
  enum class TLoadResult { Invalid, Loaded, Failed };
  TLoadResult LoadCfgFile();
  // Language and help files: beside the program, or in the shared folders.
  std::filesystem::path HelpFolder() const;
  void ChooseLanguage(const TLanguageEntry& entry);
  // Opens and applies a language file (empty or unreadable: the built-in texts).
  void UseLanguage(const std::string& fileName);
  void SaveSettings();
  void ShutDownForRestart();

  void OpenFirstLine();
  void StartScan(TScanMode mode, bool findLimits);
  void ScanStatus(TNexComSocket* sender, TScanStatus status, int devIdx, int pollIdx);
  void HandleScanReady();
  void TransferError(TNexComSocket* sender, TNexCustomDevice* device, TWaitResult waitResult,
                     TTransferState state, const std::string& message);
  void DeviceStatus(TNexCustomDevice* device, TDevStatusType type, const std::string& message);
  void ProgressInit(void* sender, const std::string& name, int number);
  void Progress(void* sender, int count);
  TNexComSocket* FirstLine() const { return lines_.empty() ? nullptr : lines_.front().get(); }
  // While a scan runs the progress box blocks nothing, so the commands that
  // would change the line are disabled instead.
  void SetScanning(bool on);
  void UpdateLineCommands();
  void SetPollChecked(bool on);

  // The view creation commands without their access check.
  TViewForm* CreateNewView(TViewKind kind);
  TViewForm* AddView(TViewForm* view);
  void GiveViewsTheirFrames();
  void WatchFirstValue(TViewForm* view);
  void ToggleRecording(QToolButton* button);
  // Starts the recordings a loaded configuration asks for, once the scan
  // has settled the lists.
  void StartRestoredRecordings();
  // Record buttons show whether their lists record.
  void SyncStatButtons();
  void RecordingFailed(const std::string& fileName, const std::string& reason);
  // A message with the reason when the list did not start recording.
  void ReportRefusedStart(const TTrackList& list);

  TFolders folders_;
  std::unique_ptr<TViewHost> viewHost_;
  std::filesystem::path dataPath_, configPath_, recordingsPath_, imagesPath_, iniFileName_, templateIni_;
  TProgramLog log_;
  TSystemFacts facts_;
  TCommandLine cmd_;
  TAccessLock access_;
  TProgramSettings settings_;
  std::unique_ptr<TIniFile> settingsIni_;
  std::unique_ptr<TMqttPublishing> publishing_;
  std::unique_ptr<TConfigFile> config_;

  std::unique_ptr<const TIniFile> lng_;
  const TIniFile* lngPtr_ = nullptr;  // what the password prompt reads
  std::string lngFileName_;
  std::string savedLanguageFile_;
  std::string languageName_ = DefaultLanguageName;
  std::vector<TLanguageEntry> languages_;
  std::filesystem::path helpFile_;

  std::vector<std::unique_ptr<TNexComSocket>> lines_;
  std::vector<std::unique_ptr<TTrackList>> lists_;
  TAlarmColors alarmColors_;
  TWindowBounds normalBounds_;
  int toolBarLeft_ = 0, toolBarTop_ = 0;
  std::vector<int> portsFound_;
  std::string title_, subtitle_, company_;
  int maintenanceTag_ = 0;
  int maintenanceCount_ = 0;  // devices with maintenance when the menu was built
  bool fixed_ = false;        // "Fix Views" carries its mark
  bool pollChecked_ = false;  // "Poll Data" carries its mark
  bool scanning_ = false;
  // Some device of the first line has its family's dialog.
  bool sensorSetupAvailable_ = false;
  bool maintenanceAvailable_ = false;
  static constexpr int StatusMessageMs = 10000;
  static constexpr int PollWatchMs = 500;
  std::vector<QToolButton*> statButtons_;
  bool activationPosted_ = false;
  bool closing_ = false;
  bool firstValueShown_ = false;
  TSaveFileChooser saveChooser_;
  TTrackFileRunner trackFileRunner_;
  QMenu* saveTracksMenu_ = nullptr;

  QMdiArea* area_ = nullptr;
  QToolBar* tbrMenu_ = nullptr;
  QToolBar* tbrStatistics_ = nullptr;
  std::map<QString, QAction*> actions_;
  QMenu* sensorSetupMenu_ = nullptr;
  QMenu* viewSetupMenu_ = nullptr;
  QMenu* maintenanceMenu_ = nullptr;
  QMenu* windowsMenu_ = nullptr;
  QMenu* languageMenu_ = nullptr;
  QAction* languageSeparator_ = nullptr;
  QAction* windowsSeparator_ = nullptr;
  std::unique_ptr<QPrinter> printer_;

  TProgressBox* progress_ = nullptr;
  TAlarmMsgBox* alarms_ = nullptr;
  TErrorMsgBox* errors_ = nullptr;
  std::string recordingFailure_;  // the latest reason a recording gave
  TStatusMsgBox* status_ = nullptr;
  TFileHistDlg* fileHist_ = nullptr;
  THistoryDeleteDlg* historyDelete_ = nullptr;
  TPasswordDlg* password_ = nullptr;
};
