#include "views/DataSourceChoice.h"

#include <algorithm>

#include "recording/IniFile.h"
#include "recording/TrackList.h"

std::vector<std::string> ListChoices(const std::vector<TTrackList*>& lists) {
  std::vector<std::string> items;
  for (const TTrackList* l : lists)
    items.push_back(l ? DecodeText(l->GetCaption()) : std::string());
  return items;
}

int ListChoiceIndex(const std::vector<TTrackList*>& lists, const TTrackList* list) {
  const auto it = std::find(lists.begin(), lists.end(), list);
  return list && it != lists.end() ? static_cast<int>(it - lists.begin()) : -1;
}

std::vector<std::string> SetChoices(const TTrackList* list) {
  std::vector<std::string> items;
  for (int i = 0; list && i < list->ListCount(); ++i)
    items.push_back(DecodeText(list->Sets(i)->Caption()));
  return items;
}

std::vector<std::string> TrackChoices(const TTrackList* list, int set) {
  std::vector<std::string> items;
  const TTracks* tracks = list ? list->Sets(set) : nullptr;
  for (int i = 0; tracks && i < tracks->TrackCount(); ++i)
    items.push_back(DecodeText(tracks->TrackName(i)));
  return items;
}
