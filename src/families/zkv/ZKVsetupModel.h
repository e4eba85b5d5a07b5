#pragma once
// What the ZKV dialogs show and do, without widgets: the panels of the
// heads, the analog outputs' lists (a source head and a signal), the range
// limits of an output, and the renumbering of the heads (the order of its
// address writes and running them on the box).

#include <span>
#include <string>
#include <vector>

#include "families/DeviceDialogRules.h"
#include "families/zkv/ZKVdevice.h"

class TAsciiRecord;

// ---- heads

// The head panels "Head 1" ... "Head 8" stand for the addresses 1 .. 8:
// the index of the head each panel shows, -1 for an address no head has.
std::vector<int> ZKVHeadPanels(const std::vector<int>& heads);

// ---- analog outputs

// One item of an output's list: the output mode and what the output
// carries, the object ('T') or the head temperature ('I') of its source
// head; 0 for "disabled".
struct TZKVOutputItem {
  TZKVdevice::TOutputMode Mode;
  char Signal;
};

// The items of output o (0..3) of a box with `outputs` analog outputs, and
// the key of their texts (its items key + "Item" + n).
std::span<const TZKVOutputItem> ZKVOutputItems(int outputs, int o);
const char* ZKVOutputItemsKey(int outputs, int o);

// What the output's list shows: the item (-1 when the mode is none of its
// items) and the address of the source head (0 when its text names none).
struct TZKVOutputChoice {
  int Item = -1;
  int Head = 0;
};
// From the output's mode and its text: the source head's address followed
// by "T" or "I" («2T»); without the letter the first item of the mode.
TZKVOutputChoice ZKVOutputChoiceOf(int outputs, int o, int mode, const std::string& text);

// What the output stores for a choice: the mode and the text (address and
// letter). "disabled", and a choice without item or head, keep the text.
struct TZKVOutputSetting {
  int Mode = TZKVdevice::om_disable;
  std::string Text;
};
TZKVOutputSetting ZKVOutputSettingOf(int outputs, int o, const TZKVOutputChoice& choice,
                                     int currentMode, const std::string& currentText);

// The values an output's range may take, in the record's unit: the source
// head's model limits (for its head temperature too, which lies within).
TValueLimits ZKVOutputRangeLimits(const TAsciiRecord& record, int head);

// The keys of the labels beside an output's range fields ("Range4mA",
// "Range20mA", ...); null where the mode has no range (thermocouples,
// "disabled").
struct TZKVRangeLabels {
  const char* Lower = nullptr;
  const char* Upper = nullptr;
};
TZKVRangeLabels ZKVRangeLabels(int mode);

// ---- units

// The dialog's copy of the record taken into another temperature unit:
// the heads' model limits, setpoints, thresholds, ambient values and
// tables and the outputs' ranges as temperatures, the hold hystereses and
// the minimal span as differences.
void ZKVRecordInUnit(TAsciiRecord& record, int fromUnit, int toUnit);

// ---- renumbering

// One address write: the head with address From gets address To.
struct TZKVRenumberStep {
  int From = 0, To = 0;
  bool operator==(const TZKVRenumberStep&) const = default;
};

// The writes that give the head at position q of order the address q + 1.
// A head already holding a wanted address moves to a spare address (9, or
// a free one while a head holds 9) and gets the address the other head had.
std::vector<TZKVRenumberStep> ZKVRenumberPlan(const std::vector<int>& order);

// Stops the polling of the box's line and runs the plan for order: each
// write is followed by a read of the head list. The first failed transfer
// ends it (raised); so does a head that did not take its address.
void ZKVRenumberHeads(TZKVdevice& box, const std::vector<int>& order);
