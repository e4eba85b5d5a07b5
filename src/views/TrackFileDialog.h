#pragma once

#include <QFileDialog>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class TTrackList;

// The file dialogs of track files: the toolkit's own (not the desktop's)
// dialog with a panel "MemoPanel" beside the file list that shows a file's
// name, interval and comment lines.
class TCustomTrackFileDialog : public QFileDialog {
  Q_OBJECT
public:
  TCustomTrackFileDialog(QWidget* parent, const QString& title, const QString& folder);

  QLabel* NameLabel() const { return FName; }
  QLabel* IntervalLabel() const { return FInterval; }
  QPlainTextEdit* Memo() const { return FMemo; }

protected:
  void SetMemoLines(const std::vector<std::string>& lines);

private:
  QLabel* FName;
  QLabel* FInterval;
  QPlainTextEdit* FMemo;
};

// Opening: the memo is read-only and shows the current file's header.
class TOpenTrackFileDialog : public TCustomTrackFileDialog {
  Q_OBJECT
public:
  TOpenTrackFileDialog(QWidget* parent, const QString& title, const QString& folder);
  // Shows the header of the file (as the dialog does for its current one).
  void ShowFile(const QString& path);
};

// Saving a list: its caption and interval, its comment lines to edit.
class TSaveTrackFileDialog : public TCustomTrackFileDialog {
  Q_OBJECT
public:
  TSaveTrackFileDialog(const TTrackList& list, QWidget* parent, const QString& title, const QString& folder);
  // After closing: whether the memo was edited, and its lines.
  bool MemoModified() const { return FModified; }
  const std::vector<std::string>& MemoLines() const { return FLines; }

  void done(int result) override;

private:
  bool FModified = false;
  std::vector<std::string> FLines;
};
