#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "views/CustomDigitView.h"
#include "views/QtRefreshTimer.h"
#include "views/controls/QtTextMetrics.h"

class QLabel;
class TViewHost;

// The digital view control: a title line over the value area, drawn from
// its TCustomDigitView.
class TNexDigitView : public QWidget {
  Q_OBJECT
public:
  explicit TNexDigitView(TViewHost* host, QWidget* parent = nullptr);

  TCustomDigitView& Logic() { return *FLogic; }
  const TCustomDigitView& Logic() const { return *FLogic; }
  QWidget* ValueArea() const { return FValue; }
  // How many times the value was refreshed from the track (for tests).
  int RefreshCount() const { return FRefreshes; }

  std::function<void()> OnTitleChanged;

protected:
  void resizeEvent(QResizeEvent* e) override;

private:
  void ShowTitle();
  void ShowLayout();
  void ShowColors();

  TQtTextMetrics FMetrics;
  TQtRefreshTimer FTimer;
  std::unique_ptr<TCustomDigitView> FLogic;
  QLabel* FTitle;
  QWidget* FValue;
  int FRefreshes = 0;
};
