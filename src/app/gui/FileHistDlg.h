#pragma once
// Chooses a configuration file from the recent list, or through the file
// dialog when there is no list to choose from.

#include "app/gui/IniLngDialog.h"

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;

class TFileHistDlg : public TIniLngDialog {
  Q_OBJECT
public:
  // Shows the file dialog; the chosen file, empty when cancelled.
  using TFileChooser = std::function<QString(QWidget* parent, const QString& title, const QString& dir)>;

  explicit TFileHistDlg(QWidget* parent = nullptr);

  void SetInitialDir(const QString& dir) { initialDir_ = dir; }
  void SetFileName(const std::string& name) { fileName_ = name; }
  const std::string& FileName() const { return fileName_; }
  // Replaces the file dialog (the default is Qt's own).
  void SetFileChooser(TFileChooser chooser) { chooser_ = std::move(chooser); }

  // With more than one recent file the list is shown, else only the file
  // dialog. True when the user confirmed a choice; FileName then holds it.
  // After the list, FileName is the first recent file when none was chosen.
  bool Execute(const std::vector<std::string>& recent);

  QListWidget* List() const { return list_; }
  QString StatusText() const;

private:
  bool Browse();

  QListWidget* list_;
  QLabel* status_;
  QString initialDir_;
  std::string fileName_;
  TFileChooser chooser_;
};
