#pragma once

#include "views/ViewForm.h"

class QMdiArea;
class TOrbRndInstrument;

// The instrument view window: one round instrument filling its panel.
class TvfInstrumentView : public TViewForm {
  Q_OBJECT
public:
  static constexpr const char* KindName = "vfInstrumentView";

  TvfInstrumentView(const QString& componentName, TViewHost* host, QWidget* parent = nullptr);

  TOrbRndInstrument* Instrument() const { return FInstrument; }
  QAction* ResetHoldItem() const { return FResetHold; }
  QAction* SensorSetupItem() const { return FSensorSetup; }

  void ReadFromIni(TIniFile& ini, const std::string& section) override;
  void WriteToIni(TIniFile& ini, const std::string& section) override;
  void ShowSetup() override;
  void LoadLanguage() override;
  void SaveLanguage(TIniFile* lng) override;

  // The main window's "Instrument View" command: a new window in the area
  // on the set its name's number gives, with the range and unit of the
  // instrument behind it.
  static TvfInstrumentView* CreateNew(QMdiArea* area, TViewHost* host, int yCtrlOffset);

private:
  TOrbRndInstrument* FInstrument;
  QAction* FResetHold;
  QAction* FSensorSetup;
};
