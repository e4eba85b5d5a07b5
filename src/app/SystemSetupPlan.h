#pragma once
// The system setup without its widgets: the devices grid with each track's
// alarm limits in the block of its group, the checks of limit and interval
// cells, the rows of the statistic modules and what OK does to the chain of
// track lists, and the operators' rights byte.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bus/BusTypes.h"
#include "recording/NexTracks.h"

class TNexComSocket;

// Texts of the checks; the dialog overrides them from the language file.
struct TSetupTexts {
  std::string MustBeLower = "Input must be lower than";
  std::string MustBeGreater = "Input must be greater than";
  std::string InvalidInp = "Invalid input";
  std::array<std::string, 4> LimitHeads = {"LoAlarm", "Lo-Warn", "Hi-Warn", "HiAlarm"};
};

// ---- devices grid
inline constexpr int DeviceFixedColumns = 4;  // No, Type, Addr, Software Device Name

// The block of a value: the first group whose ID is the value's group code,
// else the last group.
int LimitBlockOfGroup(const TDynGroupList& groups, int groupCode);

struct TSetupDeviceRow {
  std::string Type, Addr, Name;
  // Per block, the limits shown there (the block's first track), if any.
  std::vector<std::optional<TTrackAlarms>> Blocks;
  // Per track of the device, the block its limits are read from.
  std::vector<int> TrackBlocks;
};
struct TDevicesGridPlan {
  std::vector<std::string> GroupCaptions;
  std::vector<TSetupDeviceRow> Rows;
  int ColumnCount() const { return DeviceFixedColumns + 4 * static_cast<int>(GroupCaptions.size()); }
};
TDevicesGridPlan PlanDevicesGrid(const TNexComSocket& line, bool showFamilyCodes);
// Block and limit of a grid column, or -1 for the fixed columns.
inline int BlockOfColumn(int col) { return col < DeviceFixedColumns ? -1 : (col - DeviceFixedColumns) / 4; }
inline int LimitOfColumn(int col) { return col < DeviceFixedColumns ? -1 : (col - DeviceFixedColumns) % 4; }

// Fixed notation: one decimal below 1000, none from there on.
std::string LimitText(float value);
// A cell as a number (point or comma as decimal mark, blanks around).
bool ReadLimit(const std::string& text, float& value);
// The message when cell `index` of a block breaks LoAlarm <= Lo-Warn <=
// Hi-Warn <= HiAlarm or is no number; neighbours that are no numbers are
// not compared.
std::optional<std::string> CheckLimitCell(const std::array<std::string, 4>& block, int index,
                                          const TSetupTexts& texts = {});
// The four cells as limits, when all of them read as numbers.
std::optional<TTrackAlarms> ReadLimitBlock(const std::array<std::string, 4>& block);

// ---- statistic modules
inline constexpr int MaxStatisticModules = 9;
struct TModuleRow {
  std::string Interval;  // hours:minutes:seconds
  std::string Name;
  std::vector<std::string> Comments;
  std::string ButtonText;
  bool RecButton = false;
};
// The comments cell: the first line, " ..." after it when there are more.
std::string CommentsCellText(const std::vector<std::string>& comments);
// New rows (numbered from 1): twice the interval of the row before (10 s
// after one of 0 or unreadable), the line caption with the statistics word
// and the number, no comments, no record button, "RecStat" + number.
void ResizeModuleRows(std::vector<TModuleRow>& rows, int count, const std::string& lineCaption,
                      const std::string& statWord);
// The message when row `index`'s interval is no duration, or not above the
// row before and below the row after.
std::optional<std::string> CheckIntervalCell(const std::vector<TModuleRow>& rows, int index,
                                             const TSetupTexts& texts = {});

// What OK does to the chain that starts at the line's track list.
struct TChainPlan {
  int Kept = 0;          // lists of the chain that stay, in order
  int Created = 0;       // new lists chained after them
  int FirstRenamed = 0;  // from this row on every list takes its row's name
  int Freed = 0;         // lists of the old chain after the last row
};
TChainPlan PlanChain(const std::vector<std::string>& chainCaptions, const std::vector<TModuleRow>& rows);

// ---- passwords
struct TRightBox {
  const char* Text;
  uint8_t Bit;
};
// The operator panels' check boxes, in their order on the page.
extern const std::array<TRightBox, 7> OperatorRightBoxes;
uint8_t RightsByte(const std::array<bool, 7>& boxes);
std::array<bool, 7> RightBoxes(uint8_t rights);

// The line's folder of device setup files: inside the data folder, named
// after the loop with what a file name cannot hold replaced.
std::string LoopDevSetupPath(const std::filesystem::path& dataFolder, const std::string& loopName);

// ---- OK
class TConfigHost;
class TAccessLock;
class TTrackList;

// A password field: typed text replaces the password, an empty field keeps
// it, and only the remove box takes it away.
struct TPasswordEdit {
  std::string Typed;
  bool Remove = false;
};

// What the dialog's pages hold when OK is pressed.
struct TSystemSetupEdits {
  std::string LoopName;
  int BusGap = -1;                         // ms; -1: the line's default
  std::array<uint32_t, 5> AlarmColors{};   // by alarm status; 2 (normal) is not edited
  std::vector<std::string> DeviceNames;    // per device
  std::vector<std::vector<std::array<std::string, 4>>> DeviceBlocks;  // per device, per block
  bool ModulesVisited = false;
  std::vector<TModuleRow> Modules;
  bool PasswordsVisited = false;
  double HoldSeconds = 20;
  std::array<TPasswordEdit, 4> Passwords;
  std::array<uint8_t, 3> OperatorRights{};  // levels 1 to 3
};

// The module rows as the chain from the line's track list and the main
// window's record buttons show them.
std::vector<TModuleRow> ReadModuleRows(const TNexComSocket& line, const TConfigHost& host);

// Applies edits in order: line caption and device folder, colours and the
// lists' alarm notice, device names and limits, then (when visited) the
// chain with its record buttons and the passwords. freeList removes a list
// cut from the chain from the main window's lists and destroys it.
void ApplySystemSetup(const TSystemSetupEdits& edits, TNexComSocket& line, TConfigHost& host, TAccessLock& lock,
                      const std::filesystem::path& dataFolder, const std::function<void(TTrackList*)>& freeList);
