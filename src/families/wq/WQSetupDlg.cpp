#include "families/wq/WQSetupDlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "families/wq/WQEmissTransmDlg.h"
#include "families/wq/WQdevice.h"
#include "families/wq/WQdialogTexts.h"
#include "families/wq/WQsetupRules.h"

namespace {

using R = TWQRecord;

// The switch block of the output, drawn: the lever of the chosen kind up;
// in the flash phase the block is highlighted.
QPixmap SwitchPixmap(int outputMode, bool flash) {
  const std::string name = WQSwitchPictureName(outputMode, false);
  const int lever = name == "WQMV" ? 1 : name == "WQTC" ? 2 : 0;
  QPixmap pixmap(120, 40);
  pixmap.fill(flash ? QColor(255, 220, 60) : Qt::white);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < 3; ++i) {
    const int x = 10 + 38 * i;
    p.setBrush(Qt::lightGray);
    p.drawRect(QRect(x, 6, 24, 28));
    p.setBrush(i == lever ? QColor(200, 30, 30) : Qt::darkGray);
    p.drawRect(QRect(x + 4, i == lever ? 8 : 20, 16, 12));
  }
  return pixmap;
}

}  // namespace

const TQJSetupFamily& WQSetupFamily() {
  static const TQJSetupFamily family{WQSetupDlgTexts(), WQCommonTexts, "WQ Setup File|*.dswq", ".dswq",
                                     WQSetupHelpTopic, WQEmissTransm, WQAlarmModeCodes, WQTriggerModeCodes,
                                     WQOffsetLimits, WQOffsetDecimals, false, &WQUnitFields(), &SwitchPixmap};
  return family;
}

TWQSetupDlg::TWQSetupDlg(QWidget* parent) : TQJSetupDlg(WQSetupFamily(), parent) {
  laserLabel_ = Label("LabelLaser");
  laser_ = Combo("ComboLaser");
  overheat_ = Label("LabelOverheat");
  QFont bold = overheat_->font();
  bold.setBold(true);
  overheat_->setFont(bold);
  overheat_->setStyleSheet("color: rgb(200, 0, 0)");
  laserRow_ = new QWidget;
  auto* l = new QHBoxLayout(laserRow_);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(laserLabel_);
  l->addWidget(laser_);
  l->addWidget(overheat_);
  l->addStretch();
  SignalForm()->addRow(laserRow_);
}

std::string TWQSetupDlg::OutputPicture() const {
  const auto* mode = findChild<QComboBox*>("ComboOutputMode");
  return WQSwitchPictureName(mode ? mode->currentData().toInt() : 0, Flashing() && FlashPhase());
}

void TWQSetupDlg::ShowVariantSetup(const TAsciiRecord& r) {
  shownLaser_ = static_cast<int>(r.Number(R::LaserCtrl));
  const TWQLaserView v = WQLaserViewOf(shownLaser_);
  laserLabel_->setVisible(v.Label);
  laser_->setVisible(v.List);
  overheat_->setVisible(v.Overheat);
  laser_->setCurrentIndex(shownLaser_ == TWQDevice::LaserOn ? 1 : 0);
}

void TWQSetupDlg::ApplyVariantSetup(TAsciiRecord& r) const {
  const int choice = laser_->currentIndex() == 1 ? TWQDevice::LaserOn : TWQDevice::LaserOff;
  r.SetNumber(R::LaserCtrl, WQAppliedLaser(shownLaser_, choice));
}
