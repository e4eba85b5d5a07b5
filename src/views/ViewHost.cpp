#include "views/ViewHost.h"

#include "recording/TrackList.h"

TTrackList* TViewHost::FindTrackList(const std::string& name) const { return ::FindTrackList(TrackLists(), name); }
