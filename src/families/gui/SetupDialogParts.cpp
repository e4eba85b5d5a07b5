#include "families/gui/SetupDialogParts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QWidget>

#include "bus/NexCustomDevice.h"
#include "families/ascii/AsciiTableDevice.h"
#include "families/gui/CustomDeviceDialog.h"
#include "recording/FormatProfile.h"
#include "views/controls/FEdit.h"

QWidget* DialogRow(std::initializer_list<QWidget*> widgets) {
  auto* row = new QWidget;
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(0, 0, 0, 0);
  for (QWidget* w : widgets) l->addWidget(w);
  l->addStretch();
  return row;
}

TFEdit* NumberEdit(const char* name, int decimals) {
  auto* e = new TFEdit;
  e->setObjectName(name);
  e->SetDecimals(decimals);
  e->setMaximumWidth(90);
  return e;
}

void SetFieldLimits(TFEdit* e, const TValueLimits& l) {
  if (l.Min > e->Model().Max()) {
    e->SetMax(l.Max);
    e->SetMin(l.Min);
  } else {
    e->SetMin(l.Min);
    e->SetMax(l.Max);
  }
  e->setToolTip(QString::fromStdString(LimitsHint(l)));
}

void OpenFieldLimits(TFEdit* e) {
  e->SetMin(-1e9);
  e->SetMax(1e9);
}

void FillPollingAddresses(QComboBox* list, const TNexCustomDevice& device) {
  const bool blocked = list->blockSignals(true);
  list->clear();
  for (int a : PollingAddresses(device)) list->addItem(QString::number(a), a);
  list->blockSignals(blocked);
}

QString DeviceTemperatureText(const TNexCustomDevice* device, double v, int unit) {
  const std::string text =
      device && !device->ValueFormatters.empty() ? device->ValueFormatters[0](v) : FormatFixed(v, 1);
  return QString::fromStdString(text + " " + UnitText(unit));
}

void OpenFrom(TCustomDeviceDialog& dialog, const TCustomDeviceDialog& from) {
  dialog.SetIniFile(from.IniFile());
  dialog.SetLngFile(from.LngFile());
  dialog.SetHelpFile(from.HelpFile());
}

bool ReadSetupBlock(const TAsciiTableDevice& device, const std::string& fileName, TAsciiRecord& record,
                    size_t setupSize) {
  TAsciiRecord file = record;
  TSetupFileHeader header;
  if (device.LoadSetupFile(fileName, file, &header) != TSetupFileResult::OK) return false;
  if (header.BlockSize[1] != setupSize) return false;
  record = file;
  return true;
}
