#include "views/GraphSetupDlg.h"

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
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "recording/FormatProfile.h"
#include "recording/TrackList.h"
#include "views/DataSourceChoice.h"
#include "views/GraphPlot.h"
#include "views/NexGraph.h"
#include "views/SourceChoosers.h"
#include "views/ViewDialogSupport.h"
#include "views/ViewHost.h"
#include "views/controls/QtTextMetrics.h"
#include "views/vfGraph.h"

TGraphSetupDlg::TGraphSetupDlg(QWidget* owner)
    : TIniLngDialog("GraphSetupDlg", "Graph Setup", owner), FView(DialogOwner<TvfGraph>(owner)),
      FSetup(ReadGraphSetup(FView->Graph()->Plot())),
      FLists(FView->Host() ? FView->Host()->TrackLists() : std::vector<TTrackList*>()),
      FTitle(Named(new QLineEdit, "edTitle")), FYName(Named(new QLineEdit, "edYName")),
      FYMin(Named(new QDoubleSpinBox, "edYMin")), FYMax(Named(new QDoubleSpinBox, "edYMax")),
      FGridBox(Named(new QCheckBox("Grid Lines:"), "cbGrid")),
      FSubGridBox(Named(new QCheckBox("Sub Grid:"), "cbSubGrid")), FXName(Named(new QLineEdit, "edXName")),
      FXRange(Named(new QLineEdit, "edXRange")), FSlider(Named(new QCheckBox("Slider visible"), "cbSlider")),
      FList(Named(new QComboBox, "cbSourceList")), FCount(Named(new QSpinBox, "edTrackCount")),
      FLegendVisible(Named(new QCheckBox("Legend visible"), "cbLegendVisible")),
      FLegendShadow(Named(new QCheckBox("Legend shadow"), "cbLegendShadow")),
      FUseCaption(Named(new QCheckBox("Use Device Names in Legend"), "cbUseDeviceName")),
      FUseName(Named(new QCheckBox("Use Parameter Names in Legend"), "cbUseParameterName")),
      FGrid(Named(new QTableWidget(0, 6), "sgPens")), FApply(Named(new QPushButton("Apply"), "btnApply")),
      FOk(Named(new QPushButton("OK"), "btnOK")) {
  // A loaded recording's list is not among the configuration's.
  if (FSetup.List && std::find(FLists.begin(), FLists.end(), FSetup.List) == FLists.end())
    FLists.insert(FLists.begin(), FSetup.List);

  auto fontButton = [this](TFontRecord& f, const char* name) {
    auto* b = Named(new QPushButton("Font"), name);
    connect(b, &QPushButton::clicked, this, [this, &f] { ChooseFont(f); });
    return b;
  };
  auto row = [](QWidget* a, QWidget* b) {
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(a, 1);
    if (b)
      l->addWidget(b);
    return w;
  };
  auto* main = Named(new QGroupBox("Main Settings"), "gbMain");
  auto* form = new QFormLayout(main);
  form->addRow("Title:", row(FTitle, fontButton(FSetup.Title.Font, "btnTitleFont")));
  form->addRow("Y-Axis Name:", row(FYName, fontButton(FSetup.YNameFont, "btnYNameFont")));
  form->addRow("Y-Axis Min: ", FYMin);
  form->addRow("Y-Axis Max: ", row(FYMax, fontButton(FSetup.YScaleFont, "btnYScaleFont")));
  form->addRow(row(FGridBox, FSubGridBox));
  form->addRow("X-Axis Name:", row(FXName, fontButton(FSetup.XNameFont, "btnXNameFont")));
  FXRange->setInputMask("99:99:99");
  FXRange->setToolTip("(hh:mm:ss)");
  form->addRow("X-Axis Range:", row(FXRange, fontButton(FSetup.XScaleFont, "btnXScaleFont")));
  form->addRow(FSlider);
  struct {
    const char* text;
    const char* name;
    TColor* color;
  } colors[] = {{"Plot Area:", "btnColPlotArea", &FSetup.ColPlotArea},
                {"Plot Frame:", "btnColPlotFrame", &FSetup.ColPlotFrame},
                {"Grid:", "btnColGrid", &FSetup.ColGrid},
                {"Sub Grid:", "btnColSubGrid", &FSetup.ColSubGrid}};
  for (const auto& c : colors) {
    auto* b = Named(new QPushButton, c.name);
    ShowColor(b, *c.color);
    TColor* target = c.color;
    connect(b, &QPushButton::clicked, this, [this, b, target] { ChooseColor(b, *target); });
    form->addRow(c.text, b);
  }

  auto* tracks = Named(new QGroupBox("Tracks"), "gbTracks");
  auto* tform = new QFormLayout(tracks);
  tform->addRow("Source Selection:", FList);
  tform->addRow("Track Count:", FCount);
  tform->addRow(row(FLegendVisible, FLegendShadow));
  tform->addRow(row(FUseCaption, fontButton(FSetup.LegendFont, "btnLegendFont")));
  tform->addRow(FUseName);
  FGrid->setHorizontalHeaderLabels({"No", "Device Sel", "Legend", " Parameter  ", "Line Width", "Color"});
  FGrid->verticalHeader()->hide();
  tform->addRow(FGrid);

  auto* cancel = Named(new QPushButton("Cancel"), "btnCancel");
  auto* help = Named(new QPushButton("&Help"), "btnHelp");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {FApply, FOk, cancel, help})
    buttons->addWidget(b);
  auto* columns = new QHBoxLayout;
  columns->addWidget(main);
  columns->addWidget(tracks, 1);
  auto* top = new QVBoxLayout(this);
  top->addLayout(columns);
  top->addLayout(buttons);

  // Show the copies.
  FShowing = true;
  FTitle->setText(ToQString(FSetup.Title.Caption));
  FYName->setText(ToQString(FSetup.YName));
  FXName->setText(ToQString(FSetup.XName));
  FYMin->setRange(-1200, std::max(FSetup.YMax - 1, -1200.0));
  FYMax->setRange(std::min(FSetup.YMin + 1, 12000.0), 12000);
  FYMin->setValue(FSetup.YMin);
  FYMax->setValue(FSetup.YMax);
  FXRange->setText(ToQString(FSetup.XRange));
  FGridBox->setChecked(FSetup.Grid);
  FSubGridBox->setChecked(FSetup.SubGrid);
  FSlider->setChecked(FSetup.SliderVisible);
  FLegendVisible->setChecked(FSetup.LegendVisible);
  FLegendShadow->setChecked(FSetup.LegendShadow);
  FUseCaption->setChecked(FSetup.UseTrackCaption);
  FUseName->setChecked(FSetup.UseTrackName);
  FillChooser(FList, ListChoices(FLists), ListChoiceIndex(FLists, FSetup.List));
  FCount->setRange(1, MaxRowCount(FSetup.List));
  FCount->setValue(std::max(static_cast<int>(FSetup.Rows.size()), 1));
  ShowRows();
  FShowing = false;

  auto text = [this](QLineEdit* e, std::string& s) {
    connect(e, &QLineEdit::textEdited, this, [this, &s](const QString& t) {
      s = ToStdString(t);
      Edited();
    });
  };
  text(FTitle, FSetup.Title.Caption);
  text(FYName, FSetup.YName);
  text(FXName, FSetup.XName);
  text(FXRange, FSetup.XRange);
  // Each limit keeps the other at least 1 away.
  connect(FYMin, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    FSetup.YMin = v;
    FYMax->setMinimum(v + 1);
    Edited();
  });
  connect(FYMax, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    FSetup.YMax = v;
    FYMin->setMaximum(v - 1);
    Edited();
  });
  auto check = [this](QCheckBox* c, bool& b) {
    connect(c, &QCheckBox::toggled, this, [this, &b](bool on) {
      b = on;
      Edited();
      if (!FShowing)
        ShowRows();
    });
  };
  check(FGridBox, FSetup.Grid);
  check(FSubGridBox, FSetup.SubGrid);
  check(FSlider, FSetup.SliderVisible);
  check(FLegendVisible, FSetup.LegendVisible);
  check(FLegendShadow, FSetup.LegendShadow);
  check(FUseCaption, FSetup.UseTrackCaption);
  check(FUseName, FSetup.UseTrackName);
  connect(FList, &QComboBox::currentIndexChanged, this, [this](int i) { ChooseList(i); });
  connect(FCount, &QSpinBox::valueChanged, this, [this](int n) { SetRowCount(n); });
  connect(FGrid, &QTableWidget::cellChanged, this, [this](int r, int c) {
    if (FShowing || c != colLegend || r >= static_cast<int>(FSetup.Rows.size()))
      return;
    const std::string legend = ToStdString(FGrid->item(r, c)->text());
    FSetup.Rows[static_cast<size_t>(r)].Legend = legend;
    // A legend of one's own: the names no longer come from the tracks.
    if (!LegendIsDerived(FSetup.List, FSetup.Rows, legend)) {
      FUseCaption->setChecked(false);
      FUseName->setChecked(false);
    }
    Edited();
  });
  connect(FApply, &QPushButton::clicked, this, [this] { Apply(); });
  connect(FOk, &QPushButton::clicked, this, [this] {
    Apply();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [this] {
    if (FView->Host())
      FView->Host()->ShowHelpTopic(HelpTopic);
  });
  if (const QScreen* s = screen(); s && s->availableSize().width() > 700 && s->availableSize().height() > 500)
    setMaximumSize(700, 500);
  FState.Reset();
}

void TGraphSetupDlg::SetRowCount(int n) {
  n = std::clamp(n, 1, MaxGraphSetupRows);
  auto& rows = FSetup.Rows;
  while (static_cast<int>(rows.size()) > n)
    rows.pop_back();
  while (static_cast<int>(rows.size()) < n)
    rows.push_back(NewPenRow(FSetup.List, rows));
  Edited();
  ShowRows();
}

void TGraphSetupDlg::ChooseList(int index) {
  if (index < 0 || index >= static_cast<int>(FLists.size()))
    return;
  TTrackList* list = FLists[static_cast<size_t>(index)];
  const bool fromStat = FSetup.List && FSetup.List->IsStatistics();
  ConvertRowsForList(FSetup.Rows, fromStat, list->IsStatistics(), list->ListCount());
  FSetup.List = list;
  Edited();
  const QSignalBlocker block(FCount);
  FCount->setRange(1, std::min(MaxRowCount(list), std::max(2 * list->ListCount(), 1)));
  FCount->setValue(std::max(static_cast<int>(FSetup.Rows.size()), 1));
  ShowRows();
}

void TGraphSetupDlg::ShowRows() {
  FShowing = true;
  FGrid->setRowCount(static_cast<int>(FSetup.Rows.size()));
  for (int r = 0; r < FGrid->rowCount(); ++r)
    ShowRow(r);
  FShowing = false;
}

void TGraphSetupDlg::ShowRow(int r) {
  TPenRow& row = FSetup.Rows[static_cast<size_t>(r)];
  FGrid->setItem(r, colNo, new QTableWidgetItem(QString::number(r + 1)));
  FGrid->item(r, colNo)->setFlags(Qt::ItemIsEnabled);
  FGrid->setItem(r, colLegend, new QTableWidgetItem(ToQString(row.Legend)));

  auto chooser = [&](int column, const std::vector<std::string>& items, int selected, auto set) {
    auto* box = new QComboBox;
    FillChooser(box, items, selected);
    connect(box, &QComboBox::currentIndexChanged, this, [this, r, set](int i) {
      if (i < 0 || r >= static_cast<int>(FSetup.Rows.size()))
        return;
      TPenRow& pen = FSetup.Rows[static_cast<size_t>(r)];
      set(pen, i);
      pen.Legend = RowLegend(FSetup.List, pen.ListIdx, pen.TrackIdx);
      Edited();
      ShowRow(r);
    });
    FGrid->setCellWidget(r, column, box);
    return box;
  };
  QComboBox* device = chooser(colDevice, SetChoices(FSetup.List), row.ListIdx,
                              [](TPenRow& p, int i) { p.ListIdx = i; p.TrackIdx = 0; });
  // The device texts grey while the legend is off.
  QPalette pal = device->palette();
  pal.setColor(QPalette::ButtonText, FSetup.LegendVisible ? Qt::black : ToQColor(clSilver));
  device->setPalette(pal);
  chooser(colParameter, TrackChoices(FSetup.List, row.ListIdx), row.TrackIdx,
          [](TPenRow& p, int i) { p.TrackIdx = i; });
  auto* width = new QComboBox;
  FillChooser(width, {"1", "2", "3", "4", "5"}, std::clamp(row.Width, 1, 5) - 1);
  connect(width, &QComboBox::currentIndexChanged, this, [this, r](int i) {
    if (i >= 0 && r < static_cast<int>(FSetup.Rows.size()))
      FSetup.Rows[static_cast<size_t>(r)].Width = i + 1;
    Edited();
  });
  FGrid->setCellWidget(r, colWidth, width);
  auto* color = new QPushButton;
  ShowColor(color, row.Color);
  connect(color, &QPushButton::clicked, this, [this, r, color] {
    if (r < static_cast<int>(FSetup.Rows.size()))
      ChooseColor(color, FSetup.Rows[static_cast<size_t>(r)].Color);
  });
  FGrid->setCellWidget(r, colColor, color);
}

void TGraphSetupDlg::ShowColor(QPushButton* b, TColor c) {
  b->setStyleSheet(QString("background-color: %1").arg(ToQColor(c).name()));
}

void TGraphSetupDlg::ChooseFont(TFontRecord& f) {
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, ToQFont(f), this);
  if (!ok)
    return;
  f = FromQFont(font, f);
  Edited();
}

void TGraphSetupDlg::ChooseColor(QPushButton* b, TColor& c) {
  const QColor chosen = QColorDialog::getColor(ToQColor(c), this);
  if (!chosen.isValid())
    return;
  c = FromQColor(chosen);
  ShowColor(b, c);
  Edited();
}

void TGraphSetupDlg::Apply() {
  FState.Apply([this] {
    ApplyGraphSetup(FView->Graph()->Plot(), FSetup, DateTimeNow());
    FView->Graph()->ApplySettings();
  });
}
