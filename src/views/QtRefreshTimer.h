#pragma once

#include <QTimer>
#include <functional>

#include "views/TrackBinding.h"

// The refresh timer of a view on Qt: one shot, `ms` after Start.
class TQtRefreshTimer : public TRefreshTimer {
public:
  TQtRefreshTimer(int ms, std::function<void()> expired) {
    FTimer.setSingleShot(true);
    FTimer.setInterval(ms);
    QObject::connect(&FTimer, &QTimer::timeout, [f = std::move(expired)] { f(); });
  }
  void Start() override {
    if (!FTimer.isActive())
      FTimer.start();
  }
  void Stop() override { FTimer.stop(); }
  bool Active() const override { return FTimer.isActive(); }

private:
  QTimer FTimer;
};
