#include "views/SetValueViewSetupDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "views/ColorButton.h"
#include "views/OrbSetValueBar.h"
#include "views/SourceChoosers.h"
#include "views/SourceDevice.h"
#include "views/ViewDialogSupport.h"
#include "views/ViewHost.h"
#include "views/controls/FEdit.h"
#include "views/controls/QtTextMetrics.h"
#include "views/vfSetValueView.h"

TSetValueViewSetupDlg::TSetValueViewSetupDlg(QWidget* owner)
    : TIniLngDialog("SetValueViewSetupDlg", "Setup Set Value View", owner),
      FView(DialogOwner<TvfSetValueView>(owner)),
      FSetup(std::make_unique<TSetValueViewSetup>(
          FView->Host() ? FView->Host()->TrackLists() : std::vector<TTrackList*>(), &InstrumentValueLimits)),
      FList(Named(new QComboBox, "cbSourceList")), FSet(Named(new QComboBox, "cbDevice")),
      FTrack(Named(new QComboBox, "cbParameter")), FDelta(Named(new TFEdit, "edScaleDelta")),
      FSetValue(Named(new TFEdit, "edSetValue")), FBack(Named(new QPushButton("Background"), "btnBackground")),
      FUpper(Named(new QPushButton("Upper Bar Color"), "btnUpperBarColor")),
      FLower(Named(new QPushButton("Lower Bar Color"), "btnLowerBarColor")),
      FCenter(Named(new QPushButton("Center Line Color"), "btnCenterLineColor")),
      FFont(Named(new QPushButton("Font"), "btnFont")), FHold(Named(new QCheckBox("Hold Min Max:"), "cbHoldMinMax")),
      FHoldWidth(Named(new QComboBox, "cbHoldLineWidth")), FCenterWidth(Named(new QComboBox, "cbCenterLineWidth")),
      FMode(Named(new QComboBox, "cbAlarmMode")), FOk(Named(new QPushButton("OK"), "btnOK")),
      FCancel(Named(new QPushButton("Cancel"), "btnCancel")), FHelp(Named(new QPushButton("&Help"), "btnHelp")),
      FApply(Named(new QPushButton("Apply"), "btnApply")) {
  auto* source = Named(new QGroupBox("Data Source Selection"), "gbDataSource");
  auto* sourceForm = new QFormLayout(source);
  sourceForm->addRow(Named(new QLabel("Source List:"), "lbSourceList"), FList);
  sourceForm->addRow(Named(new QLabel("Device:"), "lbDevice"), FSet);
  sourceForm->addRow(Named(new QLabel("Parameter:"), "lbParameter"), FTrack);

  auto* main = Named(new QGroupBox("Main Settings"), "gbMainSettings");
  auto* mainForm = new QFormLayout(main);
  mainForm->addRow(Named(new QLabel("Scale Delta: "), "lbScaleDelta"), FDelta);
  mainForm->addRow(Named(new QLabel("Set Value:"), "lbSetValue"), FSetValue);
  auto* colors = new QHBoxLayout;
  for (QPushButton* b : {FBack, FUpper, FLower, FCenter, FFont}) {
    b->setAutoDefault(false);
    colors->addWidget(b);
  }
  mainForm->addRow(colors);
  mainForm->addRow(FHold);
  FHoldWidth->addItems({"1", "3", "5"});
  FCenterWidth->addItems({"1", "3", "5", "7"});
  mainForm->addRow(Named(new QLabel("Hold Line Width:"), "lbHoldLineWidth"), FHoldWidth);
  mainForm->addRow(Named(new QLabel("Center Line Width:"), "lbCenterLineWidth"), FCenterWidth);

  auto* alarm = Named(new QGroupBox("Alarm Setup"), "gbAlarmSetup");
  auto* alarmLayout = new QVBoxLayout(alarm);
  FMode->addItems({"Alarm Off", "Background Color"});
  alarmLayout->addWidget(FMode);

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

  TSetValueViewSetup& s = *FSetup;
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
  FDelta->OnValue = [this] {
    if (FShowing)
      return;
    FSetup->SetDelta(FDelta->Value());
    Show();
  };
  FSetValue->OnValue = [this] {
    if (FShowing)
      return;
    FSetup->SetSetValue(FSetValue->Value());
    Show();
  };
  using TStyle = TCustomSetValueBar::TStyle;
  const std::pair<QPushButton*, TColor TStyle::*> colorButtons[] = {{FBack, &TStyle::Back},
                                                                     {FUpper, &TStyle::UpperBar},
                                                                     {FLower, &TStyle::LowerBar},
                                                                     {FCenter, &TStyle::CenterLine}};
  for (const auto& [button, member] : colorButtons)
    ConnectColorButton(
        button, this, [this, m = member] { return FSetup->Settings().Style.*m; },
        [this, m = member](TColor c) { FSetup->Edit().Style.*m = c; });
  connect(FFont, &QPushButton::clicked, this, [this] {
    bool ok = false;
    const TFontRecord current = FSetup->Settings().LegendFont;
    const QFont f = QFontDialog::getFont(&ok, ToQFont(current), this);
    if (ok)
      FSetup->Edit().LegendFont = FromQFont(f, current);
  });
  connect(FHold, &QCheckBox::toggled, this, [this](bool b) {
    FSetup->Edit().HoldModeEnabled = b;
    Show();
  });
  connect(FHoldWidth, &QComboBox::currentIndexChanged, this,
          [this](int i) { FSetup->Edit().Style.HoldLineWidth = TSetValueViewSetup::ItemWidth(i); });
  connect(FCenterWidth, &QComboBox::currentIndexChanged, this,
          [this](int i) { FSetup->Edit().Style.CenterLineWidth = TSetValueViewSetup::ItemWidth(i); });
  connect(FMode, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i == OrbSetValueBar::acOff || i == OrbSetValueBar::acBackground)
      FSetup->Edit().Mode = static_cast<OrbSetValueBar::TAlarmColorMode>(i);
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

  s.Load(FView->Bar()->Logic());
  Show();
  SetLngFile(FView->Host() ? FView->Host()->LanguageFile() : nullptr);
  s.State().Reset();
}

void TSetValueViewSetupDlg::Show() {
  const TSetValueViewSetup& s = *FSetup;
  const TSetValueViewSetup::TSettings& v = s.Settings();
  const QScopedValueRollback showing(FShowing, true);
  FillChooser(FList, s.Source().ListItems(), s.Source().ListChoice());
  FillChooser(FSet, s.Source().SetItems(), s.Source().ListIdx());
  FillChooser(FTrack, s.Source().TrackItems(), s.Source().EntryIdx());
  FDelta->SetMin(s.DeltaBounds().Lo);
  FDelta->SetMax(s.DeltaBounds().Hi);
  FSetValue->SetMin(s.SetValueBounds().Lo);
  FSetValue->SetMax(s.SetValueBounds().Hi);
  FDelta->SetValue(v.Delta);
  FSetValue->SetValue(v.SetValue);
  const QSignalBlocker b1(FHold), b2(FHoldWidth), b3(FCenterWidth), b4(FMode);
  FHold->setChecked(v.HoldModeEnabled);
  FHoldWidth->setEnabled(v.HoldModeEnabled);
  FHoldWidth->setCurrentIndex(TSetValueViewSetup::WidthItem(v.Style.HoldLineWidth));
  FCenterWidth->setCurrentIndex(TSetValueViewSetup::WidthItem(v.Style.CenterLineWidth));
  FMode->setCurrentIndex(v.Mode <= OrbSetValueBar::acBackground ? v.Mode : -1);
  ShowColorButton(FBack, v.Style.Back);
  ShowColorButton(FUpper, v.Style.UpperBar);
  ShowColorButton(FLower, v.Style.LowerBar);
  ShowColorButton(FCenter, v.Style.CenterLine);
}

void TSetValueViewSetupDlg::Apply() { FSetup->Apply(FView->Bar()->Logic()); }
