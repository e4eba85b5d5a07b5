#pragma once

#include <string>

#include "views/ViewForm.h"

class QLabel;
class QMdiArea;
class TNexVindrelView;

// The bus list window: a title panel (shown while the view is fixed) over
// the list.
class TvfVindrelView : public TViewForm {
  Q_OBJECT
public:
  static constexpr const char* KindName = "vfVindrelView";

  TvfVindrelView(const QString& componentName, TViewHost* host, QWidget* parent = nullptr);

  TNexVindrelView* VindrelView() const { return FList; }
  QLabel* TitlePanel() const { return FTitle; }
  QString Title() const;
  void SetTitle(const QString& title);

  void ReadFromIni(TIniFile& ini, const std::string& section) override;
  void WriteToIni(TIniFile& ini, const std::string& section) override;
  void ShowSetup() override;
  void LoadLanguage() override;
  void SaveLanguage(TIniFile* lng) override;

  // The main window's "Vindrel List" command: a row per set of the first
  // track list, scale and type columns hidden.
  static TvfVindrelView* CreateNew(QMdiArea* area, TViewHost* host, int yCtrlOffset);

private:
  TNexVindrelView* FList;
  QLabel* FTitle;
};
