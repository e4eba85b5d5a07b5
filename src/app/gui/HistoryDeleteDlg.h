#pragma once
// Deletes chosen configuration files of the recent list together with their
// device setup files.

#include "app/gui/IniLngDialog.h"

#include <memory>
#include <string>
#include <vector>

class QListWidget;
class THistoryDelete;

class THistoryDeleteDlg : public TIniLngDialog {
  Q_OBJECT
public:
  explicit THistoryDeleteDlg(QWidget* parent = nullptr);
  ~THistoryDeleteDlg() override;

  // Shows recent (the first entry selected) and returns the entries that
  // remain: the new recent list. inUse: the setup folders of the loaded
  // configuration, which stay.
  std::vector<std::string> Execute(const std::vector<std::string>& recent, const std::vector<std::string>& inUse);

  QListWidget* List() const { return list_; }
  // What "Delete" does, for the selected entries, after the operator
  // confirmed the list of what goes.
  void DeleteSelected();

private:
  void Fill();

  QListWidget* list_;
  std::unique_ptr<THistoryDelete> deleter_;
};
