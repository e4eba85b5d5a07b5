#pragma once

#include <functional>
#include <memory>

#include <QTimer>

#include "views/ViewForm.h"
#include "views/controls/QtTextMetrics.h"

class QMdiArea;
class TDiagnostic;
class TListStringGrid;
class TQtListGrid;

// The diagnostic window: memory figures, the lines' counters and the sets'
// entry counts, refreshed every second and logged every ten minutes into
// the data folder. It has no setup and is not stored in configurations.
class TvfDiagnostic : public TViewForm {
  Q_OBJECT
public:
  static constexpr const char* KindName = "vfDiagnostic";

  // now: the date-time clock of the log (tests set their own).
  TvfDiagnostic(const QString& componentName, TViewHost* host, QWidget* parent = nullptr,
                std::function<double()> now = nullptr);
  ~TvfDiagnostic() override;

  TListStringGrid& Grid() const { return *FGrid; }
  TQtListGrid* GridWidget() const { return FGridWidget; }
  TDiagnostic& Logic() const { return *FLogic; }
  QTimer& Timer() { return FTimer; }
  // One refresh, as the timer does it.
  void Tick();

  void ShowSetup() override {}
  void LoadLanguage() override;
  void SaveLanguage(TIniFile* lng) override;

  // "Diagnostic" of the Help menu: a new window in the area.
  static TvfDiagnostic* CreateNew(QMdiArea* area, TViewHost* host, int yCtrlOffset);

protected:
  void resizeEvent(QResizeEvent* e) override;

private:
  // The labels' column fits them; the values share the rest.
  void FitColumns();

  TQtTextMetrics FMetrics;
  std::unique_ptr<TListStringGrid> FGrid;
  TQtListGrid* FGridWidget;
  std::unique_ptr<TDiagnostic> FLogic;
  QTimer FTimer;
};
