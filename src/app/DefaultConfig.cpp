#include "app/DefaultConfig.h"

#include <algorithm>
#include <cmath>

#include "bus/NexCustomDevice.h"
#include "recording/FormatProfile.h"
#include "recording/TrackList.h"

TDefaultViewLayout DefaultViewLayout(const TViewRoom& room, int deviceCount) {
  const int w = room.ClientWidth - 2 * room.BevelWidth - 1;
  const int h = room.ClientHeight - room.StatusBarHeight - 2 * room.BevelWidth - 1 - room.ToolBarAreaHeight;
  TDefaultViewLayout l;
  if (deviceCount == 1) {
    const int hw = w / 2, th = h / 3;
    l.Digital = {0, 0, hw - 1, th - 1};
    l.RecordList = {hw, 0, w - hw - 1, th - 1};
    l.Graph = {0, th, w - 1, h - th - 1};
    return l;
  }
  const int tw = w / 3, hh = h / 2, q = hh / 2;
  l.BarGraph = TViewPlace{0, 0, tw - 1, hh - 1};
  l.Digital = {tw, 0, tw - 1, q - 1};
  l.BusList = TViewPlace{tw, q, tw - 1, q - 1};
  l.RecordList = {2 * tw, 0, w - 2 * tw - 1, hh - 1};
  l.Graph = {0, hh, w - 1, h - hh - 1};
  return l;
}

TTrackAlarms DefaultAlarmLimits(int track, bool fahrenheitWorld) {
  if (fahrenheitWorld) return track == 1 ? TTrackAlarms{35, 40, 120, 140} : TTrackAlarms{30, 40, 850, 900};
  return track == 1 ? TTrackAlarms{0, 10, 50, 60} : TTrackAlarms{0, 10, 40, 450};
}

bool ShortDateHasSlash() { return DateToText(DateTimeNow()).find('/') != std::string::npos; }

void SetDefaultAlarmLimits(TTrackList& list, bool fahrenheitWorld) {
  for (int i = 0; i < list.ListCount(); ++i) {
    TTracks* set = list.Sets(i);
    for (int j = 0; j < set->TrackCount(); ++j) set->SetTrackAlarms(j, DefaultAlarmLimits(j, fahrenheitWorld));
  }
}

TTrackAlarms FoundDeviceLimits(float rangeMin, float rangeMax, int group) {
  // nearbyint rounds halves to even in the default rounding mode.
  auto round = [](double v) { return static_cast<float>(std::nearbyint(v)); };
  const double lo = rangeMin, hi = rangeMax;
  if (group >= 300) return {round(lo - 1), round(lo - 1), round(hi + 1), round(hi + 1)};
  return {round(lo + 5), round(lo + 10), round(hi - 10), round(hi - 5)};
}

void SetFoundDeviceLimits(TTrackList& list) {
  for (int i = 0; i < list.ListCount(); ++i) {
    TTracks* set = list.Sets(i);
    auto* device = dynamic_cast<TNexCustomDevice*>(set->DataSource());
    if (!device) continue;
    const int n = std::min(device->DynamicValueCount(), set->TrackCount());
    for (int j = 0; j < n; ++j) {
      if (static_cast<size_t>(j) >= device->RangeMin.size() || static_cast<size_t>(j) >= device->RangeMax.size())
        break;
      set->SetTrackAlarms(j, FoundDeviceLimits(device->RangeMin[j], device->RangeMax[j],
                                               device->GetDynamicValueGroup(j)));
    }
  }
}

std::string NormalizeShortDateFormat(std::string format) {
  auto fix = [&format](char c) {
    const std::string four(4, c), three(3, c), two(2, c), one(1, c);
    size_t at;
    if ((at = format.find(four)) != std::string::npos) format.replace(at, 4, two);
    else if ((at = format.find(three)) != std::string::npos) format.replace(at, 3, two);
    else if (format.find(two) == std::string::npos && (at = format.find(one)) != std::string::npos)
      format.replace(at, 1, two);
  };
  for (char c : {'d', 'D', 'm', 'M', 'y', 'Y'}) fix(c);
  return format;
}
