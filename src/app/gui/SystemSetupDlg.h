#pragma once
// The system setup: the line's name and bus gap, the central alarm colours,
// each instrument's name and limits, the statistic modules and the
// passwords. Widgets only; checks and OK are in app/SystemSetupPlan.h.

#include <array>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/SystemSetupPlan.h"
#include "app/gui/IniLngDialog.h"

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class TListStringGrid;
class TQtListGrid;

class TSystemSetupDlg : public TIniLngDialog {
  Q_OBJECT
public:
  // freeList removes a list cut from the chain from the main window and
  // destroys it.
  TSystemSetupDlg(TNexComSocket& line, TConfigHost& host, TAccessLock& lock, std::filesystem::path dataFolder,
                  std::function<void(TTrackList*)> freeList, bool showFamilyCodes, QWidget* parent = nullptr);
  ~TSystemSetupDlg() override;

  enum { tabConnection = 0, tabModules = 1, tabPasswords = 2 };
  TListStringGrid& DevicesGrid() const { return *devices_; }
  TListStringGrid& ModulesGrid() const { return *modules_; }
  TQtListGrid* DevicesView() const { return devicesView_; }
  TQtListGrid* ModulesView() const { return modulesView_; }
  // The open cell editor, or nullptr.
  QWidget* CellEditor() const { return editor_; }
  // Opens the cell's editor (as a click does).
  void EditCell(TQtListGrid* view, int c, int r);
  // Checks and takes the open editor's text; false keeps it open.
  bool CommitEditor();
  // OK: the open editor must pass, then what changed is applied.
  void Accept();

protected:
  void LanguageApplied() override;

private:
  void BuildConnection(QWidget* page);
  void BuildModules(QWidget* page);
  void BuildPasswords(QWidget* page);
  void FillDevices();
  void FillModules();
  void TabChanging(int index);
  void UpdateOperatorPanels();
  std::array<std::string, 4> Block(int row, int block) const;

  TNexComSocket& line_;
  TConfigHost& host_;
  TAccessLock& lock_;
  std::filesystem::path dataFolder_;
  std::function<void(TTrackList*)> freeList_;
  TDevicesGridPlan plan_;
  TSystemSetupEdits edits_;
  TSetupTexts texts_;
  bool changed_ = false;
  bool committing_ = false;
  int tab_ = tabConnection;

  QTabWidget* tabs_ = nullptr;
  QLineEdit* loopName_ = nullptr;
  QSpinBox* busGap_ = nullptr;
  std::array<QPushButton*, 5> colorButtons_{};
  std::unique_ptr<TListStringGrid> devices_, modules_;
  TQtListGrid* devicesView_ = nullptr;
  TQtListGrid* modulesView_ = nullptr;
  QSpinBox* moduleCount_ = nullptr;
  QDoubleSpinBox* holdTime_ = nullptr;
  std::array<QLineEdit*, 4> passwords_{};
  std::array<QCheckBox*, 4> removes_{};
  std::array<QWidget*, 3> operatorPanels_{};
  std::array<std::array<QCheckBox*, 7>, 3> rights_{};
  QWidget* editor_ = nullptr;
  TQtListGrid* editorView_ = nullptr;
  int editorCol_ = -1, editorRow_ = -1;
  // The context of the editors' connections: it goes before the widgets,
  // whose focus changes while the dialog is taken down would reach a half
  // destroyed dialog.
  QObject editorContext_;
};
