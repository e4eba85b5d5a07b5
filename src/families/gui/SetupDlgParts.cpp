#include "families/gui/SetupDlgParts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QWidget>

#include "bus/DeviceSetupFile.h"
#include "bus/NexCustomDevice.h"
#include "families/ascii/AsciiTableDevice.h"
#include "recording/FormatProfile.h"
#include "recording/ValueToStr.h"
#include "views/controls/FEdit.h"

namespace {

constexpr double Wide = 1e9;

}  // namespace

QWidget* FieldRow(std::initializer_list<QWidget*> widgets) {
  auto* row = new QWidget;
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(0, 0, 0, 0);
  for (QWidget* w : widgets) l->addWidget(w);
  l->addStretch();
  return row;
}

TFEdit* NewField(const char* name, int decimals) {
  auto* e = new TFEdit;
  e->setObjectName(name);
  e->SetDecimals(decimals);
  e->setMaximumWidth(90);
  return e;
}

void LimitField(TFEdit* e, const TValueLimits& l) {
  if (l.Min > e->Model().Max()) {
    e->SetMax(l.Max);
    e->SetMin(l.Min);
  } else {
    e->SetMin(l.Min);
    e->SetMax(l.Max);
  }
  e->setToolTip(QString::fromStdString(LimitsHint(l)));
}

void LimitRangeFields(TFEdit* lowerRange, TFEdit* upperRange, double lowerLimit, double upperLimit,
                      double minSpan) {
  // Each field's bounds follow the other's value: twice, so that both have
  // settled.
  for (int pass = 0; pass < 2; ++pass) {
    const TRangeLimits r = RangeLimits(lowerLimit, upperLimit, minSpan, lowerRange->Value(), upperRange->Value());
    LimitField(lowerRange, r.Lower);
    LimitField(upperRange, r.Upper);
  }
}

void OpenFieldLimits(TFEdit* e) {
  e->SetMin(-Wide);
  e->SetMax(Wide);
}

void ShowUnlimited(TFEdit* e, double v) {
  OpenFieldLimits(e);
  e->SetValue(v);
}

void FillCodedChoice(QComboBox* combo, const std::vector<std::string>& items, std::span<const uint8_t> codes,
                     int leftOut, int selected, bool noneWhenMissing) {
  const bool blocked = combo->blockSignals(true);
  std::vector<int> wanted;
  for (size_t i = 0; i < codes.size() && i < items.size(); ++i)
    if (codes[i] != leftOut) wanted.push_back(codes[i]);
  std::vector<int> present;
  for (int i = 0; i < combo->count(); ++i) present.push_back(combo->itemData(i).toInt());
  if (present != wanted) {
    combo->clear();
    for (size_t i = 0; i < codes.size() && i < items.size(); ++i)
      if (codes[i] != leftOut) combo->addItem(QString::fromStdString(items[i]), codes[i]);
  }
  const int index = combo->findData(selected);
  combo->setCurrentIndex(index >= 0 ? index : (noneWhenMissing ? -1 : 0));
  combo->blockSignals(blocked);
}

int SelectedCode(const QComboBox* combo, int fallback) {
  return combo->currentIndex() >= 0 ? combo->currentData().toInt() : fallback;
}

double LiveTemperatureInUnit(double value, int deviceUnit, int dialogUnit) {
  return IsInstrumentErrorCode(value) ? value : TemperatureInUnit(value, deviceUnit, dialogUnit);
}

QString DeviceTemperatureText(const TNexCustomDevice* device, double v, int unit) {
  const std::string text =
      device && !device->ValueFormatters.empty() ? device->ValueFormatters[0](v) : FormatFixed(v, 1);
  return QString::fromStdString(text + " " + UnitText(unit));
}

bool ReadSetupBlock(const TAsciiTableDevice& device, const std::string& fileName, TAsciiRecord& record) {
  TAsciiRecord file = record;
  TSetupFileHeader header;
  if (device.LoadSetupFile(fileName, file, &header) != TSetupFileResult::OK) return false;
  if (header.BlockSize[1] != file.CopySection(TAsciiSection::Setup).size()) return false;
  record.SetSection(TAsciiSection::Setup, file.CopySection(TAsciiSection::Setup));
  return true;
}
