#include "views/VindrelViewSetupDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/gui/LngTexts.h"
#include "views/DataSourceChoice.h"
#include "views/SourceChoosers.h"
#include "views/ViewDialogSupport.h"
#include "views/ViewHost.h"
#include "views/vfVindrelView.h"

namespace {

// Pixels per line of the device selection.
constexpr int DeviceLine = 18;

}  // namespace

TVindrelViewSetupDlg::TVindrelViewSetupDlg(QWidget* owner)
    : TIniLngDialog("VindrelViewSetupDlg", "Vindrel View Setup", owner), FView(DialogOwner<TvfVindrelView>(owner)),
      FSetup(std::make_unique<TVindrelViewSetup>(
          FView->Host() ? FView->Host()->TrackLists() : std::vector<TTrackList*>(), &FSources)),
      FTitle(Named(new QLineEdit, "edTitle")), FList(Named(new QComboBox, "cbSourceSelection")),
      FAlarm(Named(new QCheckBox("Alarm"), "cbAlarm")), FDeviceGrid(new QGridLayout),
      FParameterBox(new QVBoxLayout), FOk(Named(new QPushButton("OK"), "btnOK")),
      FCancel(Named(new QPushButton("Cancel"), "btnCancel")), FApply(Named(new QPushButton("Apply"), "btnApply")) {
  auto* form = new QFormLayout;
  form->addRow(Named(new QLabel("Title:"), "lbTitle"), FTitle);
  form->addRow(Named(new QLabel("Source Selection:"), "lbSourceSelection"), FList);
  auto* columns = new QHBoxLayout;
  const char* names[][2] = {{"cbAddr", "Addr"}, {"cbDevType", "Device-Type"}, {"cbDevID", "Device-ID"}, {"cbScale", "Scale"}};
  for (int b = 0; b < TVindrelViewSetup::ColumnBoxCount; ++b) {
    FColumns.push_back(Named(new QCheckBox(names[b][1]), names[b][0]));
    columns->addWidget(FColumns.back());
    connect(FColumns.back(), &QCheckBox::toggled, this,
            [this, b](bool on) { FSetup->SetColumn(static_cast<TVindrelViewSetup::TColumnBox>(b), on); });
  }
  columns->addWidget(FAlarm);
  connect(FAlarm, &QCheckBox::toggled, this, [this](bool on) { FSetup->SetAlarm(on); });
  auto* devices = Named(new QGroupBox("Device Selection"), "gbDevices");
  devices->setLayout(FDeviceGrid);
  FDeviceGrid->setVerticalSpacing(0);
  auto* parameters = Named(new QGroupBox("Parameter Selection"), "gbParameters");
  parameters->setLayout(FParameterBox);
  auto* selections = new QHBoxLayout;
  selections->addWidget(devices, 2);
  selections->addWidget(parameters, 1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {FOk, FCancel, FApply}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(columns);
  layout->addLayout(selections);
  layout->addLayout(buttons);

  connect(FTitle, &QLineEdit::textEdited, this, [this](const QString& t) { FSetup->SetTitle(t.toStdString()); });
  connect(FList, &QComboBox::currentIndexChanged, this, [this](int i) {
    const std::string error = FSetup->ChooseList(i);
    if (!error.empty())
      ShowLngMessage(LngFile(), "ComSocketLost", QString::fromStdString(error), mbOK, "Error");
    Show();
  });
  connect(FApply, &QPushButton::clicked, this, [this] { Apply(); });
  connect(FOk, &QPushButton::clicked, this, [this] {
    Apply();
    accept();
  });
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);

  FSetup->Load(FView->VindrelView()->Logic(), FView->Title().toStdString());
  Show();
  SetLngFile(FView->Host() ? FView->Host()->LanguageFile() : nullptr);
  FSetup->State().Reset();
}

TVindrelViewSetupDlg::~TVindrelViewSetupDlg() = default;

void TVindrelViewSetupDlg::Show() {
  const TVindrelViewSetup::TSettings& s = FSetup->Settings();
  FillChooser(FList, ListChoices(FSetup->Lists()), FSetup->ListChoice());
  const QSignalBlocker b(FTitle), a(FAlarm);
  FTitle->setText(QString::fromStdString(s.Title));
  FAlarm->setChecked(s.Alarm);
  for (int i = 0; i < TVindrelViewSetup::ColumnBoxCount; ++i) {
    const QSignalBlocker c(FColumns[static_cast<size_t>(i)]);
    FColumns[static_cast<size_t>(i)]->setChecked(s.Columns[i]);
  }
  for (QCheckBox* box : FDevices)
    delete box;
  for (QCheckBox* box : FParameters)
    delete box;
  FDevices.clear();
  FParameters.clear();
  const std::vector<std::string> sets = FSetup->DeviceCaptions();
  const int perColumn = (static_cast<int>(sets.size()) + 1) / 2;
  for (int i = 0; i < static_cast<int>(sets.size()); ++i) {
    auto* box = new QCheckBox(QString::fromStdString(sets[static_cast<size_t>(i)]));
    box->setObjectName(QString("cbDevice%1").arg(i));
    box->setFixedHeight(DeviceLine);
    FDeviceGrid->addWidget(box, i % std::max(perColumn, 1), i / std::max(perColumn, 1));
    connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
      FSetup->SetDevice(i, on);
      ShowSelections();
    });
    FDevices.push_back(box);
  }
  const std::vector<std::string>& groups = FSetup->ParameterCaptions();
  for (int i = 0; i < static_cast<int>(groups.size()); ++i) {
    auto* box = new QCheckBox(QString::fromStdString(groups[static_cast<size_t>(i)]));
    box->setObjectName(QString("cbParameter%1").arg(i));
    FParameterBox->addWidget(box);
    connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
      FSetup->SetParameter(i, on);
      ShowSelections();
    });
    FParameters.push_back(box);
  }
  ShowSelections();
}

void TVindrelViewSetupDlg::ShowSelections() {
  const TVindrelViewSetup::TSettings& s = FSetup->Settings();
  for (size_t i = 0; i < FDevices.size() && i < s.Devices.size(); ++i) {
    const QSignalBlocker b(FDevices[i]);
    FDevices[i]->setChecked(s.Devices[i]);
  }
  for (size_t i = 0; i < FParameters.size() && i < s.Parameters.size(); ++i) {
    const QSignalBlocker b(FParameters[i]);
    FParameters[i]->setChecked(s.Parameters[i]);
  }
}

void TVindrelViewSetupDlg::Apply() {
  if (FSetup->Apply(FView->VindrelView()->Logic())) {
    FView->SetTitle(QString::fromStdString(FSetup->Settings().Title));
    FView->VindrelView()->Changed();
  }
}
