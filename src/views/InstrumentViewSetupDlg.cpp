#include "views/InstrumentViewSetupDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "views/ColorButton.h"
#include "views/OrbRndInstrument.h"
#include "views/SourceChoosers.h"
#include "views/SourceDevice.h"
#include "views/ViewDialogSupport.h"
#include "views/ViewHost.h"
#include "views/controls/FEdit.h"
#include "views/vfInstrumentView.h"

TInstrumentViewSetupDlg::TInstrumentViewSetupDlg(QWidget* owner)
    : TIniLngDialog("IntrumentViewSetupDlg", "Setup Instrument View", owner),
      FView(DialogOwner<TvfInstrumentView>(owner)),
      FSetup(std::make_unique<TInstrumentViewSetup>(
          FView->Host() ? FView->Host()->TrackLists() : std::vector<TTrackList*>(), &InstrumentValueLimits)),
      FList(Named(new QComboBox, "cbSourceList")), FSet(Named(new QComboBox, "cbDevice")),
      FTrack(Named(new QComboBox, "cbParameter")), FMin(Named(new TFEdit, "edScaleMin")),
      FMax(Named(new TFEdit, "edScaleMax")), FBack(Named(new QPushButton("Background"), "btnBackground")),
      FNeedle(Named(new QPushButton("Needle"), "btnNeedle")), FFont(Named(new QPushButton("Font Color"), "btnFontColor")),
      FDigit(Named(new QPushButton("Digit Color"), "btnDigitColor")),
      FDigitBack(Named(new QPushButton("Digit Background"), "btnDigitBackground")),
      FHoldColor(Named(new QPushButton("Hold Color"), "btnHoldColor")), FHold(Named(new QComboBox, "cbHoldMode")),
      FMode(Named(new QComboBox, "cbAlarmMode")), FFlash(Named(new QCheckBox("Flash on Alarm"), "cbFlashOnAlarm")),
      FOk(Named(new QPushButton("OK"), "btnOK")), FCancel(Named(new QPushButton("Cancel"), "btnCancel")),
      FHelp(Named(new QPushButton("&Help"), "btnHelp")), FApply(Named(new QPushButton("Apply"), "btnApply")) {
  auto* source = Named(new QGroupBox("Data Source Selection"), "gbDataSource");
  auto* sourceForm = new QFormLayout(source);
  sourceForm->addRow(Named(new QLabel("Source List:"), "lbSourceList"), FList);
  sourceForm->addRow(Named(new QLabel("Device:"), "lbDevice"), FSet);
  sourceForm->addRow(Named(new QLabel("Parameter:"), "lbParameter"), FTrack);

  auto* main = Named(new QGroupBox("Main Settings"), "gbMainSettings");
  auto* mainForm = new QFormLayout(main);
  FMin->setToolTip("lower scale end");
  FMax->setToolTip("upper scale end");
  mainForm->addRow(Named(new QLabel("Scale Min: "), "lbScaleMin"), FMin);
  mainForm->addRow(Named(new QLabel("Scale Max: "), "lbScaleMax"), FMax);
  auto* colors = new QHBoxLayout;
  for (QPushButton* b : {FBack, FNeedle, FFont, FDigit, FDigitBack, FHoldColor}) {
    b->setAutoDefault(false);
    colors->addWidget(b);
  }
  mainForm->addRow(colors);
  FHold->addItems({"Off", "Short Needles", "Long Needles", "Line over Area", "Line and Needles"});
  mainForm->addRow(Named(new QLabel("Hold Mode"), "lbHoldMode"), FHold);

  auto* alarm = Named(new QGroupBox("Alarm Setup"), "gbAlarmSetup");
  auto* alarmLayout = new QVBoxLayout(alarm);
  FMode->addItems({"Alarm Off", "Digit Font Color Change", "Digit Background Color"});
  alarmLayout->addWidget(FMode);
  alarmLayout->addWidget(FFlash);
  FFlash->setVisible(false);  // the instrument does not flash

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {FOk, FCancel, FHelp, FApply}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(source);
  layout->addWidget(main);
  layout->addWidget(alarm);
  layout->addLayout(buttons);

  TInstrumentViewSetup& s = *FSetup;
  connect(FList, &QComboBox::currentIndexChanged, this, [this](int i) {
    FSetup->ChooseList(i);
    Show();
  });
  connect(FSet, &QComboBox::currentIndexChanged, this, [this](int i) {
    FSetup->ChooseSet(i);
    Show();
  });
  connect(FTrack, &QComboBox::currentIndexChanged, this, [this](int i) {
    FSetup->ChooseTrack(i);
    Show();
  });
  // Filling the edits announces their values: no edit of the operator.
  FMin->OnValue = [this] {
    if (FShowing)
      return;
    FSetup->SetScaleMin(FMin->Value());
    Show();
  };
  FMax->OnValue = [this] {
    if (FShowing)
      return;
    FSetup->SetScaleMax(FMax->Value());
    Show();
  };
  using TColors = TCustomRndInstrument::TColors;
  const std::pair<QPushButton*, TColor TColors::*> colorButtons[] = {
      {FBack, &TColors::ScaleBack}, {FNeedle, &TColors::Needle},        {FFont, &TColors::Font},
      {FDigit, &TColors::Digit},    {FDigitBack, &TColors::DigitBack}, {FHoldColor, &TColors::Hold}};
  for (const auto& [button, member] : colorButtons)
    ConnectColorButton(
        button, this, [this, m = member] { return FSetup->Settings().Colors.*m; },
        [this, m = member](TColor c) { FSetup->Edit().Colors.*m = c; });
  connect(FHold, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i >= hmOff && i <= hmLineAndNeedles)
      FSetup->Edit().HoldMode = static_cast<THoldMode>(i);
  });
  connect(FMode, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i >= acOff && i <= acBackGround)
      FSetup->Edit().Mode = static_cast<TAlarmColorMode>(i);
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

  s.Load(FView->Instrument()->Logic());
  Show();
  SetLngFile(FView->Host() ? FView->Host()->LanguageFile() : nullptr);
  s.State().Reset();
}

void TInstrumentViewSetupDlg::Show() {
  const TInstrumentViewSetup& s = *FSetup;
  const TInstrumentViewSetup::TSettings& v = s.Settings();
  const QScopedValueRollback showing(FShowing, true);
  FillChooser(FList, s.Source().ListItems(), s.Source().ListChoice());
  FillChooser(FSet, s.Source().SetItems(), s.Source().ListIdx());
  FillChooser(FTrack, s.Source().TrackItems(), s.Source().EntryIdx());
  // Bounds first, then the values, so that neither edit clamps the other's.
  FMin->SetMin(s.MinBounds().Lo);
  FMin->SetMax(s.MinBounds().Hi);
  FMax->SetMin(s.MaxBounds().Lo);
  FMax->SetMax(s.MaxBounds().Hi);
  FMin->SetValue(v.ScaleMin);
  FMax->SetValue(v.ScaleMax);
  const QSignalBlocker b1(FHold), b2(FMode);
  FHold->setCurrentIndex(v.HoldMode);
  FMode->setCurrentIndex(v.Mode);
  ShowColorButton(FBack, v.Colors.ScaleBack);
  ShowColorButton(FNeedle, v.Colors.Needle);
  ShowColorButton(FFont, v.Colors.Font);
  ShowColorButton(FDigit, v.Colors.Digit);
  ShowColorButton(FDigitBack, v.Colors.DigitBack);
  ShowColorButton(FHoldColor, v.Colors.Hold);
}

void TInstrumentViewSetupDlg::Apply() { FSetup->Apply(FView->Instrument()->Logic()); }
