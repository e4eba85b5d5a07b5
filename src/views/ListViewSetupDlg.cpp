#include "views/ListViewSetupDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <filesystem>

#include "app/Language.h"
#include "recording/FormatProfile.h"
#include "recording/TrackFile.h"
#include "recording/TrackList.h"
#include "views/LineFile.h"
#include "views/ListView.h"
#include "views/ListViewSetup.h"
#include "views/ListViewTriggerDlg.h"
#include "views/QtListGrid.h"
#include "views/SourceChoosers.h"
#include "views/DataSourceChoice.h"
#include "views/ViewDialogSupport.h"
#include "views/ViewHost.h"
#include "views/vfListView.h"

namespace fs = std::filesystem;

namespace {

constexpr char Separators[] = {'\t', ' ', ';'};

// "hh:mm:ss,t" of a duration.
QString IntervalEditText(double days) {
  const long tenths = std::lround(days * 864000.0);
  return QString::fromStdString(DurationToText(static_cast<double>(tenths / 10) / 86400) + "," +
                                std::to_string(tenths % 10));
}

}  // namespace

TListViewSetupDlg::TListViewSetupDlg(QWidget* owner)
    : TIniLngDialog("RecordListSetupDlg", "Records List Setup", owner), FView(DialogOwner<TvfListView>(owner)),
      FLists(FView->Host() ? FView->Host()->TrackLists() : std::vector<TTrackList*>()),
      FTitle(Named(new QLineEdit, "edTitle")), FSource(Named(new QComboBox, "cbSourceSelection")),
      FFile(Named(new QLineEdit, "edFileName")), FBrowse(Named(new QPushButton("Browse..."), "btnBrowse")),
      FSeparator(Named(new QComboBox, "cbSeparator")), FInterval(Named(new QLineEdit, "meInterval")),
      FAlarm(Named(new QCheckBox("Alarm"), "cbAlarm")), FPanel(Named(new QCheckBox("Status Panel"), "cbStatusPanel")),
      FAppend(Named(new QCheckBox("Append to File"), "cbAppend")),
      FDaily(Named(new QCheckBox("Create a new File every day"), "cbNewFileAtNewDay")),
      FDate(Named(new QCheckBox("Include Date in Time Column"), "cbIncludeDate")),
      FTriggered(Named(new QCheckBox("Triggered Recording"), "cbTriggerEnable")),
      FTriggerMenu(Named(new QPushButton("Trigger Menue"), "btnTriggerMenu")),
      FMatrixHost(Named(new QWidget, "DeviceSelection")), FOk(Named(new QPushButton("OK"), "btnOK")),
      FCancel(Named(new QPushButton("Cancel"), "btnCancel")), FApply(Named(new QPushButton("Apply"), "btnApply")) {
  const TNexListView& list = FView->List();
  const TListViewTrigger& trigger = FView->Trigger();
  auto* main = Named(new QGroupBox("Main Settings"), "gbMainSettings");
  auto* form = new QFormLayout(main);
  form->addRow(new QLabel("Title:"), FTitle);
  form->addRow(new QLabel("Source Selection:"), FSource);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(FFile, 1);
  fileRow->addWidget(FBrowse);
  form->addRow(new QLabel("File Name:"), fileRow);
  FSeparator->addItems({"Tab", "Space", ";"});
  form->addRow(new QLabel("Data Separator in Text File:"), FSeparator);
  FInterval->setInputMask("99:99:99,9");
  auto* intervalRow = new QHBoxLayout;
  intervalRow->addWidget(FInterval);
  intervalRow->addWidget(new QLabel("(hh,mm,ss)"));
  form->addRow(new QLabel("Time Interval:"), intervalRow);
  for (QCheckBox* b : {FAlarm, FPanel, FAppend, FDaily, FDate, FTriggered})
    form->addRow(b);
  form->addRow(FTriggerMenu);
  auto* devices = Named(new QGroupBox("Device Selection"), "gbDeviceSelection");
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setWidget(FMatrixHost);
  (new QVBoxLayout(devices))->addWidget(scroll);
  auto* top = new QHBoxLayout;
  top->addWidget(main);
  top->addWidget(devices, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {FOk, FCancel, FApply}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(buttons);
  resize(750, 500);

  // Working copies.
  FTitle->setText(FView->Title());
  FillChooser(FSource, ListChoices(FLists), ListChoiceIndex(FLists, list.TrackList()));
  const fs::path file = NameInFolder(list.FileName(), list.Folder);
  FFolder = file.has_parent_path() ? file.parent_path().string() : list.Folder;
  FFile->setText(QString::fromStdString(file.filename().string()));
  FSeparator->setCurrentIndex(list.FileSeparator == ' ' ? 1 : list.FileSeparator == ';' ? 2 : 0);
  FInterval->setText(IntervalEditText(list.UpdateInterval()));
  FAlarm->setChecked(list.AlarmEnabled);
  FPanel->setChecked(!FView->RecordingPanel()->isHidden());
  FAppend->setChecked(list.AppendMode);
  FDaily->setChecked(list.NewFileAtNewDay);
  FDate->setChecked(list.DateTimeFormatStr.find(TFormatProfile::Current().ShortDateFormat) == 0);
  FTriggered->setChecked(trigger.TriggerEnable());
  TrgOn = trigger.TrgOn;
  TrgOff = trigger.TrgOff;
  PreLines = trigger.PreTriggerlines;
  PostLines = trigger.PostTriggerlines;
  FSets = list.IndexMask();
  FTracks = list.EntryMask();
  FShownList = ChosenList();
  BuildMatrix();

  // While saving, what the file is made of stays as it is.
  const bool saving = list.Saving();
  main->setEnabled(!saving);
  devices->setEnabled(!saving);
  FOk->setEnabled(!saving);
  FApply->setEnabled(!saving);
  FTriggerMenu->setEnabled(true);

  for (QLineEdit* e : {FTitle, FFile, FInterval})
    connect(e, &QLineEdit::textEdited, this, [this] { FState.Edited(); });
  for (QCheckBox* b : {FAlarm, FPanel, FAppend, FDaily, FDate, FTriggered})
    connect(b, &QCheckBox::toggled, this, [this] { FState.Edited(); });
  connect(FSeparator, &QComboBox::currentIndexChanged, this, [this] { FState.Edited(); });
  connect(FSource, &QComboBox::currentIndexChanged, this, [this] {
    const TTrackList* to = ChosenList();
    if (to && !DeviceMatrix(*to, &FSources).OnBusMaster) {
      ShowMessage(LngFile(), "ComSocketLost", "ComSocket lost!", mbOK, "Error");
      const QSignalBlocker keep(FSource);
      FSource->setCurrentIndex(ListChoiceIndex(FLists, FShownList));
      return;
    }
    FState.Edited();
    // The selection and the events follow between plain and statistics lists.
    if (FShownList && to && FShownList->IsStatistics() != to->IsStatistics()) {
      MapSelection(FSets, FTracks, to->IsStatistics());
      MapTriggerTracks(TrgOn, to->IsStatistics());
      MapTriggerTracks(TrgOff, to->IsStatistics());
    }
    FShownList = to;
    BuildMatrix();
  });
  connect(FBrowse, &QPushButton::clicked, this, [this] {
    QFileDialog dlg(this, "Text File Export", QString::fromStdString(FFolder), "TextFiles (*.txt)");
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix("txt");
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
      return;
    const fs::path chosen = dlg.selectedFiles().front().toStdString();
    FFolder = chosen.parent_path().string();
    FFile->setText(QString::fromStdString(chosen.filename().string()));
    FState.Edited();
  });
  connect(FTriggerMenu, &QPushButton::clicked, this, [this] {
    TListViewTriggerDlg dlg(this);
    dlg.exec();
  });
  connect(FApply, &QPushButton::clicked, this, [this] { Apply(); });
  connect(FOk, &QPushButton::clicked, this, [this] {
    if (Apply())
      accept();
  });
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
  SetLngFile(FView->Host() ? FView->Host()->LanguageFile() : nullptr);
  FState.Reset();
}

TTrackList* TListViewSetupDlg::ChosenList() const {
  const int i = FSource->currentIndex();
  return i >= 0 && i < static_cast<int>(FLists.size()) ? FLists[static_cast<size_t>(i)] : nullptr;
}

QCheckBox* TListViewSetupDlg::TrackBox(int s, int t) const {
  if (s < 0 || s >= static_cast<int>(FBoxes.size()) || t < 0 || t >= static_cast<int>(FBoxes[static_cast<size_t>(s)].size()))
    return nullptr;
  return FBoxes[static_cast<size_t>(s)][static_cast<size_t>(t)];
}

void TListViewSetupDlg::BuildMatrix() {
  for (const auto& row : FBoxes)
    for (QCheckBox* b : row)
      delete b;
  FBoxes.clear();
  delete FMatrix;
  qDeleteAll(FMatrixHost->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly));
  FMatrix = new QGridLayout(FMatrixHost);
  const TTrackList* list = ChosenList();
  const int sets = list ? list->ListCount() : 0;
  const TDeviceMatrix matrix = list ? DeviceMatrix(*list, &FSources) : TDeviceMatrix();
  // Header rows: the group captions, on a statistics list over their three words.
  const int top = matrix.Groups.empty() ? 0 : matrix.Statistics ? 2 : 1;
  const int width = matrix.Statistics ? 3 : 1;
  for (size_t g = 0; g < matrix.Groups.size(); ++g) {
    auto* caption = new QLabel(QString::fromStdString(matrix.Groups[g]), FMatrixHost);
    caption->setAlignment(Qt::AlignCenter);
    FMatrix->addWidget(caption, 0, 1 + width * static_cast<int>(g), 1, width);
    if (matrix.Statistics) {
      const TStatisticWords& w = StatisticWords();
      for (int j = 0; j < 3; ++j)
        FMatrix->addWidget(new QLabel(QString::fromStdString(j == 0 ? w.Avg : j == 1 ? w.Max : w.Min), FMatrixHost), 1,
                           1 + 3 * static_cast<int>(g) + j);
    }
  }
  for (int s = 0; s < sets; ++s) {
    const TTracks* set = list->Sets(s);
    FMatrix->addWidget(new QLabel(QString::fromStdString(set->Caption() + ":"), FMatrixHost), top + s, 0);
    FBoxes.emplace_back();
    for (int t = 0; t < set->TrackCount(); ++t) {
      auto* box = new QCheckBox(QString::fromStdString(set->RawTrackName(t)), FMatrixHost);
      box->setToolTip(QString::fromStdString(set->Caption() + " " + set->TrackName(t)));
      for (size_t k = 0; k < FSets.size() && k < FTracks.size(); ++k)
        if (FSets[k] == s && FTracks[k] == t)
          box->setChecked(true);
      connect(box, &QCheckBox::toggled, this, [this] { SelectionChanged(); });
      FMatrix->addWidget(box, top + s, 1 + matrix.Column[static_cast<size_t>(s)][static_cast<size_t>(t)]);
      FBoxes.back().push_back(box);
    }
  }
  FMatrix->setRowStretch(top + sets, 1);
  SelectionChanged();
}

void TListViewSetupDlg::SelectionChanged() {
  std::vector<int> sets, tracks;
  for (size_t s = 0; s < FBoxes.size(); ++s)
    for (size_t t = 0; t < FBoxes[s].size(); ++t)
      if (FBoxes[s][t]->isChecked()) {
        sets.push_back(static_cast<int>(s));
        tracks.push_back(static_cast<int>(t));
      }
  if (sets.empty() && !FBoxes.empty() && !FBoxes.front().empty()) {
    FBoxes.front().front()->setChecked(true);  // runs this again
    return;
  }
  if (!FBoxes.empty() && (sets != FSets || tracks != FTracks)) {
    FSets = sets;
    FTracks = tracks;
    FState.Edited();
  }
}

bool TListViewSetupDlg::FileChecksPass(const std::string& file) {
  const TIniFile* lng = FView->Host() ? FView->Host()->LanguageFile() : nullptr;
  if (QMdiArea* area = FView->mdiArea())
    for (TViewForm* v : TViewForm::Views(area)) {
      auto* other = qobject_cast<TvfListView*>(v);
      if (other && other != FView && SameRecordFile(other->List().FileName(), file, other->List().Folder)) {
        ShowMessage(lng, "FileInUse", "File # already in use, please select another File!", mbOK, "Error", file);
        FFile->setFocus();
        return false;
      }
    }
  const std::string actual = FDaily->isChecked() ? DatedFileName(file, FView->List().Now()) : file;
  std::error_code ec;
  if (!FAppend->isChecked() && fs::exists(actual, ec) &&
      ShowMessage(lng, "FileOverwrite", "   File # already exists!   \\n   It will be overwritten", mbYesNo, "Warning",
                  actual) != idYes) {
    FFile->setFocus();
    return false;
  }
  return true;
}

bool TListViewSetupDlg::Apply() {
  if (!FState.Changed())
    return true;
  const std::string file = SetupFileName(FFolder, FFile->text().toStdString());
  if (!FileChecksPass(file))
    return false;
  FState.Apply([&] {
    TNexListView& l = FView->List();
    TListViewTrigger& t = FView->Trigger();
    t.SetTriggerEnable(false);
    FView->SetTitle(FTitle->text());
    FView->RecordingPanel()->setVisible(FPanel->isChecked());
    l.FileSeparator = Separators[std::clamp(FSeparator->currentIndex(), 0, 2)];
    l.SetFileName(file);
    l.AlarmEnabled = FAlarm->isChecked();
    l.AppendMode = FAppend->isChecked();
    l.NewFileAtNewDay = FDaily->isChecked();
    double interval = 0;
    if (TextToDuration(FInterval->text().toStdString(), interval))
      l.SetUpdateInterval(interval);
    l.DateTimeFormatStr = TimeStampFormat(FDate->isChecked(), l.UpdateInterval());
    t.TrgOn = TrgOn;
    t.TrgOff = TrgOff;
    t.PreTriggerlines = PreLines;
    t.PostTriggerlines = PostLines;
    TTrackList* list = ChosenList();
    l.SetTrackList(nullptr);
    if (FSets != l.IndexMask() || FTracks != l.EntryMask()) {
      l.ClearData();
      l.ClearColors();
    }
    l.SetIndexMask(FSets);
    l.SetEntryMask(FTracks);
    l.SetTrackList(list);
    l.SpreadColumns(FView->Grid()->viewport()->width());
    t.SetTriggerEnable(FTriggered->isChecked());
  });
  FView->Refresh();
  return true;
}
