#pragma once
// Pieces the setup dialogs of the families build their pages from: rows of
// controls, numeric fields with their limits and hint, lists whose items
// stand for the instrument's codes, temperatures as the device formats
// them and the setup block of a setup file the operator chose.

#include <QString>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "families/DeviceDialogRules.h"

class QComboBox;
class QWidget;
class TAsciiRecord;
class TAsciiTableDevice;
class TFEdit;
class TNexCustomDevice;

// The widgets side by side, left-aligned.
QWidget* FieldRow(std::initializer_list<QWidget*> widgets);
// A numeric field named name (its object name) with decimals.
TFEdit* NewField(const char* name, int decimals);
// Bounds (moved in the order that never puts the minimum above the
// maximum) and the hint that tells them.
void LimitField(TFEdit* field, const TValueLimits& limits);
// The range fields within the model limits, at least minSpan apart.
void LimitRangeFields(TFEdit* lowerRange, TFEdit* upperRange, double lowerLimit, double upperLimit, double minSpan);
// Opens the field to any value while a setup is shown into it (the real
// bounds follow through LimitField).
void OpenFieldLimits(TFEdit* field);
// Shows v without the bounds of what was shown before.
void ShowUnlimited(TFEdit* field, double v);

// Fills combo with the items whose code is not leftOut (each item carries
// its code) and selects the item of selected; a code the list lacks
// selects the first item, or none when noneWhenMissing. The items are
// rebuilt only when they differ, so this may run inside the list's own
// change notice; no change notice is sent.
void FillCodedChoice(QComboBox* combo, const std::vector<std::string>& items, std::span<const uint8_t> codes,
                     int leftOut, int selected, bool noneWhenMissing = false);
// The code of the selected item; fallback when none is selected.
int SelectedCode(const QComboBox* combo, int fallback = 0);

// A live temperature of the device in the dialog's unit; the instrument's
// error codes stay what they are.
double LiveTemperatureInUnit(double value, int deviceUnit, int dialogUnit);
// v in the device's temperature format (one decimal without a device) and
// the unit.
QString DeviceTemperatureText(const TNexCustomDevice* device, double v, int unit);

// Reads the setup block of an ASCII family's setup file into record (its
// other sections stay): false for a file of another family and for one
// without a whole setup block, whose zeros OK would write.
bool ReadSetupBlock(const TAsciiTableDevice& device, const std::string& fileName, TAsciiRecord& record);
