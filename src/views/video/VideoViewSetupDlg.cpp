#include "views/video/VideoViewSetupDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "recording/TrackList.h"
#include "views/ColorButton.h"
#include "views/SourceChoosers.h"
#include "views/SourceDevice.h"
#include "views/ViewDialogSupport.h"
#include "views/ViewHost.h"
#include "views/video/OrbVideoView.h"
#include "views/video/VideoSwitch.h"
#include "views/video/vfVideoView.h"

namespace {

// The check boxes of "Save Image on", in their order.
struct TEventBox {
  unsigned Event;
  const char* Text;
  const char* Name;
};
constexpr TEventBox EventBoxes[] = {{asLowAlarm, "Tobj - Low Alarm", "cbLowAlarm"},
                                    {asLowWarn, "Tobj - Low Warning", "cbLowWarning"},
                                    {asHighWarn, "Tobj - High Warning", "cbHighWarning"},
                                    {asHighAlarm, "Tobj - High Alarm", "cbHighAlarm"},
                                    {asTrgRisingEdge, "Rising Trigger", "cbRisingTrigger"},
                                    {asTrgFallingEdge, "Falling Trigger", "cbFallingTrigger"}};

}  // namespace

TVideoViewSetupDlg::TVideoViewSetupDlg(QWidget* owner)
    : TIniLngDialog("VideoViewSetupDlg", "Setup Video View", owner),
      FView(DialogOwner<TvfVideoView>(owner)),
      FSource(FView->Host() ? FView->Host()->TrackLists() : std::vector<TTrackList*>(), &InstrumentValueLimits),
      FList(Named(new QComboBox, "cbSourceList")), FSet(Named(new QComboBox, "cbDevice")),
      FTrack(Named(new QComboBox, "cbParameter")), FDevice(Named(new QComboBox, "cbVideoDevice")),
      FInput(Named(new QComboBox, "cbVideoInput")), FSize(Named(new QComboBox, "cbVideoSize")),
      FStandard(Named(new QComboBox, "cbAnalogStandard")), FRate(Named(new QDoubleSpinBox, "seFrameRate")),
      FSetRate(Named(new QPushButton("Set Frame Rate"), "btnSetFrameRate")), FPages(Named(new QTabWidget, "pcPages")),
      FFontSize(Named(new QComboBox, "cbFontSize")), FBack(Named(new QPushButton("Background Color:"), "btnBkColor")),
      FFont(Named(new QPushButton("Font Color:"), "btnFontColor")),
      FShowParameter(Named(new QCheckBox("Parameter visible:"), "cbParameterVisible")),
      FShowDate(Named(new QCheckBox("Date visible:"), "cbDateVisible")),
      FShowTime(Named(new QCheckBox("Time visible:"), "cbTimeVisible")),
      FTransparent(Named(new QCheckBox("Transparent:"), "cbTransparent")), FPath(Named(new QLineEdit, "edPath")),
      FBrowse(Named(new QPushButton("..."), "btnBrowse")),
      FEnable(Named(new QCheckBox("enable Auto Save"), "cbEnableAutoSave")),
      FApply(Named(new QPushButton("Apply"), "btnApply")), FOk(Named(new QPushButton("OK"), "btnOK")),
      FCancel(Named(new QPushButton("Abbrechen"), "btnCancel")), FHelp(Named(new QPushButton("&Help"), "btnHelp")) {
  auto* source = Named(new QGroupBox("Data Source Selection"), "gbDataSource");
  auto* sourceForm = new QFormLayout(source);
  sourceForm->addRow(Named(new QLabel("Source List:"), "lbSourceList"), FList);
  sourceForm->addRow(Named(new QLabel("Device:"), "lbDevice"), FSet);
  sourceForm->addRow(Named(new QLabel("Parameter:"), "lbParameter"), FTrack);

  auto* video = Named(new QGroupBox("Video Setup"), "gbVideoSetup");
  auto* videoForm = new QFormLayout(video);
  videoForm->addRow(Named(new QLabel("Video Device:"), "lbVideoDevice"), FDevice);
  videoForm->addRow(Named(new QLabel("Video Input:"), "lbVideoInput"), FInput);
  videoForm->addRow(Named(new QLabel("Video Size:"), "lbVideoSize"), FSize);
  videoForm->addRow(Named(new QLabel("Analog Stadard:"), "lbAnalogStandard"), FStandard);
  FRate->setRange(-1.0, 30.0);
  FRate->setDecimals(1);
  auto* rate = new QHBoxLayout;
  rate->addWidget(FRate);
  rate->addWidget(FSetRate);
  FSetRate->setAutoDefault(false);
  videoForm->addRow(Named(new QLabel("Frame Rate:"), "lbFrameRate"), rate);

  auto* osd = Named(new QWidget, "tsOnScreenDisplay");
  auto* osdForm = new QFormLayout(osd);
  for (int size : FontSizes)
    FFontSize->addItem(QString::number(size));
  osdForm->addRow(Named(new QLabel("Font Size:"), "lbFontSize"), FFontSize);
  for (QPushButton* b : {FBack, FFont}) {
    b->setAutoDefault(false);
    osdForm->addRow(b);
  }
  for (QCheckBox* b : {FShowParameter, FShowDate, FShowTime, FTransparent})
    osdForm->addRow(b);
  FPages->addTab(osd, "On Screen Display");

  auto* save = Named(new QWidget, "tsAutoSave");
  auto* saveLayout = new QVBoxLayout(save);
  auto* path = new QHBoxLayout;
  path->addWidget(Named(new QLabel("Path:"), "lbPath"));
  path->addWidget(FPath);
  path->addWidget(FBrowse);
  FBrowse->setAutoDefault(false);
  saveLayout->addLayout(path);
  auto* events = Named(new QGroupBox("Save Image on"), "gbSaveImageOn");
  auto* eventsLayout = new QVBoxLayout(events);
  for (const TEventBox& e : EventBoxes) {
    FEvents.push_back(Named(new QCheckBox(e.Text), e.Name));
    eventsLayout->addWidget(FEvents.back());
  }
  saveLayout->addWidget(events);
  saveLayout->addWidget(FEnable);
  FPages->addTab(save, "Auto Save");

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {FApply, FOk, FCancel, FHelp}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(source);
  layout->addWidget(video);
  layout->addWidget(FPages);
  layout->addLayout(buttons);

  // ---- data source: a working copy until Apply
  connect(FList, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (FShowing)
      return;
    FSource.ChooseList(i);
    FSourceChanged = true;
    ShowSource();
  });
  connect(FSet, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (FShowing || i < 0 || i >= static_cast<int>(FVideoSets.size()))
      return;
    FSource.ChooseSet(FVideoSets[static_cast<std::size_t>(i)]);
    FSourceChanged = true;
    ShowSource();
  });
  connect(FTrack, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (FShowing)
      return;
    FSource.ChooseTrack(i);
    FSourceChanged = true;
    ShowSource();
  });

  // ---- camera: at once, on the source
  TOrbVideoView* v = FView->VideoView();
  connect(FDevice, &QComboBox::currentIndexChanged, this, [this, v](int i) {
    CameraChoice([v, i](std::string& e) { return v->Source()->SetDevice(i, e); });
  });
  connect(FInput, &QComboBox::currentIndexChanged, this, [this, v](int i) {
    CameraChoice([v, i](std::string& e) { return v->Source()->SetInput(i, e); });
  });
  connect(FSize, &QComboBox::currentIndexChanged, this, [this, v](int i) {
    CameraChoice([v, i](std::string& e) { return v->Source()->SetSize(i, e); });
  });
  connect(FStandard, &QComboBox::currentIndexChanged, this, [this, v](int i) {
    CameraChoice([v, i](std::string& e) { return v->Source()->SetStandard(i, e); });
  });
  connect(FSetRate, &QPushButton::clicked, this, [this, v] {
    const double fps = FRate->value();
    CameraChoice([v, fps](std::string& e) { return v->Source()->SetFrameRate(fps, e); });
  });

  // ---- on-screen text: at once, on the control
  connect(FFontSize, &QComboBox::currentIndexChanged, this, [this] { OsdChanged(); });
  for (QCheckBox* b : {FShowParameter, FShowDate, FShowTime, FTransparent})
    connect(b, &QCheckBox::toggled, this, [this] { OsdChanged(); });
  TCustomVideoView& logic = v->Logic();
  ConnectColorButton(
      FBack, this, [&logic] { return logic.Osd().BkColor; },
      [this, &logic](TColor c) {
        TOsdSettings o = logic.Osd();
        o.BkColor = c;
        logic.SetOsd(o);
        FChanged = true;
        ShowOsd();
      });
  ConnectColorButton(
      FFont, this, [&logic] { return logic.Osd().Font.Color; },
      [this, &logic](TColor c) {
        TOsdSettings o = logic.Osd();
        o.Font.Color = c;
        logic.SetOsd(o);
        FChanged = true;
        ShowOsd();
      });

  connect(FBrowse, &QPushButton::clicked, this, [this] {
    const QString folder = QFileDialog::getExistingDirectory(this, "Path", FPath->text());
    if (!folder.isEmpty())
      FPath->setText(folder);
  });
  connect(FApply, &QPushButton::clicked, this, [this] { Apply(); });
  connect(FOk, &QPushButton::clicked, this, [this] {
    Apply();
    accept();
  });
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(FHelp, &QPushButton::clicked, this, [this] {
    if (FView->Host())
      FView->Host()->ShowHelpTopic(HelpTopic);
  });

  FSource.Load(logic.Binding());
  ShowSource();
  ShowCamera();
  ShowOsd();
  FPath->setText(QString::fromStdString(logic.Folder()));
  for (std::size_t i = 0; i < FEvents.size(); ++i)
    FEvents[i]->setChecked((logic.AutoSaveEvents() & EventBoxes[i].Event) != 0);
  FEnable->setChecked(logic.AutoSaveEnabled());
  SetLngFile(FView->Host() ? FView->Host()->LanguageFile() : nullptr);
}

void TVideoViewSetupDlg::ShowSource() {
  const QScopedValueRollback showing(FShowing, true);
  FillChooser(FList, FSource.ListItems(), FSource.ListChoice());
  FVideoSets = VideoSets(FSource.List());
  const std::vector<std::string> all = FSource.SetItems();
  std::vector<std::string> items;
  int chosen = -1;
  for (std::size_t i = 0; i < FVideoSets.size(); ++i) {
    const auto set = static_cast<std::size_t>(FVideoSets[i]);
    items.push_back(set < all.size() ? all[set] : std::string());
    if (FVideoSets[i] == FSource.ListIdx())
      chosen = static_cast<int>(i);
  }
  FillChooser(FSet, items, chosen);
  FillChooser(FTrack, FSource.TrackItems(), FSource.EntryIdx());
}

void TVideoViewSetupDlg::ShowCamera() {
  TVideoSource* s = FView->VideoView()->Source();
  const QScopedValueRollback showing(FShowing, true);
  const QSignalBlocker b1(FDevice), b2(FInput), b3(FSize), b4(FStandard);
  if (!s) {
    for (QComboBox* c : {FDevice, FInput, FSize, FStandard})
      c->setEnabled(false);
    return;
  }
  FillChooser(FDevice, s->Devices(), s->Device());
  FillChooser(FInput, s->Inputs(), s->Input());
  FInput->setEnabled(s->HasInputs());
  FillChooser(FSize, s->Sizes(), s->Size());
  FillChooser(FStandard, s->Standards(), s->Standard());
  FRate->setValue(FView->VideoView()->Logic().Choice().FrameRate);
}

void TVideoViewSetupDlg::CameraChoice(const std::function<bool(std::string& error)>& change) {
  TOrbVideoView* v = FView->VideoView();
  if (FShowing || !v->Source())
    return;
  std::string error;
  if (!change(error) && v->OnLog)
    v->OnLog("Video View: " + error);
  TVideoSource* s = v->Source();
  v->Logic().SetChoice({s->Device(), s->Input(), s->Size(), s->Standard(), s->FrameRate()});
  if (!s->Running())
    v->StartPreview();
  FChanged = true;
  ShowCamera();
}

void TVideoViewSetupDlg::ShowOsd() {
  const TCustomVideoView& logic = FView->VideoView()->Logic();
  const QScopedValueRollback showing(FShowing, true);
  const QSignalBlocker b1(FFontSize), b2(FShowParameter), b3(FShowDate), b4(FShowTime), b5(FTransparent);
  int item = -1;
  for (int i = 0; i < static_cast<int>(std::size(FontSizes)); ++i)
    if (FontSizes[i] == logic.Osd().Font.Size)
      item = i;
  FFontSize->setCurrentIndex(item);
  FShowParameter->setChecked(logic.ShowParameter());
  FShowDate->setChecked(logic.ShowDate());
  FShowTime->setChecked(logic.ShowTime());
  FTransparent->setChecked(logic.Osd().Transparent);
  ShowColorButton(FBack, logic.Osd().BkColor);
  ShowColorButton(FFont, logic.Osd().Font.Color);
}

void TVideoViewSetupDlg::OsdChanged() {
  if (FShowing)
    return;
  TCustomVideoView& logic = FView->VideoView()->Logic();
  TOsdSettings o = logic.Osd();
  if (const int i = FFontSize->currentIndex(); i >= 0)
    o.Font.Size = FontSizes[i];
  o.Transparent = FTransparent->isChecked();
  logic.SetOsd(o);
  logic.SetShow(FShowParameter->isChecked(), FShowDate->isChecked(), FShowTime->isChecked());
  FChanged = true;
}

void TVideoViewSetupDlg::Apply() {
  TCustomVideoView& logic = FView->VideoView()->Logic();
  unsigned events = 0;
  for (std::size_t i = 0; i < FEvents.size(); ++i)
    if (FEvents[i]->isChecked())
      events |= EventBoxes[i].Event;
  logic.SetAutoSaveEvents(events);
  logic.SetAutoSavePath(FPath->text().toStdString());
  logic.SetAutoSaveEnabled(FEnable->isChecked());
  if (FSourceChanged) {
    logic.SetTrackList(nullptr);
    logic.SetListIdx(FSource.ListIdx());
    logic.SetEntryIdx(FSource.EntryIdx());
    // Binding asks for the camera; the dialog's change switches every
    // other camera off first, through the source change below.
    const auto wanted = std::move(logic.OnCameraWanted);
    logic.OnCameraWanted = nullptr;
    logic.SetTrackList(FSource.List());
    logic.OnCameraWanted = wanted;
    TVideoSource* s = FView->VideoView()->Source();
    std::string error;
    if (s)
      s->SetFrameRate(FRate->value(), error);
    FView->SourceChanged();
    FSourceChanged = false;
  }
  FChanged = true;
}
