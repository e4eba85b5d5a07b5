#include "families/gui/CustomDeviceDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "serial/ThreadAccess.h"
#include "views/DesktopHelpViewer.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TCustomDeviceDialog::TCustomDeviceDialog(const TDialogTexts& texts, QWidget* parent)
    : TIniLngDialog(texts.Section, Q(DialogBuiltInText(texts, texts.Section)), parent), Texts(texts) {}

TCustomDeviceDialog::~TCustomDeviceDialog() {
  if (!following_) return;
  // A dialog opened from another gives the live values back to it.
  if (auto device = deviceRef_.lock()) device->OnDynamicData = previous_;
}

void TCustomDeviceDialog::SetDevice(TNexCustomDevice& device) {
  device_ = &device;
  deviceRef_ = device.weak_from_this();
  LoadFromDevice();
}

bool TCustomDeviceDialog::OpenFrom(TCustomDeviceDialog& from) {
  if (!from.Device()) return false;
  SetIniFile(from.IniFile());
  SetLngFile(from.LngFile());
  SetHelpFile(from.HelpFile());
  SetDevice(*from.Device());
  return true;
}

bool TCustomDeviceDialog::RunFrom(TCustomDeviceDialog& from) { return OpenFrom(from) && exec() == QDialog::Accepted; }

void TCustomDeviceDialog::FollowDynamicData() {
  if (!device_) return;
  if (!following_) previous_ = device_->OnDynamicData;
  following_ = true;
  QPointer<TCustomDeviceDialog> self(this);
  device_->OnDynamicData = [self](TNexCustomDevice*) {
    // Posted, so that a refresh never runs inside the device's own
    // notification; one refresh at a time is enough.
    if (!self || self->refreshPosted_) return;
    self->refreshPosted_ = true;
    QMetaObject::invokeMethod(
        self.data(),
        [self] {
          if (!self) return;
          self->refreshPosted_ = false;
          ShowGuarded([&] { self->RefreshDynamic(); });
        },
        Qt::QueuedConnection);
  };
}

void ShowGuarded(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    ShowException(e.what());
  }
}

bool TCustomDeviceDialog::ShowHelp(const std::string& topic) const {
  return TDesktopHelpViewer(helpFile_).ShowTopicOrTell(topic, LngFile());
}

void TCustomDeviceDialog::WriteLanguage(TIniFile* lng) {
  if (lng) WriteDialogTexts(*lng, {&Texts});
}

QString TCustomDeviceDialog::Text(const std::string& key) const { return Text(Texts, key); }

QString TCustomDeviceDialog::Text(const TDialogTexts& table, const std::string& key) const {
  return Q(DialogText(LngFile(), table, key));
}

QLabel* TCustomDeviceDialog::Label(const char* key) const {
  auto* w = new QLabel(Text(key));
  w->setObjectName(key);
  return w;
}

QPushButton* TCustomDeviceDialog::Button(const char* key) const {
  auto* w = new QPushButton(Text(key));
  w->setObjectName(key);
  w->setAutoDefault(false);
  return w;
}

QCheckBox* TCustomDeviceDialog::Check(const char* key) const {
  auto* w = new QCheckBox(Text(key));
  w->setObjectName(key);
  return w;
}

QRadioButton* TCustomDeviceDialog::Radio(const char* key) const {
  auto* w = new QRadioButton(Text(key));
  w->setObjectName(key);
  return w;
}

QGroupBox* TCustomDeviceDialog::Group(const char* key) const {
  auto* w = new QGroupBox(Text(key));
  w->setObjectName(key);
  return w;
}

QComboBox* TCustomDeviceDialog::Combo(const char* key) const {
  auto* w = new QComboBox;
  w->setObjectName(key);
  for (const std::string& item : DialogItems(LngFile(), Texts, key)) w->addItem(Q(item));
  return w;
}

QLabel* TCustomDeviceDialog::ValueLabel() {
  auto* w = new QLabel;
  w->setTextFormat(Qt::PlainText);
  return w;
}

QGroupBox* TCustomDeviceDialog::ValueGroup(const char* key,
                                           std::initializer_list<std::pair<const char*, QLabel**>> rows) const {
  QGroupBox* g = Group(key);
  auto* f = new QFormLayout(g);
  for (const auto& [labelKey, value] : rows) {
    *value = ValueLabel();
    f->addRow(Label(labelKey), *value);
  }
  return g;
}
