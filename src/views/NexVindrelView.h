#pragma once

#include <memory>

#include "views/CustomVindrelView.h"
#include "views/QtListGrid.h"
#include "views/QtRefreshTimer.h"
#include "views/controls/QtTextMetrics.h"

class TViewHost;

// The instruments and bus masters of the program as the bus list sees them.
class TDeviceVindrelSources : public TVindrelSources {
public:
  std::unique_ptr<TVindrelInstrument> Instrument(TNexComponent* root) override;
  std::optional<std::vector<std::string>> Groups(TNexComponent* listRoot) override;
};

// What the bus list control holds before its grid widget is made.
class TVindrelViewParts {
protected:
  explicit TVindrelViewParts(TViewHost* host);
  TQtTextMetrics FMetrics;
  TQtRefreshTimer FTimer;
  TDeviceVindrelSources FSources;
  TCustomVindrelView FLogic;
};

// The bus list control: its grid drawn, never scrolled or logged.
class TNexVindrelView : private TVindrelViewParts, public TQtListGrid {
public:
  explicit TNexVindrelView(TViewHost* host, QWidget* parent = nullptr);
  ~TNexVindrelView() override;

  TCustomVindrelView& Logic() { return FLogic; }
  const TCustomVindrelView& Logic() const { return FLogic; }

protected:
  void resizeEvent(QResizeEvent* e) override;
};
