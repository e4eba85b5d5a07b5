#include "families/zkv/ZKVMaintenanceDlg.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdio>

#include "families/qj/QJdialogTexts.h"
#include "families/zkv/ZKVdevice.h"
#include "families/zkv/ZKVdialogTexts.h"
#include "recording/FormatProfile.h"

namespace {

using Z = TZKVdevice;
using R = TZKVRecord;

// What the base writes for "controled by unit", "under range" and "over
// range"; the box takes texts for them.
constexpr double ByUnit = -1.0;
constexpr double UnderRange = 2.0;
constexpr double OverRange = 21.0;
constexpr const char* UnderRangeText = "2.5";
constexpr const char* OverRangeText = "21";

// The current a text stands for, as the base shows it.
double CurrentOf(const std::string& text, const std::string& byUnit) {
  if (text == byUnit) return ByUnit;
  if (text == UnderRangeText) return UnderRange;
  if (text == OverRangeText) return OverRange;
  double mA = 0;
  return text.find_first_not_of("0123456789.") == std::string::npos && TextToFloat(text, mA) ? mA : ByUnit;
}

QPixmap Indicator(bool active) {
  QPixmap pixmap(14, 14);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::black);
  p.setBrush(active ? QColor(0, 200, 0) : QColor(90, 90, 90));
  p.drawEllipse(1, 1, 12, 12);
  return pixmap;
}

}  // namespace

TZKVMaintenanceDlg::TZKVMaintenanceDlg(QWidget* parent)
    : TOutputMaintenanceDlg({ZKVMaintenanceDlgTexts, QJCommonTexts, ZKVMaintenanceHelpTopic, ByUnit, Z::rm_On, Z::rm_Off},
                            parent) {
  outputChoice_ = new QComboBox;
  outputChoice_->setObjectName("ComboOutput");
  auto* row = new QHBoxLayout;
  row->addWidget(Label("LabelOutput"));
  row->addWidget(outputChoice_);
  row->addStretch();
  if (auto* main = qobject_cast<QVBoxLayout*>(layout())) main->insertLayout(0, row);
  indicator_ = new QLabel;
  indicator_->setObjectName("TriggerIndicator");
  if (auto* trigger = findChild<QGroupBox*>("GroupTrigger"))
    if (trigger->layout()) trigger->layout()->addWidget(indicator_);
  connect(outputChoice_, &QComboBox::currentIndexChanged, this, [this] { ShowSelectedOutput(); });
}

std::string TZKVMaintenanceDlg::OutputText(double mA, const std::string& byUnit) {
  if (mA == ByUnit) return byUnit;
  if (mA == UnderRange) return UnderRangeText;
  if (mA == OverRange) return OverRangeText;
  char text[16];
  std::snprintf(text, sizeof text, "%06.3f", mA);
  return text;
}

void TZKVMaintenanceDlg::SetDevice(TNexCustomDevice& device) {
  zkv_ = &dynamic_cast<TZKVdevice&>(device);
  remembered_.clear();
  for (int o = 0; o < zkv_->OutputCount(); ++o) remembered_.push_back(zkv_->OutputCurrent(o));
  rememberedRelay_ = zkv_->RelayMode();
  Link(device, ByUnit, rememberedRelay_);
}

void TZKVMaintenanceDlg::LoadFromDevice() {
  if (!zkv_) return;
  const bool blocked = outputChoice_->blockSignals(true);
  outputChoice_->clear();
  const std::vector<std::string> items = DialogItems(LngFile(), Texts, "ComboOutput");
  for (size_t o = 0; o < remembered_.size() && o < items.size(); ++o)
    outputChoice_->addItem(QString::fromStdString(items[o]));
  outputChoice_->blockSignals(blocked);
  if (auto* current = findChild<QGroupBox*>("GroupCurrent")) current->setEnabled(!remembered_.empty());
  ShowSelectedOutput();
}

void TZKVMaintenanceDlg::ShowSelectedOutput() {
  const int o = outputChoice_->currentIndex();
  if (!zkv_ || o < 0) return;
  const std::string& byUnit = remembered_[static_cast<size_t>(o)];
  ShowOutput(CurrentOf(zkv_->Text(R::OutputCurrent(o)), byUnit), 4);
  // The base shows the relay handed back; it keeps what was forced.
  const int relay = static_cast<int>(zkv_->Number(R::RelayControl));
  const char* radio = relay == rememberedRelay_ ? "RadioRelayUnit" : relay == Z::rm_On ? "RadioRelayOn" : "RadioRelayOff";
  if (auto* b = findChild<QRadioButton*>(radio)) b->setChecked(true);
}

void TZKVMaintenanceDlg::RefreshDynamic() {
  TOutputMaintenanceDlg::RefreshDynamic();
  if (zkv_) indicator_->setPixmap(Indicator(zkv_->Number(R::Trigger) != 0));
}

bool TZKVMaintenanceDlg::ReadTrigger() {
  zkv_->ReadDynamic();
  return zkv_->Number(R::Trigger) != 0;
}

void TZKVMaintenanceDlg::WriteCurrent(double mA) {
  const int o = outputChoice_->currentIndex();
  if (!zkv_ || o < 0) return;
  const std::string text = OutputText(mA, remembered_[static_cast<size_t>(o)]);
  ShowGuarded([&] { zkv_->SetOutputCurrent(o, text); });
}

void TZKVMaintenanceDlg::WriteRelay(int mode) {
  if (!zkv_) return;
  ShowGuarded([&] { zkv_->SetRelayMode(mode); });
}

void TZKVMaintenanceDlg::done(int result) {
  // The outputs not selected go back here, the selected one and the relay
  // in the base; each setter sends only what differs.
  if (zkv_)
    for (size_t o = 0; o < remembered_.size(); ++o)
      ShowGuarded([&] { zkv_->SetOutputCurrent(static_cast<int>(o), remembered_[o]); });
  TOutputMaintenanceDlg::done(result);
}
