#pragma once

#include "views/ViewForm.h"

class QMdiArea;
class TNexDigitView;

// The digital view window.
class TvfDigitView : public TViewForm {
  Q_OBJECT
public:
  static constexpr const char* KindName = "vfDigitView";

  TvfDigitView(const QString& componentName, TViewHost* host, QWidget* parent = nullptr);

  TNexDigitView* DigitView() const { return FDigit; }
  QAction* SensorSetupItem() const { return FSensorSetup; }

  void ReadFromIni(TIniFile& ini, const std::string& section) override;
  void WriteToIni(TIniFile& ini, const std::string& section) override;
  void ShowSetup() override;
  void LoadLanguage() override;
  void SaveLanguage(TIniFile* lng) override;

  // The main window's "Digital" command: a new window in the area, unit
  // "°C", bound to the first track list on the set its name's number gives.
  static TvfDigitView* CreateNew(QMdiArea* area, TViewHost* host, int yCtrlOffset);

private:
  TNexDigitView* FDigit;
  QAction* FSensorSetup;
};
