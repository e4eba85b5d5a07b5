#include "app/ProgressState.h"

#include <algorithm>

TProgressState::TProgressState(TMsClock clock) : clock_(std::move(clock)) {}

void TProgressState::Start(int steps) {
  hideAt_.reset();
  maximum_ = std::max(steps, 0);
  position_ = 0;
  if (!visible_) {
    visible_ = true;
    abortHandler_ = nullptr;
    abortPanelAt_.reset();
    abortPanel_ = false;
  }
}

void TProgressState::Step(int count) { position_ = std::clamp(count, 0, maximum_); }

void TProgressState::End() { hideAt_ = clock_() + HideDelay; }

void TProgressState::ShowProgress(const std::string& lineText, const std::string& deviceText,
                                  int steps, int position, const std::string& actionText) {
  if (lineText.empty() && deviceText.empty() && actionText.empty()) {
    End();
    return;
  }
  lineText_ = lineText;
  deviceText_ = deviceText;
  actionText_ = actionText;
  Start(steps);
  if (steps > 0) Step(position);
}

void TProgressState::ProgressInit(const std::string& lineText, const std::string& deviceText,
                                  const std::string& name, int steps) {
  if (name.empty() || steps == 0) {
    End();
    return;
  }
  lineText_ = lineText;
  deviceText_ = deviceText;
  actionText_ = name;
  if (!scanRunning_) {
    abortHandler_ = nullptr;
    abortPanelAt_.reset();
    abortPanel_ = false;
  }
  Start(steps);
}

void TProgressState::SetAbortHandler(std::function<void()> handler) {
  const bool had = static_cast<bool>(abortHandler_);
  abortHandler_ = std::move(handler);
  abortEnabled_ = true;
  if (!abortHandler_) {
    abortPanelAt_.reset();
    abortPanel_ = false;
  } else if (!had) {
    // A scan sets its handler again with every progress step; only the
    // first one starts the delay, or the panel would never appear.
    abortPanelAt_ = clock_() + AbortPanelDelay;
  }
}

void TProgressState::Abort() {
  abortEnabled_ = false;
  // The handler may set a new one; keep ours alive while it runs.
  std::function<void()> handler = std::move(abortHandler_);
  abortHandler_ = nullptr;
  abortPanelAt_.reset();
  if (handler) handler();
  End();
}

bool TProgressState::Tick() {
  const int64_t now = clock_();
  bool changed = false;
  if (hideAt_ && now >= *hideAt_) {
    hideAt_.reset();
    if (visible_) {
      visible_ = false;
      abortPanel_ = false;
      changed = true;
    }
  }
  if (abortPanelAt_ && now >= *abortPanelAt_ && visible_) {
    abortPanelAt_.reset();
    abortPanel_ = true;
    changed = true;
  }
  return changed;
}

std::optional<int64_t> TProgressState::NextDeadline() const {
  std::optional<int64_t> next = hideAt_;
  if (abortPanelAt_ && visible_ && (!next || *abortPanelAt_ < *next)) next = abortPanelAt_;
  return next;
}

std::string ProgressDeviceText(const std::string& displayName, const std::string& componentName,
                               const std::string& caption) {
  if (componentName != caption) return displayName + ": " + caption;
  return componentName;
}
