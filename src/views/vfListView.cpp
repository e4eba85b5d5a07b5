#include "views/vfListView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Language.h"
#include "recording/IniFile.h"
#include "recording/TrackList.h"
#include "views/ListView.h"
#include "views/ListViewSetup.h"
#include "views/ListViewSetupDlg.h"
#include "views/ListViewTrigger.h"
#include "views/QtDrainScheduler.h"
#include "views/QtIntervalTimer.h"
#include "views/QtListGrid.h"
#include "views/ViewHost.h"
#include "views/controls/QtTextMetrics.h"

namespace {
constexpr const char* LngSection = "RecordsList";
}

struct TvfListView::TParts {
  TParts(TvfListView* w, TViewHost* host)
      : Drain(w, [w] { w->FParts->List.DrainQueue(); w->Refresh(); }),
        List(Drain, &Metrics, host, FromQFont(w->font(), TFontRecord{})),
        RecTimer([w] { w->FParts->Trigger.RecordingTick(); w->Refresh(); }),
        Cycle([w] { w->FParts->Trigger.CycleTick(); }),
        Length([w] { w->FParts->Trigger.LengthTick(); }),
        Trigger(List, RecTimer, Cycle, Length) {}
  TQtTextMetrics Metrics;
  TQtDrainScheduler Drain;
  TNexListView List;
  TQtIntervalTimer RecTimer, Cycle, Length;
  TListViewTrigger Trigger;
  TQtListGrid* Grid = nullptr;
  QLabel* Title = nullptr;
  QWidget* Panel = nullptr;
  QPushButton* Recording = nullptr;
  QPushButton* Update = nullptr;
  std::string StartRec = "Start Recording", StopRec = "Stop Recording";
  std::string PauseUpdate = "Pause Update", ContUpdate = "Continue Update";
};

TvfListView::TvfListView(const QString& componentName, TViewHost* host, QWidget* parent)
    : TViewForm(componentName, host, parent), FParts(std::make_unique<TParts>(this, host)) {
  TParts& p = *FParts;
  p.List.SetFileName("TextExport.Txt");
  p.List.SaveTimeStampColor = clBlue;
  p.Grid = new TQtListGrid(p.List, ViewPanel());
  p.Grid->setObjectName("ListView");
  p.Title = new QLabel(ViewPanel());
  p.Title->setObjectName("Title");
  p.Title->setAlignment(Qt::AlignCenter);
  p.Title->setFixedHeight(p.Grid->RowHeight());
  p.Title->hide();
  p.Panel = new QWidget(ViewPanel());
  p.Panel->setObjectName("RecordingPanel");
  p.Recording = new QPushButton(p.Panel);
  p.Recording->setObjectName("btnRecording");
  p.Update = new QPushButton(p.Panel);
  p.Update->setObjectName("btnUpdate");
  auto* buttons = new QHBoxLayout(p.Panel);
  buttons->setContentsMargins(2, 2, 2, 2);
  buttons->addWidget(p.Recording);
  buttons->addWidget(p.Update);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(ViewPanel());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(p.Title);
  layout->addWidget(p.Grid, 1);
  layout->addWidget(p.Panel);
  SetDescriptor("Records List");
  setWindowTitle("Records List");
  connect(p.Recording, &QPushButton::clicked, this, [this] { RecordingClick(); });
  connect(p.Update, &QPushButton::clicked, this, [this] { UpdateClick(); });
  p.List.OnPausedChanged = [this] { Refresh(); };
  p.List.OnFileError = [](const std::string& error) {
    ShowMessage(nullptr, "", error, mbOK, "Error");
  };
  p.Trigger.OnStateChanged = [this] { Refresh(); };
  Refresh();
}

TvfListView::~TvfListView() = default;

TNexListView& TvfListView::List() const { return FParts->List; }
TListViewTrigger& TvfListView::Trigger() const { return FParts->Trigger; }
TQtListGrid* TvfListView::Grid() const { return FParts->Grid; }
QLabel* TvfListView::TitlePanel() const { return FParts->Title; }
QWidget* TvfListView::RecordingPanel() const { return FParts->Panel; }
QPushButton* TvfListView::RecordingButton() const { return FParts->Recording; }
QPushButton* TvfListView::UpdateButton() const { return FParts->Update; }

QString TvfListView::Title() const { return FParts->Title->text(); }

void TvfListView::SetTitle(const QString& title) {
  FParts->Title->setText(title);
  if (!isMinimized())
    setWindowTitle(title);
}

void TvfListView::Refresh() {
  TParts& p = *FParts;
  p.Recording->setText(QString::fromStdString(p.Trigger.RecordingRuns() ? p.StopRec : p.StartRec));
  p.Update->setText(QString::fromStdString(p.List.UpdatePaused() ? p.ContUpdate : p.PauseUpdate));
  p.Recording->setEnabled(!p.List.FileName().empty());
  if (isMinimized())
    setWindowTitle(QString::fromStdString(p.List.Cell(0, 0)));
  p.Grid->Changed();
}

void TvfListView::changeEvent(QEvent* e) {
  TViewForm::changeEvent(e);
  if (e->type() == QEvent::WindowStateChange && !isMinimized())
    setWindowTitle(Title());
}

void TvfListView::RecordingClick() {
  const TIniFile* lng = Host() ? Host()->LanguageFile() : nullptr;
  try {
    FParts->Trigger.RecordingClick([lng](const std::string& name) {
      return ShowMessage(lng, "FileOverwrite", "   File # already exists!   \\n   It will be overwritten", mbYesNo,
                         "Warning", name) == idYes;
    });
  } catch (const EListGridError& e) {
    ShowMessage(lng, "", e.what(), mbOK, "Error");
  }
  Refresh();
}

void TvfListView::UpdateClick() {
  FParts->List.SetUpdatePaused(!FParts->List.UpdatePaused());
  Refresh();
}

void TvfListView::ReadFromIni(TIniFile& ini, const std::string& section) {
  TViewForm::ReadFromIni(ini, section);
  TParts& p = *FParts;
  p.List.ReadFromIni(ini, section);
  SetTitle(QString::fromStdString(ini.ReadString(section, "Title", Title().toStdString())));
  p.Title->setVisible(ini.ReadBool(section, "TitleVisible", false));
  p.Panel->setVisible(ini.ReadBool(section, "RecPanelVisible", true));
  try {
    p.Trigger.ReadFromIni(ini, section);
  } catch (const EListGridError& e) {
    ShowMessage(Host() ? Host()->LanguageFile() : nullptr, "", e.what(), mbOK, "Error");
  }
  Refresh();
}

void TvfListView::WriteToIni(TIniFile& ini, const std::string& section) {
  TViewForm::WriteToIni(ini, section);
  TParts& p = *FParts;
  const std::string status = p.List.Cell(0, 0);
  p.List.SetCell(0, 0, std::string());
  ini.WriteString(section, "Title", Title().toStdString());
  ini.WriteBool(section, "TitleVisible", !p.Title->isHidden());
  ini.WriteBool(section, "RecPanelVisible", !p.Panel->isHidden());
  p.Trigger.WriteToIni(ini, section);
  p.List.WriteToIni(ini, section);
  p.List.SetCell(0, 0, status);
}

void TvfListView::ShowSetup() {
  if (!MayChangeViews())
    return;
  TListViewSetupDlg dlg(this);
  dlg.exec();
  if (dlg.ViewChanged())
    SetSetupChanged(true);
  Refresh();
}

void TvfListView::LoadLanguage() {
  TViewForm::LoadLanguage();
  const TIniFile* lng = Host() ? Host()->LanguageFile() : nullptr;
  TParts& p = *FParts;
  const QString old = Descriptor();
  const QString title = QString::fromStdString(ReadText(lng, LngSection, "Title", "Records List"));
  SetDescriptor(title);
  if (Title() == old || Title().isEmpty())
    SetTitle(title);
  p.Trigger.RecordingText = ReadText(lng, LngSection, "Recording", "Recording");
  p.Trigger.WaitingText = ReadText(lng, LngSection, "Waiting", "Waiting");
  p.StartRec = ReadText(lng, LngSection, "StartRec", "Start Recording");
  p.StopRec = ReadText(lng, LngSection, "StopRec", "Stop Recording");
  p.PauseUpdate = ReadText(lng, LngSection, "PauseUpdate", "Pause Update");
  p.ContUpdate = ReadText(lng, LngSection, "ContUpdate", "Continue Update");
  p.List.LoadLanguage(lng, LngSection);
  Refresh();
}

void TvfListView::SaveLanguage(TIniFile* lng) {
  WriteText(lng, LngSection, "Title", "Records List");
  WriteText(lng, LngSection, "Recording", "Recording");
  WriteText(lng, LngSection, "Waiting", "Waiting");
  WriteText(lng, LngSection, "StartRec", "Start Recording");
  WriteText(lng, LngSection, "StopRec", "Stop Recording");
  WriteText(lng, LngSection, "PauseUpdate", "Pause Update");
  WriteText(lng, LngSection, "ContUpdate", "Continue Update");
  FParts->List.SaveLanguage(lng, LngSection);
}

TvfListView* TvfListView::CreateNew(QMdiArea* area, TViewHost* host, int yCtrlOffset) {
  auto* view = new TvfListView(FreeName(area, KindName), host);
  area->addSubWindow(view);
  view->SetYCtrlOffset(yCtrlOffset);
  int k = 0;
  for (TViewForm* v : Views(area))
    k += qobject_cast<TvfListView*>(v) != nullptr;
  const std::vector<TTrackList*> lists = host ? host->TrackLists() : std::vector<TTrackList*>();
  SetupNewRecordList(view->List(), lists.empty() ? nullptr : lists.front(), k);
  view->SetTitle(view->Descriptor());
  view->show();
  view->Refresh();
  return view;
}
