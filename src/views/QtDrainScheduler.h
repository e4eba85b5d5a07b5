#pragma once

#include <QMetaObject>
#include <QObject>
#include <functional>

#include "views/DrainScheduler.h"

// The drain on Qt: a queued call on the owning widget. Qt drops the call
// with its context object, so a graph closed with work pending is never
// called back; keep the scheduler a member of that object.
class TQtDrainScheduler : public TDrainScheduler {
public:
  TQtDrainScheduler(QObject* owner, std::function<void()> drain) : FOwner(owner), FDrain(std::move(drain)) {}
  void Request() override {
    if (FPending)
      return;
    FPending = true;
    QMetaObject::invokeMethod(
        FOwner,
        [this] {
          FPending = false;
          FDrain();
        },
        Qt::QueuedConnection);
  }

private:
  QObject* FOwner;
  std::function<void()> FDrain;
  bool FPending = false;
};
