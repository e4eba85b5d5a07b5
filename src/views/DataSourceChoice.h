#pragma once

#include <string>
#include <vector>

class TTrackList;

// The items of the three data-source choosers of the setup dialogs
// ("Source List", "Device", "Parameter"), as shown (UTF-8).

// GetCaption of every track list, in order.
std::vector<std::string> ListChoices(const std::vector<TTrackList*>& lists);
// Position of list among them; -1 (no selection) when it is not there.
int ListChoiceIndex(const std::vector<TTrackList*>& lists, const TTrackList* list);
// The captions of the sets of a list (none without a list).
std::vector<std::string> SetChoices(const TTrackList* list);
// The track names of one set of a list (none when the set does not exist).
std::vector<std::string> TrackChoices(const TTrackList* list, int set);
