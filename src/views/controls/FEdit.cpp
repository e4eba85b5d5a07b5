#include "views/controls/FEdit.h"

#include <QApplication>
#include <QKeyEvent>

#include "views/controls/QtTextMetrics.h"

TFEdit::TFEdit(QWidget* parent) : QLineEdit(parent) {
  FModel.OnValue = [this] {
    ShowModel();
    if (OnValue)
      OnValue();
  };
  connect(this, &QLineEdit::textEdited, this, &TFEdit::Edited);
  ShowModel();
}

void TFEdit::ShowModel() {
  const QString text = ToQString(FModel.Text());
  if (text != this->text())
    setText(text);
}

void TFEdit::SetDecimals(int d) {
  FModel.SetDecimals(d);
  ShowModel();
}

void TFEdit::SetFormatFunc(TFEditModel::TFormatFunc f) {
  FModel.SetFormatFunc(std::move(f));
  ShowModel();
}

void TFEdit::SetDisabledString(const QString& s) {
  FModel.SetDisabledString(ToStdString(s));
  ShowModel();
}

void TFEdit::SetShowDisabledString(bool b) {
  FModel.SetShowDisabledString(b);
  ShowModel();
}

void TFEdit::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // Enter commits here and goes no further (not to the dialog's default button).
    FModel.Commit();
    e->accept();
    return;
  }
  for (const char32_t ch : e->text().toUcs4()) {
    if (!FModel.AcceptsKey(ch)) {
      QApplication::beep();
      e->accept();
      return;
    }
  }
  QLineEdit::keyPressEvent(e);
}

void TFEdit::Edited(const QString& text) {
  const int caretBytes = static_cast<int>(text.left(cursorPosition()).toUtf8().size());
  const TFEditModel::TEdit r = FModel.TextEdited(ToStdString(text), caretBytes);
  const QString shown = ToQString(r.Text);
  if (shown != text) {
    setText(shown);
    setCursorPosition(static_cast<int>(QString::fromUtf8(r.Text.data(), r.Caret).size()));
  }
}

void TFEdit::focusOutEvent(QFocusEvent* e) {
  if (FModel.Modified())
    FModel.Commit();
  QLineEdit::focusOutEvent(e);
}

void TFEdit::changeEvent(QEvent* e) {
  if (e->type() == QEvent::EnabledChange) {
    FModel.SetEnabled(isEnabled());
    ShowModel();
  }
  QLineEdit::changeEvent(e);
}
