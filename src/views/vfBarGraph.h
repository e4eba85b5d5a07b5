#pragma once

#include <string>

#include "views/ViewForm.h"

class QMdiArea;
class TNexBarGraph;

// The bar graph window.
class TvfBarGraph : public TViewForm {
  Q_OBJECT
public:
  static constexpr const char* KindName = "vfBarGraph";

  TvfBarGraph(const QString& componentName, TViewHost* host, QWidget* parent = nullptr);

  TNexBarGraph* BarGraph() const { return FGraph; }

  void ReadFromIni(TIniFile& ini, const std::string& section) override;
  void WriteToIni(TIniFile& ini, const std::string& section) override;
  void ShowSetup() override;
  void LoadLanguage() override;
  void SaveLanguage(TIniFile* lng) override;

  // The main window's "BarGraph" command: a new window in the area with a
  // bar per track or per set of the first track list.
  static TvfBarGraph* CreateNew(QMdiArea* area, TViewHost* host, int yCtrlOffset);

private:
  TNexBarGraph* FGraph;
  // The axis name the language file gave last: a name the operator chose
  // instead stays.
  std::string FDefaultAxisName = "Temperature";
};
