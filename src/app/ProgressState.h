#pragma once
// What the communication progress box shows, and when. The box itself only
// mirrors this state; the hide delay and the abort panel delay run on the
// injected clock, and the box calls Tick when NextDeadline has come.

#include "app/MsClock.h"

#include <functional>
#include <optional>
#include <string>

class TProgressState {
public:
  static constexpr int64_t HideDelay = 500;         // after an end, unless a new start comes
  static constexpr int64_t AbortPanelDelay = 1000;  // after an abort handler was set

  explicit TProgressState(TMsClock clock = SteadyMilliseconds);

  // Stops the hide delay, resets the bar to maximum steps (shown only when
  // steps > 0) and shows the box when it is hidden; showing it clears the
  // abort handler and hides the abort panel.
  void Start(int steps);
  void Step(int count);  // the bar position, limited to 0 .. maximum
  void End();            // the box hides HideDelay ms later

  // Any text set: sets the three texts, starts with steps and, when
  // steps > 0, steps to position. No text: ends.
  void ShowProgress(const std::string& lineText, const std::string& deviceText, int steps,
                    int position, const std::string& actionText);
  // A line's progress notification: an empty name or 0 steps ends; else
  // the texts are set, the abort handler removed (not while a scan runs: a
  // device's progress inside the scan keeps the scan's handler) and steps
  // started.
  void ProgressInit(const std::string& lineText, const std::string& deviceText,
                    const std::string& name, int steps);

  // The abort panel appears AbortPanelDelay ms after the first handler was
  // set while the box is shown; setting another one keeps that time.
  void SetAbortHandler(std::function<void()> handler);
  // The "Abort" button: disables itself, calls the handler and ends.
  void Abort();
  // A scan of the line runs: its devices' progress keeps the scan's abort
  // handler, and the box need not block the window (nothing the operator
  // may still do changes the line).
  void SetScanRunning(bool on) { scanRunning_ = on; }
  bool ScanRunning() const { return scanRunning_; }

  // Applies the delays that have run out; returns true when anything changed.
  bool Tick();
  // When Tick has something to do next, on the clock; nullopt for never.
  std::optional<int64_t> NextDeadline() const;

  bool Visible() const { return visible_; }
  bool BarVisible() const { return maximum_ > 0; }
  int Maximum() const { return maximum_; }
  int Position() const { return position_; }
  bool AbortPanelVisible() const { return abortPanel_; }
  bool AbortEnabled() const { return abortEnabled_; }
  const std::string& LineText() const { return lineText_; }
  const std::string& DeviceText() const { return deviceText_; }
  const std::string& ActionText() const { return actionText_; }

private:
  TMsClock clock_;
  bool visible_ = false;
  int maximum_ = 0;
  int position_ = 0;
  std::optional<int64_t> hideAt_;
  std::function<void()> abortHandler_;
  std::optional<int64_t> abortPanelAt_;
  bool abortPanel_ = false;
  bool abortEnabled_ = true;
  bool scanRunning_ = false;
  std::string lineText_, deviceText_, actionText_;
};

// The device line of the progress box: the display name, ": " and the
// caption when the caption is not just the component name, else the
// component name.
std::string ProgressDeviceText(const std::string& displayName, const std::string& componentName,
                               const std::string& caption);
