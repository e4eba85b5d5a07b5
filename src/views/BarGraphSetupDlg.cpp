#include "views/BarGraphSetupDlg.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/gui/LngTexts.h"
#include "recording/TrackList.h"
#include "views/DataSourceChoice.h"
#include "views/NexBarGraph.h"
#include "views/SourceChoosers.h"
#include "views/ViewDialogSupport.h"
#include "views/ViewHost.h"
#include "views/controls/QtTextMetrics.h"
#include "views/vfBarGraph.h"

namespace {

enum TColumn { colNo, colSet, colLegend, colParameter, colAlarm, colColor, colCount };

void ShowColor(QPushButton* b, TColor c) {
  QPalette pal = b->palette();
  pal.setColor(QPalette::Button, ToQColor(c));
  b->setPalette(pal);
  b->setAutoFillBackground(true);
}

}  // namespace

TBarGraphSetupDlg::TBarGraphSetupDlg(QWidget* owner)
    : TIniLngDialog("BarGraphSetupDlg", "Bar Graph Setup", owner), FView(DialogOwner<TvfBarGraph>(owner)),
      FSetup(std::make_unique<TBarGraphSetup>(FView->Host() ? FView->Host()->TrackLists()
                                                            : std::vector<TTrackList*>())),
      FTitle(Named(new QLineEdit, "edTitle")), FBackground(Named(new QPushButton, "btnBackground")),
      FAxisName(Named(new QLineEdit, "edAxisName")), FAxisMin(Named(new QDoubleSpinBox, "edAxisMin")),
      FAxisMax(Named(new QDoubleSpinBox, "edAxisMax")), FLineWidth(Named(new QSpinBox, "seAlarmLineWidth")),
      FList(Named(new QComboBox, "cbSourceList")), FBarCount(Named(new QSpinBox, "seBarCount")),
      FSpace(Named(new QSpinBox, "seSpace")), FTable(Named(new QTableWidget(0, colCount), "sgBars")),
      FOk(Named(new QPushButton("OK"), "btnOK")), FCancel(Named(new QPushButton("Cancel"), "btnCancel")),
      FApply(Named(new QPushButton("Apply"), "btnApply")) {
  using S = TBarGraphSetup::TSettings;
  for (QDoubleSpinBox* e : {FAxisMin, FAxisMax}) {
    e->setRange(-1e9, 1e9);
    e->setDecimals(1);
  }
  FLineWidth->setRange(0, TBarGraphSetup::MaxAlarmLineWidth);
  FSpace->setRange(0, TBarGraphSetup::MaxSpace);

  auto* graph = Named(new QGroupBox("Graph"), "gbGraph");
  auto* gf = new QFormLayout(graph);
  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(FTitle);
  titleRow->addWidget(FontButton("btnTitleFont", &S::TitleFont));
  gf->addRow(Named(new QLabel("Title:"), "lbTitle"), titleRow);
  gf->addRow(Named(new QLabel("Background:"), "lbBackground"), FBackground);
  auto* axisRow = new QHBoxLayout;
  axisRow->addWidget(FAxisName);
  axisRow->addWidget(FontButton("btnAxisFont", &S::AxisNameFont));
  axisRow->addWidget(FontButton("btnScaleFont", &S::ScaleFont));
  gf->addRow(Named(new QLabel("Axis Name:"), "lbAxisName"), axisRow);
  gf->addRow(Named(new QLabel("Axis Min: "), "lbAxisMin"), FAxisMin);
  gf->addRow(Named(new QLabel("Axis Max: "), "lbAxisMax"), FAxisMax);
  gf->addRow(Named(new QLabel("Alarm Line Width:"), "lbAlarmLineWidth"), FLineWidth);
  gf->addRow(Named(new QLabel("Alarm Flash:"), "lbAlarmFlash"), Switch("cbAlarmFlash", "", &S::AlarmFlash));
  gf->addRow(Named(new QLabel("Alarm Enabled:"), "lbAlarmEnabled"), Switch("cbAlarmEnabled", "", &S::AlarmEnabled));
  gf->addRow(Switch("cbShowGrid", "Grid", &S::ShowGrid));
  gf->addRow(Switch("cbShowSubGrid", "Sub Grid", &S::ShowSubGrid));

  auto* bars = Named(new QGroupBox("Bars"), "gbBars");
  auto* bf = new QFormLayout(bars);
  bf->addRow(Named(new QLabel("Source Selection:"), "lbSourceSelection"), FList);
  bf->addRow(Named(new QLabel("Bar Count:"), "lbBarCount"), FBarCount);
  bf->addRow(Named(new QLabel("Space: "), "lbSpace"), FSpace);
  bf->addRow(Switch("cbLegendVisible", "Legend visible", &S::LegendVisible));
  bf->addRow(Switch("cbLegendInBarColor", "Legend in Bar color", &S::LegendInBarColor));
  bf->addRow(FontButton("btnLegendFont", &S::LegendFont));
  bf->addRow(Switch("cbUseTrackCaption", "Use Device Names in Legend", &S::UseTrackCaption));
  bf->addRow(Switch("cbUseTrackName", "Use Parameter Names in Legend", &S::UseTrackName));
  FTable->setHorizontalHeaderLabels({"No", "Device Selection", "Legend", " Parameter ", " Alarm ", "Color"});
  FTable->verticalHeader()->hide();
  FTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  FTable->setMinimumWidth(480);
  bf->addRow(FTable);

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {FOk, FCancel, FApply}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  auto* top = new QHBoxLayout;
  top->addWidget(graph);
  top->addWidget(bars, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);

  connect(FTitle, &QLineEdit::textEdited, this, [this](const QString& t) { FSetup->Edit().Title = ToStdString(t); });
  connect(FAxisName, &QLineEdit::textEdited, this,
          [this](const QString& t) { FSetup->Edit().AxisName = ToStdString(t); });
  connect(FAxisMin, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    if (!FShowing)
      FSetup->Edit().AxisMin = v;
  });
  connect(FAxisMax, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    if (!FShowing)
      FSetup->Edit().AxisMax = v;
  });
  connect(FLineWidth, &QSpinBox::valueChanged, this, [this](int v) {
    if (!FShowing)
      FSetup->Edit().AlarmLineWidth = v;
  });
  connect(FSpace, &QSpinBox::valueChanged, this, [this](int v) {
    if (!FShowing)
      FSetup->Edit().Space = v;
  });
  connect(FBackground, &QPushButton::clicked, this, [this] {
    const QColor c = QColorDialog::getColor(ToQColor(FSetup->Settings().Background), this);
    if (c.isValid()) {
      FSetup->Edit().Background = FromQColor(c);
      Show();
    }
  });
  connect(FList, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (FShowing)
      return;
    FSetup->ChooseList(i);
    Show();
  });
  connect(FBarCount, &QSpinBox::valueChanged, this, [this](int n) {
    if (FShowing)
      return;
    FSetup->SetBarCount(n);
    Show();
  });
  connect(FTable, &QTableWidget::cellChanged, this, [this](int row, int col) {
    if (FShowing || col != colLegend || row >= static_cast<int>(FSetup->Settings().Rows.size()))
      return;
    FSetup->Edit().Rows[static_cast<size_t>(row)].Legend = ToStdString(FTable->item(row, col)->text());
  });
  connect(FTable, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
    if (col != colColor || row >= static_cast<int>(FSetup->Settings().Rows.size()))
      return;
    TBarGraphSetup::TRow& r = FSetup->Edit().Rows[static_cast<size_t>(row)];
    const QColor c = QColorDialog::getColor(ToQColor(r.Color), this);
    if (c.isValid()) {
      r.Color = FromQColor(c);
      ShowRows();
    }
  });
  connect(FApply, &QPushButton::clicked, this, [this] { Apply(); });
  connect(FOk, &QPushButton::clicked, this, [this] {
    if (Apply())
      accept();
  });
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);

  FSetup->Load(FView->BarGraph()->Logic());
  Show();
  SetLngFile(FView->Host() ? FView->Host()->LanguageFile() : nullptr);
  FSetup->State().Reset();
}

QCheckBox* TBarGraphSetupDlg::Switch(const char* name, const char* text, bool TBarGraphSetup::TSettings::*field) {
  auto* box = Named(new QCheckBox(text), name);
  FSwitches.emplace_back(box, field);
  connect(box, &QCheckBox::toggled, this, [this, field](bool b) {
    if (FShowing)
      return;
    FSetup->Edit().*field = b;
    Show();
  });
  return box;
}

QPushButton* TBarGraphSetupDlg::FontButton(const char* name, TFontRecord TBarGraphSetup::TSettings::*field) {
  auto* b = Named(new QPushButton("Font"), name);
  b->setAutoDefault(false);
  connect(b, &QPushButton::clicked, this, [this, field] {
    bool ok = false;
    const TFontRecord current = FSetup->Settings().*field;
    const QFont f = QFontDialog::getFont(&ok, ToQFont(current), this);
    if (ok)
      FSetup->Edit().*field = FromQFont(f, current);
  });
  return b;
}

void TBarGraphSetupDlg::Show() {
  FShowing = true;
  const TBarGraphSetup::TSettings& s = FSetup->Settings();
  if (FTitle->text() != ToQString(s.Title))
    FTitle->setText(ToQString(s.Title));
  if (FAxisName->text() != ToQString(s.AxisName))
    FAxisName->setText(ToQString(s.AxisName));
  ShowColor(FBackground, s.Background);
  FAxisMin->setValue(s.AxisMin);
  FAxisMax->setValue(s.AxisMax);
  FLineWidth->setValue(s.AlarmLineWidth);
  FSpace->setValue(s.Space);
  for (const auto& [box, field] : FSwitches)
    box->setChecked(s.*field);
  FillChooser(FList, ListChoices(FSetup->Lists()), FSetup->ListChoice());
  FBarCount->setRange(1, FSetup->MaxBarCount());
  FBarCount->setValue(static_cast<int>(s.Rows.size()));
  ShowRows();
  FShowing = false;
}

void TBarGraphSetupDlg::ShowRows() {
  const bool showing = FShowing;
  FShowing = true;
  const TBarGraphSetup::TSettings& s = FSetup->Settings();
  const std::vector<std::string> sets = SetChoices(s.List);
  FTable->setRowCount(static_cast<int>(s.Rows.size()));
  for (int i = 0; i < FTable->rowCount(); ++i) {
    const TBarGraphSetup::TRow& r = s.Rows[static_cast<size_t>(i)];
    auto* no = new QTableWidgetItem(QString::number(i + 1));
    no->setFlags(Qt::ItemIsEnabled);
    FTable->setItem(i, colNo, no);
    FTable->setItem(i, colLegend, new QTableWidgetItem(ToQString(r.Legend)));
    auto* color = new QTableWidgetItem;
    color->setFlags(Qt::ItemIsEnabled);
    color->setBackground(ToQColor(r.Color));
    FTable->setItem(i, colColor, color);

    auto* set = new QComboBox;
    FillChooser(set, sets, r.Set);
    connect(set, &QComboBox::currentIndexChanged, this, [this, i](int v) {
      FSetup->SetRowSet(i, v);
      QMetaObject::invokeMethod(this, [this] { ShowRows(); }, Qt::QueuedConnection);
    });
    FTable->setCellWidget(i, colSet, set);
    auto* track = new QComboBox;
    FillChooser(track, TrackChoices(s.List, r.Set), r.Entry);
    connect(track, &QComboBox::currentIndexChanged, this, [this, i](int v) {
      TBarGraphSetup::TRow& row = FSetup->Edit().Rows[static_cast<size_t>(i)];
      row.Entry = v;
      row.Legend = FSetup->RowLegend(row);
      QMetaObject::invokeMethod(this, [this] { ShowRows(); }, Qt::QueuedConnection);
    });
    FTable->setCellWidget(i, colParameter, track);
    auto* alarm = new QComboBox;
    alarm->addItems({"Off", "On"});
    alarm->setCurrentIndex(r.Alarm ? 1 : 0);
    connect(alarm, &QComboBox::currentIndexChanged, this,
            [this, i](int v) { FSetup->Edit().Rows[static_cast<size_t>(i)].Alarm = v == 1; });
    FTable->setCellWidget(i, colAlarm, alarm);
  }
  FShowing = showing;
}

bool TBarGraphSetupDlg::Apply() {
  const std::string problem = FSetup->Check();
  if (!problem.empty()) {
    ShowLngMessage(LngFile(), "AxisRange", ToQString(problem), mbOK, "Warning");
    FAxisMax->setFocus();
    return false;
  }
  TCustomBarGraph& g = FView->BarGraph()->Logic();
  FSetup->Apply(g);
  const std::string& title = FSetup->Settings().Title;
  if (!title.empty())
    FView->setWindowTitle(ToQString(title));
  return true;
}
