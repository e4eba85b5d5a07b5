#pragma once
// Asks for the password of the access check. The field is masked, starts
// empty every time and is emptied again when the dialog closes.

#include "app/AccessLock.h"
#include "app/gui/IniLngDialog.h"

#include <optional>
#include <string>

class QLineEdit;

class TPasswordDlg : public TIniLngDialog {
  Q_OBJECT
public:
  explicit TPasswordDlg(QWidget* parent = nullptr);

  // Shows the dialog modally with the caller's language file; the entered
  // text when confirmed, nullopt when cancelled.
  std::optional<std::string> Execute(const TIniFile* lng);
  // The prompt for TAccessLock: shows this dialog with the language file
  // that *lng holds at that moment.
  TPasswordPrompt Prompt(const TIniFile* const* lng);

  QLineEdit* PasswordEdit() const { return edit_; }

private:
  QLineEdit* edit_;
};
