#pragma once
// The history windows: "Alarm History", "Communication Errors" and "Device
// Status Messages". Each shows the latest lines of its history, writes every
// line to its report file in the data folder and, with "Auto Popup" ticked,
// shows itself when a line arrives. They live as long as the program and
// are only hidden when closed.

#include "app/Histories.h"
#include "app/gui/IniLngDialog.h"

#include <filesystem>
#include <functional>
#include <string>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

class THistoryBox : public TIniLngDialog {
  Q_OBJECT
public:
  THistoryBox(const QString& name, const QString& caption, const std::filesystem::path& reportFile,
              bool autoPopup, const QString& popupHint, QWidget* parent);

  const THistory& History() const { return history_; }
  THistory& History() { return history_; }
  // Told once when the report file cannot be written (the program log).
  void SetWriteFailedHandler(std::function<void(const std::string&)> handler);

  bool AutoPopup() const;
  void SetAutoPopup(bool on);

  QPlainTextEdit* Memo() const { return memo_; }
  QPushButton* ClearButton() const { return clear_; }
  QPushButton* CloseButton() const { return close_; }
  QCheckBox* AutoPopupBox() const { return autoPopup_; }
  // The lines shown.
  QStringList ShownLines() const;

  // Posts the request to show the window; it is shown modally when the
  // request is handled and the window is hidden, so that a caller inside a
  // notification does not wait for the operator.
  void RequestPopup();

protected:
  void Add(const std::string& text, bool popupAllowed, bool highlight);

private:
  void Popup();
  void ShowLines();

  THistory history_;
  QPlainTextEdit* memo_;
  QPushButton* close_;
  QPushButton* clear_;
  QCheckBox* autoPopup_;
};

class TAlarmMsgBox : public THistoryBox {
  Q_OBJECT
public:
  TAlarmMsgBox(const std::filesystem::path& dataPath, QWidget* parent = nullptr);
  void AddMessage(const std::string& text) { Add(text, true, false); }
};

class TErrorMsgBox : public THistoryBox {
  Q_OBJECT
public:
  TErrorMsgBox(const std::filesystem::path& dataPath, QWidget* parent = nullptr);
  void AddMessage(const std::string& text) { Add(text, true, false); }
};

class TStatusMsgBox : public THistoryBox {
  Q_OBJECT
public:
  TStatusMsgBox(const std::filesystem::path& dataPath, QWidget* parent = nullptr);
  // Only a malfunction message may pop the window up; it is highlighted.
  void AddMessage(const std::string& text, bool malfunction) { Add(text, malfunction, malfunction); }
};
