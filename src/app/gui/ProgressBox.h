#pragma once
// The communication progress box. Start, step and end arrive as posted
// requests, so that a caller inside a notification never waits for the box;
// TProgressState decides what the box shows.

#include "app/ProgressState.h"
#include "app/gui/IniLngDialog.h"

#include <functional>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class TProgressBox : public TIniLngDialog {
  Q_OBJECT
public:
  explicit TProgressBox(QWidget* parent = nullptr, TMsClock clock = SteadyMilliseconds);

  // Posted requests.
  void Start(int steps);
  void Step(int count);
  void End();
  void ShowProgress(const QString& lineText, const QString& deviceText, int steps, int position,
                    const QString& actionText);
  // A line's progress notifications (deviceText from ProgressDeviceText).
  void OnProgressInit(const QString& lineText, const QString& deviceText, const QString& name, int number);
  void OnProgress(int count);

  // Posted too: the "Abort" panel appears one second after it arrived
  // while the box is shown.
  void SetAbortHandler(std::function<void()> handler);

  // Posted too (TProgressState::SetScanRunning). Outside a scan the box is
  // modal to its window; during one it blocks nothing.
  void SetScanRunning(bool on);

  // Applies the delays that have run out (the box's timer calls it).
  void CheckTimers();

  const TProgressState& State() const { return state_; }
  QPushButton* AbortButton() const { return abort_; }
  QFrame* AbortPanel() const { return abortPanel_; }
  QProgressBar* Bar() const { return bar_; }

private:
  template <class F>
  void Post(F&& f);
  void Refresh();

  TMsClock clock_;
  TProgressState state_;
  QLabel* line_;
  QLabel* device_;
  QLabel* action_;
  QProgressBar* bar_;
  QFrame* abortPanel_;
  QPushButton* abort_;
  QTimer* timer_;
};
