#include "views/ScrollingImageSetupDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/Language.h"
#include "app/gui/LngTexts.h"
#include "views/DataSourceChoice.h"
#include "views/OrbScrollingImage.h"
#include "views/SourceChoosers.h"
#include "views/ViewDialogSupport.h"
#include "views/ViewHost.h"
#include "views/vfScrollingImage.h"

namespace {

enum TColumn { colNo, colSet, colTrack, colCount };

}  // namespace

TScrollingImageSetupDlg::TScrollingImageSetupDlg(QWidget* owner)
    : TIniLngDialog("ScrollingImageSetupDlg", "Themo Profile Setup", owner),
      FView(DialogOwner<TvfScrollingImage>(owner)),
      FSetup(std::make_unique<TScrollingImageSetup>(FView->Host() ? FView->Host()->TrackLists()
                                                                  : std::vector<TTrackList*>())),
      FMin(Named(new QDoubleSpinBox, "edMinTemp")), FMax(Named(new QDoubleSpinBox, "edMaxTemp")),
      FInterval(Named(new QSpinBox, "edTimeInterval")), FList(Named(new QComboBox, "cbSourceList")),
      FCount(Named(new QSpinBox, "seColumnCount")), FLegend(Named(new QCheckBox("Legend visible"), "cbLegendVisible")),
      FTable(Named(new QTableWidget(0, colCount), "sgColumns")), FOk(Named(new QPushButton("OK"), "btnOK")),
      FCancel(Named(new QPushButton("Cancel"), "btnCancel")), FApply(Named(new QPushButton("Apply"), "btnApply")),
      FHelp(Named(new QPushButton("Help"), "btnHelp")) {
  using S = TScrollingImageSetup;
  for (QDoubleSpinBox* e : {FMin, FMax}) {
    e->setRange(S::LowestTemperature, S::HighestTemperature);
    e->setDecimals(1);
  }
  FInterval->setRange(0, S::MaxInterval);

  auto* main = Named(new QGroupBox("Main Settings"), "gbMainSettings");
  auto* mf = new QFormLayout(main);
  mf->addRow(Named(new QLabel("min. Temperature: "), "lbMinTemp"), FMin);
  mf->addRow(Named(new QLabel("max. Temperature:"), "lbMaxTemp"), FMax);
  mf->addRow(Named(new QLabel("Time Interval [ms]:"), "lbTimeInterval"), FInterval);

  auto* image = Named(new QGroupBox("Image"), "gbImage");
  auto* imf = new QFormLayout(image);
  imf->addRow(Named(new QLabel("Source Selection:"), "lbSourceSelection"), FList);
  imf->addRow(Named(new QLabel("count of columns:"), "lbColumnCount"), FCount);
  imf->addRow(FLegend);
  FTable->setHorizontalHeaderLabels({"No", "Device Selection", " Parameter  "});
  FTable->verticalHeader()->hide();
  FTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  FTable->setMinimumWidth(360);
  imf->addRow(FTable);

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {FOk, FCancel, FApply, FHelp}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  auto* top = new QHBoxLayout;
  top->addWidget(main);
  top->addWidget(image, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);

  connect(FMin, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    if (FShowing)
      return;
    FSetup->Edit().Min = v;
    // The maximum never goes below the minimum.
    FMax->setMinimum(v);
  });
  connect(FMax, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    if (!FShowing)
      FSetup->Edit().Max = v;
  });
  connect(FInterval, &QSpinBox::valueChanged, this, [this](int v) {
    if (!FShowing)
      FSetup->Edit().Interval = v;
  });
  connect(FLegend, &QCheckBox::toggled, this, [this](bool b) {
    if (!FShowing)
      FSetup->Edit().LegendVisible = b;
  });
  connect(FList, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (FShowing)
      return;
    FSetup->ChooseList(i);
    Show();
  });
  connect(FCount, &QSpinBox::valueChanged, this, [this](int n) {
    if (FShowing)
      return;
    FSetup->SetColumnCount(n);
    ShowRows();
  });
  connect(FApply, &QPushButton::clicked, this, [this] { Apply(); });
  connect(FOk, &QPushButton::clicked, this, [this] {
    if (Apply())
      accept();
  });
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(FHelp, &QPushButton::clicked, this, [this] {
    if (FView->Host())
      FView->Host()->ShowHelpTopic(HelpTopic);
  });

  FSetup->Load(FView->ScrollingImage()->Logic());
  Show();
  SetLngFile(FView->Host() ? FView->Host()->LanguageFile() : nullptr);
  FSetup->State().Reset();
}

void TScrollingImageSetupDlg::Show() {
  FShowing = true;
  const TScrollingImageSetup::TSettings& s = FSetup->Settings();
  FMin->setValue(s.Min);
  FMax->setMinimum(FMin->value());
  FMax->setValue(s.Max);
  FInterval->setValue(s.Interval);
  FLegend->setChecked(s.LegendVisible);
  FillChooser(FList, ListChoices(FSetup->Lists()), FSetup->ListChoice());
  FCount->setRange(1, FSetup->MaxColumnCount());
  FCount->setValue(static_cast<int>(s.Rows.size()));
  ShowRows();
  FShowing = false;
}

void TScrollingImageSetupDlg::ShowRows() {
  const bool showing = FShowing;
  FShowing = true;
  const TScrollingImageSetup::TSettings& s = FSetup->Settings();
  const std::vector<std::string> sets = SetChoices(s.List);
  FTable->setRowCount(static_cast<int>(s.Rows.size()));
  for (int i = 0; i < FTable->rowCount(); ++i) {
    const TScrollingImageSetup::TRow& r = s.Rows[static_cast<size_t>(i)];
    auto* no = new QTableWidgetItem(QString::number(i + 1));
    no->setFlags(Qt::ItemIsEnabled);
    FTable->setItem(i, colNo, no);
    auto* set = new QComboBox;
    FillChooser(set, sets, r.Set);
    connect(set, &QComboBox::currentIndexChanged, this, [this, i](int v) {
      FSetup->SetRowSet(i, v);
      QMetaObject::invokeMethod(this, [this] { ShowRows(); }, Qt::QueuedConnection);
    });
    FTable->setCellWidget(i, colSet, set);
    auto* track = new QComboBox;
    FillChooser(track, TrackChoices(s.List, r.Set), r.Track);
    connect(track, &QComboBox::currentIndexChanged, this, [this, i](int v) { FSetup->SetRowTrack(i, v); });
    FTable->setCellWidget(i, colTrack, track);
  }
  FShowing = showing;
}

void TScrollingImageSetupDlg::LanguageApplied() {
  const TIniFile* lng = LngFile();
  FTable->setHorizontalHeaderLabels({ToQString(ReadText(lng, objectName().toStdString(), "NumberShort", "No")),
                                     ToQString(ReadText(lng, objectName().toStdString(), "DeviceSelection",
                                                        "Device Selection")),
                                     ToQString(ReadText(lng, objectName().toStdString(), "Parameter",
                                                        " Parameter  "))});
}

bool TScrollingImageSetupDlg::Apply() {
  const std::string problem = FSetup->Check();
  if (!problem.empty()) {
    ShowLngMessage(LngFile(), "TemperatureRange", ToQString(problem), mbOK, "Warning");
    FMax->setFocus();
    return false;
  }
  FSetup->Apply(FView->ScrollingImage()->Logic());
  return true;
}
