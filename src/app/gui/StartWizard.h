#pragma once
// The start-up wizard: builds a first configuration on the main window's
// first line. Which page follows which comes from WizardPlan; its texts come
// from the language file (section "StartWizard").

#include "app/WizardPlan.h"
#include "app/gui/IniLngDialog.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QTreeWidget;
class QWidget;
class TMainForm;
class TNexComSocket;

class TStartWizard : public TIniLngDialog {
public:
  static constexpr const char* HelpTopic = "wizd";

  explicit TStartWizard(TMainForm& main, QWidget* parent = nullptr);

  int Page() const;
  QPushButton* ContinueButton() const { return continue_; }
  QPushButton* BackButton() const { return back_; }
  QPushButton* HelpButton() const { return help_; }
  // The ports found at start; a path typed into it is given a number.
  QComboBox* PortBox() const { return ports_; }
  QTreeWidget* FoundTree() const { return found_; }
  // The family codes under the pictures of the first page, and what the
  // found page shows beside its pictures ("QJ: 2").
  QStringList FamilyPictures() const;
  QStringList FoundPictures() const;
  bool LaunchSystemSetup() const;

  // Closing without Finish stops a running scan and keeps the line.
  void reject() override;

protected:
  void LanguageApplied() override;

private:
  TNexComSocket& Line() const;
  bool Multi() const;
  bool Hart() const;
  TWizardChoice Choice() const;
  void ChooseProtocol(const QString& name);
  void ChoosePort(int index);
  void ChooseTypedPort();
  void Continue();
  void Back();
  void ShowPage(int page);
  void FillScanList();
  void ScanListEdited(int row);
  bool ScanListHasEntry() const;
  void StartScan(const TWizardStep& step);
  void ShowFoundDevices();
  bool ReadScanList();
  void SaveSettings();

  TMainForm& main_;
  TWizardSettings settings_;
  QString continueText_, finishText_;
  QStackedWidget* pages_ = nullptr;
  QListWidget* protocols_ = nullptr;
  QComboBox* ports_ = nullptr;
  QGridLayout* familyPictures_ = nullptr;
  QRadioButton* single_ = nullptr;
  QRadioButton* multi_ = nullptr;
  QRadioButton* choices_[5] = {};
  QSpinBox* loopSize_ = nullptr;
  QComboBox* bauds_ = nullptr;
  QTableWidget* scanList_ = nullptr;
  QCheckBox* tagMode_ = nullptr;
  QGridLayout* foundPictures_ = nullptr;
  QTreeWidget* found_ = nullptr;
  QCheckBox* launchSetup_ = nullptr;
  QPushButton* help_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* continue_ = nullptr;
};
