#pragma once

#include <QLineEdit>
#include <functional>

#include "views/controls/FEditModel.h"

// The numeric edit field of the setup dialogs.
class TFEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TFEdit(QWidget* parent = nullptr);

  TFEditModel& Model() { return FModel; }
  double Value() const { return FModel.Value(); }
  void SetValue(double v) { FModel.SetValue(v); }
  void SetMin(double v) { FModel.SetMin(v); }
  void SetMax(double v) { FModel.SetMax(v); }
  void SetDecimals(int d);
  void SetFormatFunc(TFEditModel::TFormatFunc f);
  void SetDisabledString(const QString& s);
  void SetShowDisabledString(bool b);

  // Once per commit (Enter, or leaving the field after typing).
  std::function<void()> OnValue;

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void changeEvent(QEvent* e) override;

private:
  void ShowModel();
  void Edited(const QString& text);

  TFEditModel FModel;
};
