#pragma once

#include <QFrame>
#include <functional>

#include "views/controls/Colors.h"
#include "views/controls/SpinEditModel.h"

class QLabel;
class QLineEdit;
class QToolButton;

// A spin field: an edit with a unit caption and spin buttons; dragging the
// mouse vertically over the edit changes the position too.
class TMySpinEdit : public QFrame {
  Q_OBJECT
public:
  explicit TMySpinEdit(QWidget* parent = nullptr);

  TSpinEditModel& Model() { return FModel; }
  double Position() const { return FModel.Position(); }
  void SetPosition(double v) { FModel.SetPosition(v); }
  void SetCaption(const QString& unit);
  void SetSpinButtonsVisible(bool b);
  void SetColorFocus(TColor c);
  void SetColorNoFocus(TColor c);
  QLineEdit* Edit() const { return FEdit; }

  // Every change of the position.
  std::function<void()> OnChange;

protected:
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  void ShowPosition();
  void ShowFrame(bool focus);

  TSpinEditModel FModel;
  QLineEdit* FEdit;
  QLabel* FCaption;
  QToolButton* FUp;
  QToolButton* FDown;
  TColor FColorFocus = clWhite;
  TColor FColorNoFocus = clWindow;
  bool FDragging = false;
  int FLastY = 0;
};
