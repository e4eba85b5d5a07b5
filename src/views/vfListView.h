#pragma once

#include <memory>

#include "views/ViewForm.h"

class QLabel;
class QMdiArea;
class QPushButton;
class TListViewTrigger;
class TNexListView;
class TQtListGrid;

// The record list window: a title line, the list, and a status panel with
// "Start Recording" and "Pause Update"; its trigger logic records between
// trigger events.
class TvfListView : public TViewForm {
  Q_OBJECT
public:
  static constexpr const char* KindName = "vfListView";

  TvfListView(const QString& componentName, TViewHost* host, QWidget* parent = nullptr);
  ~TvfListView() override;

  TNexListView& List() const;
  TListViewTrigger& Trigger() const;
  TQtListGrid* Grid() const;
  QLabel* TitlePanel() const;
  QWidget* RecordingPanel() const;
  QPushButton* RecordingButton() const;
  QPushButton* UpdateButton() const;

  QString Title() const;
  void SetTitle(const QString& title);

  void ReadFromIni(TIniFile& ini, const std::string& section) override;
  void WriteToIni(TIniFile& ini, const std::string& section) override;
  void ShowSetup() override;
  void LoadLanguage() override;
  void SaveLanguage(TIniFile* lng) override;

  void RecordingClick();
  void UpdateClick();
  // After the list or the trigger changed: captions and picture follow.
  void Refresh();

  // The main window's "Record List" command.
  static TvfListView* CreateNew(QMdiArea* area, TViewHost* host, int yCtrlOffset);

protected:
  void changeEvent(QEvent* e) override;

private:
  struct TParts;
  std::unique_ptr<TParts> FParts;
};
