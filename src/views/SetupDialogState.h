#pragma once

#include <functional>

// The changed flag of a view's setup dialog. The dialog works on copies:
// every edit sets the flag, Apply writes the copies into the view only when
// it is set, OK applies and closes, Cancel closes. A change that was applied
// is offered for saving however the dialog closes.
class TSetupDialogState {
public:
  // After the dialog filled its fields from the view.
  void Reset() {
    FChanged = false;
    FApplied = false;
  }
  void Edited() { FChanged = true; }
  bool Changed() const { return FChanged; }

  // Runs apply when something changed since the last Apply; true when it ran.
  bool Apply(const std::function<void()>& apply) {
    if (!FChanged)
      return false;
    apply();
    FChanged = false;
    FApplied = true;
    return true;
  }

  // After closing: whether the view's setup changed.
  bool ViewChanged() const { return FApplied; }

private:
  bool FChanged = false;
  bool FApplied = false;
};
