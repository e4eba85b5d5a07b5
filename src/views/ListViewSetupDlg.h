#pragma once

#include <QPointer>
#include <vector>

#include "app/gui/IniLngDialog.h"
#include "views/ListViewTrigger.h"
#include "views/NexVindrelView.h"
#include "views/SetupDialogState.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;
class TTrackList;
class TvfListView;

// "Records List Setup": source, columns, file and its options, triggers.
class TListViewSetupDlg : public TIniLngDialog {
  Q_OBJECT
public:
  // owner must be a record list window (else EViewDialogError).
  explicit TListViewSetupDlg(QWidget* owner);

  bool ViewChanged() const { return FState.ViewChanged(); }
  TvfListView* View() const { return FView; }

  QLineEdit* TitleEdit() const { return FTitle; }
  QComboBox* SourceList() const { return FSource; }
  QLineEdit* FileNameEdit() const { return FFile; }
  QComboBox* Separator() const { return FSeparator; }
  QLineEdit* IntervalEdit() const { return FInterval; }
  QCheckBox* Alarm() const { return FAlarm; }
  QCheckBox* StatusPanel() const { return FPanel; }
  QCheckBox* AppendToFile() const { return FAppend; }
  QCheckBox* NewFileEveryDay() const { return FDaily; }
  QCheckBox* IncludeDate() const { return FDate; }
  QCheckBox* TriggeredRecording() const { return FTriggered; }
  QPushButton* TriggerMenu() const { return FTriggerMenu; }
  QPushButton* OkButton() const { return FOk; }
  QPushButton* ApplyButton() const { return FApply; }
  // The device selection's box of track t of set s, or nullptr.
  QCheckBox* TrackBox(int s, int t) const;

  // The copies the trigger dialog edits.
  TTriggerEvents TrgOn, TrgOff;
  int PreLines = 0, PostLines = 0;
  void Edited() { FState.Edited(); }

  // False when a check kept the dialog open.
  bool Apply();
  TTrackList* ChosenList() const;

private:
  void BuildMatrix();
  void SelectionChanged();
  bool FileChecksPass(const std::string& file);

  TvfListView* FView;
  TSetupDialogState FState;
  TDeviceVindrelSources FSources;
  std::vector<TTrackList*> FLists;
  std::vector<int> FSets, FTracks;  // the ticked boxes, in matrix order
  const TTrackList* FShownList = nullptr;  // the list they refer to
  std::string FFolder;
  QLineEdit* FTitle;
  QComboBox* FSource;
  QLineEdit* FFile;
  QPushButton* FBrowse;
  QComboBox* FSeparator;
  QLineEdit* FInterval;
  QCheckBox *FAlarm, *FPanel, *FAppend, *FDaily, *FDate, *FTriggered;
  QPushButton* FTriggerMenu;
  QWidget* FMatrixHost;
  QGridLayout* FMatrix = nullptr;
  std::vector<std::vector<QCheckBox*>> FBoxes;
  QPushButton *FOk, *FCancel, *FApply;
};
