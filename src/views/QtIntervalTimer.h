#pragma once

#include <QTimer>
#include <functional>

#include "views/ListViewTrigger.h"

// A repeating timer on Qt.
class TQtIntervalTimer : public TIntervalTimer {
public:
  explicit TQtIntervalTimer(std::function<void()> tick) {
    QObject::connect(&FTimer, &QTimer::timeout, [f = std::move(tick)] { f(); });
  }
  void SetInterval(int ms) override { FTimer.setInterval(ms); }
  int Interval() const override { return FTimer.interval(); }
  void Start() override { FTimer.start(); }
  void Stop() override { FTimer.stop(); }
  bool Active() const override { return FTimer.isActive(); }

private:
  QTimer FTimer;
};
