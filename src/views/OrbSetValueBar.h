#pragma once

#include <QFrame>
#include <memory>

#include "views/CustomSetValueBar.h"
#include "views/QtRefreshTimer.h"

class TAxis;
class TViewHost;

// The set-value bar control: the axis "AxisLeft" at the left, the bar area
// beside it and the caption panel at the bottom, drawn from its
// TCustomSetValueBar.
class TOrbSetValueBar : public QFrame {
  Q_OBJECT
public:
  static constexpr const char* ComponentName = "OrbSetValueBar1";

  explicit TOrbSetValueBar(TViewHost* host, QWidget* parent = nullptr);
  ~TOrbSetValueBar() override;

  TCustomSetValueBar& Logic() { return *FLogic; }
  const TCustomSetValueBar& Logic() const { return *FLogic; }
  TAxis* AxisLeft() const { return FAxis; }
  QWidget* BarArea() const { return FArea; }
  QWidget* CaptionPanel() const { return FCaption; }

protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  void Place();
  void ShowCaption();

  TQtRefreshTimer FTimer;
  TAxis* FAxis;
  QWidget* FArea;
  QWidget* FCaption;
  std::unique_ptr<TCustomSetValueBar> FLogic;
};
