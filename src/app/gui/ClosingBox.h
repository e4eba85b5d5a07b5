#pragma once
// Shown while the program closes: its timer runs the closing work in steps
// (first after 100 ms, then every 300 ms), so the box is painted before the
// lines stop, and closes itself after the last step.

#include "app/gui/IniLngDialog.h"

#include <functional>
#include <vector>

class QLabel;
class QTimer;

class TClosingBox : public TIniLngDialog {
  Q_OBJECT
public:
  static constexpr int FirstDelay = 100;
  static constexpr int StepDelay = 300;

  explicit TClosingBox(QWidget* parent = nullptr);

  // Shows "Closing..." (key "Closing" of section) modally and runs the steps
  // in order, one per tick; the tick after the last closes the box with OK.
  // A step that throws is reported and the next one still runs.
  int Execute(const TIniFile* lng, const QString& section, std::vector<std::function<void()>> steps);

  QString Text() const;

private:
  void Tick();

  QLabel* text_;
  QTimer* timer_;
  std::vector<std::function<void()>> steps_;
  size_t next_ = 0;
};
