#pragma once
// Deletes chosen configuration files of the recent list together with their
// device setup files.

#include "app/gui/IniLngDialog.h"

#include <filesystem>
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
  // remain: the new recent list.
  std::vector<std::string> Execute(const std::vector<std::string>& recent,
                                   const std::filesystem::path& dataPath);

  QListWidget* List() const { return list_; }
  // What "Delete" does, for the selected entries.
  void DeleteSelected();

private:
  void Fill();

  QListWidget* list_;
  std::unique_ptr<THistoryDelete> deleter_;
};
