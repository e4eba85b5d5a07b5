#include "families/gui/CustomDeviceSetupDlg.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "app/gui/LngTexts.h"
#include "families/DeviceDialogRules.h"
#include "recording/IniFile.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// "Name|*.ext" as Qt writes it: "Name (*.ext)".
QString QtFilter(const std::string& filter) {
  const size_t bar = filter.find('|');
  if (bar == std::string::npos) return Q(filter);
  return Q(filter.substr(0, bar) + " (" + filter.substr(bar + 1) + ")");
}

void Warn(const TIniFile* lng, const char* key, const std::string& fileName) {
  ShowLngMessage(lng, key, Q(DialogBuiltInText(SetupFileMessageTexts, key)), mbOK, "Warning", Q(fileName));
}

}  // namespace

TCustomDeviceSetupDlg::TCustomDeviceSetupDlg(const TDialogTexts& texts, std::string filter, std::string extension,
                                             std::string helpTopic, QWidget* parent)
    : TCustomDeviceDialog(texts, parent),
      filter_(std::move(filter)),
      extension_(std::move(extension)),
      helpTopic_(std::move(helpTopic)),
      buttons_(new QHBoxLayout) {
  QPushButton* ok = Button("ButtonOK");
  QPushButton* cancel = Button("ButtonCancel");
  QPushButton* help = Button("ButtonHelp");
  QPushButton* save = Button("ButtonSave");
  QPushButton* load = Button("ButtonLoad");
  for (QPushButton* b : {save, load}) buttons_->addWidget(b);
  buttons_->addStretch();
  for (QPushButton* b : {ok, cancel, help}) buttons_->addWidget(b);
  connect(ok, &QPushButton::clicked, this, [this] {
    ShowGuarded([this] {
      ApplyToDevice();
      accept();
    });
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [this] { ShowHelp(helpTopic_); });
  connect(save, &QPushButton::clicked, this, [this] { Save(); });
  connect(load, &QPushButton::clicked, this, [this] { Load(); });
}

void TCustomDeviceSetupDlg::SetSetupFileKind(std::string filter, std::string extension) {
  filter_ = std::move(filter);
  extension_ = std::move(extension);
}

QTabWidget* TCustomDeviceSetupDlg::LayOutPages(QWidget* constants, QWidget* live,
                                               std::initializer_list<std::pair<const char*, QWidget*>> pages) {
  auto* top = new QHBoxLayout;
  top->addWidget(constants);
  top->addWidget(live);
  auto* tabs = new QTabWidget;
  // Every page's tab in sight.
  tabs->setUsesScrollButtons(false);
  for (const auto& [key, page] : pages) {
    page->setObjectName(key);
    tabs->addTab(page, Text(key));
  }
  auto* main = new QVBoxLayout(this);
  // Rows appear with the choices: the dialog grows rather than squeeze them.
  main->setSizeConstraint(QLayout::SetMinimumSize);
  main->addLayout(top);
  main->addWidget(tabs);
  main->addLayout(Buttons());
  return tabs;
}

void TCustomDeviceSetupDlg::SetSetupDevice(TNexCustomDevice& device, QComboBox* pollingAddresses) {
  const bool blocked = pollingAddresses->blockSignals(true);
  pollingAddresses->clear();
  for (int a : PollingAddresses(device)) pollingAddresses->addItem(QString::number(a), a);
  pollingAddresses->blockSignals(blocked);
  setWindowTitle(Q(DeviceDialogCaption(Text(Texts.Section).toStdString(), device)));
  TCustomDeviceDialog::SetDevice(device);
  FollowDynamicData();
}

void TCustomDeviceSetupDlg::IniFileChanged() {
  if (IniFile()) initDir_ = IniFile()->ReadString(objectName().toStdString(), "InitDir", initDir_);
}

void TCustomDeviceSetupDlg::RememberFolder(const std::string& fileName) {
  initDir_ = std::filesystem::path(fileName).parent_path().string();
  if (IniFile()) IniFile()->WriteString(objectName().toStdString(), "InitDir", initDir_);
}

bool TCustomDeviceSetupDlg::SaveToFile(const std::string& fileName) {
  const std::string file = WithExtension(fileName, extension_);
  if (WriteSetupFile(file)) return true;
  Warn(LngFile(), "FileNotWritten", file);
  return false;
}

bool TCustomDeviceSetupDlg::LoadFromFile(const std::string& fileName) {
  const std::string file = WithExtension(fileName, extension_);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    Warn(LngFile(), "FileDoesntExist", file);
    return false;
  }
  if (ReadSetupFile(file)) return true;
  Warn(LngFile(), "NoSetupFile", file);
  return false;
}

void TCustomDeviceSetupDlg::Save() {
  const std::string start = (initDir_.empty() ? std::string() : initDir_ + "/") + "*" + extension_;
  const QString name = QFileDialog::getSaveFileName(this, Text("SaveDlgTitle"), Q(start), QtFilter(filter_));
  if (name.isEmpty()) return;
  RememberFolder(name.toStdString());
  SaveToFile(name.toStdString());
}

void TCustomDeviceSetupDlg::Load() {
  const QString name = QFileDialog::getOpenFileName(this, Text("OpenDlgTitle"), Q(initDir_), QtFilter(filter_));
  if (name.isEmpty()) return;
  RememberFolder(name.toStdString());
  LoadFromFile(name.toStdString());
}
