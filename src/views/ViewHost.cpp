#include "views/ViewHost.h"

#include "recording/TrackList.h"

TTrackList* TViewHost::FindTrackList(const std::string& name) const {
  if (name.empty())
    return nullptr;
  for (TTrackList* l : TrackLists())
    if (l && SameName(l->ComponentName(), name))
      return l;
  return nullptr;
}
