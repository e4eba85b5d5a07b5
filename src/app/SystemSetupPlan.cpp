#include "app/SystemSetupPlan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "app/AccessLock.h"
#include "app/ConfigHost.h"
#include "bus/DeviceTypeText.h"
#include "bus/NexComSocket.h"
#include "bus/NexCustomDevice.h"
#include "recording/FileNames.h"
#include "recording/TrackFile.h"
#include "recording/TrackList.h"

namespace {

constexpr double SecondDays = 1.0 / 86400.0;

std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool ReadInterval(const std::string& text, double& days) { return TextToDuration(Trimmed(text), days); }

}  // namespace

int LimitBlockOfGroup(const TDynGroupList& groups, int groupCode) {
  for (size_t i = 0; i < groups.size(); ++i)
    if (groups[i].ID == groupCode) return static_cast<int>(i);
  return static_cast<int>(groups.size()) - 1;
}

TDevicesGridPlan PlanDevicesGrid(const TNexComSocket& line, bool showFamilyCodes) {
  TDevicesGridPlan plan;
  TDynGroupList groups;
  for (int g = 0; g < line.DynGroupCount(); ++g) groups.push_back(line.GetDynGroup(g));
  for (const TDynGroupEntry& g : groups) plan.GroupCaptions.push_back(g.Caption);
  for (int d = 0; d < line.DeviceCount(); ++d) {
    TNexCustomDevice* device = line.Devices(d);
    TSetupDeviceRow row;
    row.Type = DeviceTypeDisplayText(device->GetDevType(), showFamilyCodes);
    row.Addr = device->GetDevAddrStr();
    row.Name = device->Caption();
    row.Blocks.resize(groups.size());
    if (const TTracks* tracks = device->Tracks(); tracks && !groups.empty()) {
      const std::vector<int>& mask = tracks->IndexMask();
      for (int t = 0; t < tracks->TrackCount(); ++t) {
        const int value = t < static_cast<int>(mask.size()) ? mask[t] : t;
        const int block = LimitBlockOfGroup(groups, device->GetDynamicValueGroup(value));
        row.TrackBlocks.push_back(block);
        if (!row.Blocks[block]) row.Blocks[block] = tracks->TrackAlarms(t);
      }
    }
    plan.Rows.push_back(std::move(row));
  }
  return plan;
}

std::string LimitText(float value) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", std::fabs(value) < 1000.0f ? 1 : 0, static_cast<double>(value));
  return buf;
}

bool ReadLimit(const std::string& text, float& value) {
  std::string t = Trimmed(text);
  for (char& c : t)
    if (c == ',') c = '.';
  if (t.empty()) return false;
  const char* end = t.data() + t.size();
  const auto [ptr, ec] = std::from_chars(t.data(), end, value);
  return ec == std::errc() && ptr == end && std::isfinite(value);
}

std::optional<std::string> CheckLimitCell(const std::array<std::string, 4>& block, int index, const TSetupTexts& texts) {
  float v = 0;
  if (!ReadLimit(block[index], v)) return texts.InvalidInp;
  float other = 0;
  const auto addition = [&](int i) { return " " + texts.LimitHeads[i] + "(" + LimitText(other) + ")"; };
  if (index < 3 && ReadLimit(block[index + 1], other) && v > other) return texts.MustBeLower + addition(index + 1);
  if (index > 0 && ReadLimit(block[index - 1], other) && v < other) return texts.MustBeGreater + addition(index - 1);
  return std::nullopt;
}

std::optional<TTrackAlarms> ReadLimitBlock(const std::array<std::string, 4>& block) {
  TTrackAlarms limits{};
  for (int i = 0; i < 4; ++i)
    if (!ReadLimit(block[i], limits[i])) return std::nullopt;
  return limits;
}

std::string CommentsCellText(const std::vector<std::string>& comments) {
  if (comments.empty()) return {};
  return comments.size() > 1 ? comments.front() + " ..." : comments.front();
}

void ResizeModuleRows(std::vector<TModuleRow>& rows, int count, const std::string& lineCaption,
                      const std::string& statWord) {
  while (static_cast<int>(rows.size()) > count) rows.pop_back();
  double interval = 0;
  if (!rows.empty() && !ReadInterval(rows.back().Interval, interval)) interval = 0;
  while (static_cast<int>(rows.size()) < count) {
    interval = interval > 0 ? 2 * interval : 10 * SecondDays;
    const std::string number = std::to_string(rows.size() + 1);
    TModuleRow row;
    row.Interval = DurationToText(interval);
    row.Name = lineCaption + " " + statWord + " " + number;
    row.ButtonText = "RecStat" + number;
    rows.push_back(std::move(row));
  }
}

std::optional<std::string> CheckIntervalCell(const std::vector<TModuleRow>& rows, int index, const TSetupTexts& texts) {
  double v = 0;
  if (!ReadInterval(rows[index].Interval, v)) return texts.InvalidInp;
  double other = 0;
  const auto addition = [&](int i) {
    return " \"" + rows[i].Name + "\" (" + DurationToText(other) + ")";
  };
  if (index > 0 && ReadInterval(rows[index - 1].Interval, other) && v <= other)
    return texts.MustBeGreater + addition(index - 1);
  if (index + 1 < static_cast<int>(rows.size()) && ReadInterval(rows[index + 1].Interval, other) && v >= other)
    return texts.MustBeLower + addition(index + 1);
  return std::nullopt;
}

TChainPlan PlanChain(const std::vector<std::string>& chainCaptions, const std::vector<TModuleRow>& rows) {
  const int chain = static_cast<int>(chainCaptions.size());
  const int n = static_cast<int>(rows.size());
  TChainPlan plan;
  plan.Kept = std::min(chain, n);
  plan.Created = n - plan.Kept;
  plan.Freed = chain - plan.Kept;
  plan.FirstRenamed = 0;
  while (plan.FirstRenamed < plan.Kept && chainCaptions[plan.FirstRenamed] == rows[plan.FirstRenamed].Name)
    ++plan.FirstRenamed;
  return plan;
}

const std::array<TRightBox, 7> OperatorRightBoxes = {{
    {"View Changes", arViews},
    {"Sensor Setup", arSensorSetup},
    {"Data Polling", arPollData},
    {"System Setup", arSystemSetup},
    {"Configurations", arConfigFiles},
    {"Close Program", arCloseProgram},
    {"User Configuration Buttons", arUserButtons},
}};

uint8_t RightsByte(const std::array<bool, 7>& boxes) {
  uint8_t rights = 0;
  for (size_t i = 0; i < boxes.size(); ++i)
    if (boxes[i]) rights |= OperatorRightBoxes[i].Bit;
  return rights;
}

std::array<bool, 7> RightBoxes(uint8_t rights) {
  std::array<bool, 7> boxes{};
  for (size_t i = 0; i < boxes.size(); ++i) boxes[i] = (rights & OperatorRightBoxes[i].Bit) != 0;
  return boxes;
}

std::string LoopDevSetupPath(const std::filesystem::path& dataFolder, const std::string& loopName) {
  return (dataFolder / (SanitizeFileName(loopName) + " Devices")).string() + "/";
}

std::vector<TModuleRow> ReadModuleRows(const TNexComSocket& line, const TConfigHost& host) {
  std::vector<TModuleRow> rows;
  const std::vector<TTrackList*> lists = host.TrackLists();
  const std::vector<TStatButtonInfo> buttons = host.StatButtons();
  for (TTrackList* l = line.TrackList(); l && static_cast<int>(rows.size()) < MaxStatisticModules;
       l = l->ChainedTrackList()) {
    const std::string number = std::to_string(rows.size() + 1);
    TModuleRow row;
    row.Interval = DurationToText(l->Interval());
    row.Name = l->GetCaption();
    row.Comments = l->FileMemo;
    row.ButtonText = "RecStat" + number;
    const auto at = std::find(lists.begin(), lists.end(), l);
    const int listIdx = at == lists.end() ? -1 : static_cast<int>(at - lists.begin());
    for (const TStatButtonInfo& b : buttons)
      if (listIdx >= 0 && b.ListIdx == listIdx) {
        row.RecButton = true;
        row.ButtonText = b.Text;
      }
    rows.push_back(std::move(row));
  }
  return rows;
}

namespace {

void ApplyChain(const std::vector<TModuleRow>& rows, TNexComSocket& line, TConfigHost& host,
                const std::function<void(TTrackList*)>& freeList) {
  std::vector<TTrackList*> chain;
  std::vector<std::string> captions;
  for (TTrackList* l = line.TrackList(); l; l = l->ChainedTrackList()) {
    chain.push_back(l);
    captions.push_back(l->GetCaption());
  }
  if (chain.empty()) return;
  const TChainPlan plan = PlanChain(captions, rows);
  std::vector<TTrackList*> freed(chain.begin() + plan.Kept, chain.end());
  chain.resize(plan.Kept);
  chain.back()->SetChainedTrackList(nullptr);
  for (int i = 0; i < plan.Created; ++i) {
    TTrackList& added = host.NewTrackList();
    chain.back()->SetChainedTrackList(&added);
    chain.push_back(&added);
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    TTrackList& l = *chain[i];
    double days = 0;
    if (TextToDuration(Trimmed(rows[i].Interval), days)) l.SetInterval(days);
    if (static_cast<int>(i) >= plan.FirstRenamed) {
      l.SetUseSourceCaption(false);
      l.SetAppendChainInfo(false);
      l.SetCaption(rows[i].Name);
    }
    l.FileMemo = rows[i].Comments;
  }
  for (TTrackList* l : freed) freeList(l);

  host.RemoveStatButtons();
  const std::vector<TTrackList*> lists = host.TrackLists();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].RecButton) continue;
    const auto at = std::find(lists.begin(), lists.end(), chain[i]);
    if (at != lists.end()) host.CreateStatButton(rows[i].ButtonText, rows[i].Name, static_cast<int>(at - lists.begin()));
  }
}

}  // namespace

void ApplySystemSetup(const TSystemSetupEdits& edits, TNexComSocket& line, TConfigHost& host, TAccessLock& lock,
                      const std::filesystem::path& dataFolder, const std::function<void(TTrackList*)>& freeList) {
  line.Caption = edits.LoopName;
  line.DevSetupPath = LoopDevSetupPath(dataFolder, edits.LoopName);
  line.BusGap = edits.BusGap;
  if (TTrackList* list = line.TrackList()) list->SetCaption(edits.LoopName);

  for (int status : {0, 1, 3, 4}) host.SetAlarmColor(status, edits.AlarmColors[status]);
  for (TTrackList* l : host.TrackLists()) l->NotifyAlarmLimits();

  TDynGroupList groups;
  for (int g = 0; g < line.DynGroupCount(); ++g) groups.push_back(line.GetDynGroup(g));
  for (int d = 0; d < line.DeviceCount() && d < static_cast<int>(edits.DeviceNames.size()); ++d) {
    TNexCustomDevice* device = line.Devices(d);
    device->SetCaption(edits.DeviceNames[d]);
    TTracks* tracks = device->Tracks();
    if (!tracks) continue;
    tracks->SetCaption(edits.DeviceNames[d]);
    const std::vector<int>& mask = tracks->IndexMask();
    for (int t = 0; t < tracks->TrackCount() && !groups.empty(); ++t) {
      const int value = t < static_cast<int>(mask.size()) ? mask[t] : t;
      const size_t block = LimitBlockOfGroup(groups, device->GetDynamicValueGroup(value));
      if (d < static_cast<int>(edits.DeviceBlocks.size()) && block < edits.DeviceBlocks[d].size())
        if (const auto limits = ReadLimitBlock(edits.DeviceBlocks[d][block])) tracks->SetTrackAlarms(t, *limits);
    }
  }

  if (edits.ModulesVisited && !edits.Modules.empty()) ApplyChain(edits.Modules, line, host, freeList);

  if (edits.PasswordsVisited) {
    lock.Hold().SetHoldTime(std::llround(edits.HoldSeconds * 1000.0));
    for (int level = 0; level < TAccessLock::LevelCount; ++level) {
      const TPasswordEdit& p = edits.Passwords[level];
      if (p.Remove)
        lock.SetPassword(level, "");
      else if (!p.Typed.empty())
        lock.SetPassword(level, p.Typed);
    }
    for (int level = 1; level < TAccessLock::LevelCount; ++level) lock.SetRights(level, edits.OperatorRights[level - 1]);
  }
}
