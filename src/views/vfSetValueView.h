#pragma once

#include "views/ViewForm.h"

class QMdiArea;
class TOrbSetValueBar;

// The set-value view window: one set-value bar filling its panel.
class TvfSetValueView : public TViewForm {
  Q_OBJECT
public:
  static constexpr const char* KindName = "vfSetValueView";

  TvfSetValueView(const QString& componentName, TViewHost* host, QWidget* parent = nullptr);

  TOrbSetValueBar* Bar() const { return FBar; }
  QAction* ResetHoldItem() const { return FResetHold; }
  QAction* SensorSetupItem() const { return FSensorSetup; }

  void ReadFromIni(TIniFile& ini, const std::string& section) override;
  void WriteToIni(TIniFile& ini, const std::string& section) override;
  void ShowSetup() override;
  void LoadLanguage() override;
  void SaveLanguage(TIniFile* lng) override;

  // The main window's "SetValue View" command: a new window in the area, unit
  // "°C", on the set its name's number gives, the axis over the recorded
  // range of the set's first track around its middle.
  static TvfSetValueView* CreateNew(QMdiArea* area, TViewHost* host, int yCtrlOffset);

private:
  TOrbSetValueBar* FBar;
  QAction* FResetHold;
  QAction* FSensorSetup;
};
