#pragma once
// The start-up wizard: builds a first configuration on the main window's
// first line. Which page follows which comes from WizardPlan.

#include <QDialog>

#include "app/WizardPlan.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QTreeWidget;
class TMainForm;
class TNexComSocket;

class TStartWizard : public QDialog {
public:
  explicit TStartWizard(TMainForm& main, QWidget* parent = nullptr);

  int Page() const;
  QPushButton* ContinueButton() const { return continue_; }
  QPushButton* BackButton() const { return back_; }
  QTreeWidget* FoundTree() const { return found_; }
  bool LaunchSystemSetup() const;

  // Closing without Finish stops a running scan and keeps the line.
  void reject() override;

private:
  TNexComSocket& Line() const;
  bool Multi() const;
  TWizardChoice Choice() const;
  void ChooseProtocol(const QString& name);
  void ChoosePort(int index);
  void Continue();
  void Back();
  void ShowPage(int page);
  void StartScan(const TWizardStep& step);
  void ShowFoundDevices();
  bool ReadScanList();
  void SaveSettings();

  TMainForm& main_;
  TWizardSettings settings_;
  QStackedWidget* pages_ = nullptr;
  QListWidget* protocols_ = nullptr;
  QComboBox* ports_ = nullptr;
  QRadioButton* single_ = nullptr;
  QRadioButton* multi_ = nullptr;
  QRadioButton* choices_[5] = {};
  QSpinBox* loopSize_ = nullptr;
  QComboBox* bauds_ = nullptr;
  QTableWidget* scanList_ = nullptr;
  QCheckBox* tagMode_ = nullptr;
  QTreeWidget* found_ = nullptr;
  QCheckBox* launchSetup_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* continue_ = nullptr;
};
