#pragma once
// Pieces the family setup dialogs are built from: rows and number fields,
// limits with their hint, the polling-address list, temperatures as the
// device formats them, a dialog opened from another and the setup block of
// a setup file the operator chose.

#include <QString>
#include <cstddef>
#include <initializer_list>
#include <string>

#include "families/DeviceDialogRules.h"

class QComboBox;
class QWidget;
class TAsciiRecord;
class TAsciiTableDevice;
class TCustomDeviceDialog;
class TFEdit;
class TNexCustomDevice;

// The widgets side by side, left-aligned, without margins.
QWidget* DialogRow(std::initializer_list<QWidget*> widgets);
// A number field named name with that many decimals.
TFEdit* NumberEdit(const char* name, int decimals);
// The field's limits, moved in the order that never puts its minimum above
// its maximum; its hint tells them.
void SetFieldLimits(TFEdit* field, const TValueLimits& limits);
// Opens the field to any value while a setup is shown into it.
void OpenFieldLimits(TFEdit* field);
// The addresses the device may take; each item's data is its address.
void FillPollingAddresses(QComboBox* list, const TNexCustomDevice& device);
// v in the device's temperature format (one decimal without one) and the unit.
QString DeviceTemperatureText(const TNexCustomDevice* device, double v, int unit);
// A dialog opened from another works with its settings, language and help file.
void OpenFrom(TCustomDeviceDialog& dialog, const TCustomDeviceDialog& from);
// Reads a setup file of the device's family into record: false for a file
// that is none, or whose setup block is missing or cut (it would show zeros
// that OK then writes).
bool ReadSetupBlock(const TAsciiTableDevice& device, const std::string& fileName, TAsciiRecord& record,
                    size_t setupSize);
