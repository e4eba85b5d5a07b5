#pragma once
// Publishing as a sink on a track list: each new entry of each set becomes
// one message per track (or one per set), and every instrument's $info is
// kept retained on its device topic, moved when a caption changes.
// User-interface thread only, like the list; the publisher does the rest.

#include <functional>
#include <map>
#include <string>

#include "publish/MqttMessages.h"

class TMqttPublisher;
class TNexCustomDevice;
class TTrackList;

// What $info says of the instrument behind a set.
using TMqttInfoOf = std::function<TMqttDeviceInfo(const TTracks& set)>;
// From the set's data source when it is an instrument; the firmware through
// `firmware` when given (families that read it).
TMqttDeviceInfo MqttDeviceInfoOf(const TTracks& set, std::string (*firmware)(TNexCustomDevice&) = nullptr);

class TMqttTrackSink {
public:
  // Subscribes at once and publishes the $info of the sets there are.
  TMqttTrackSink(TTrackList& list, TMqttPublisher& publisher, bool perSet, TMqttInfoOf infoOf = {});
  ~TMqttTrackSink();
  TMqttTrackSink(const TMqttTrackSink&) = delete;
  TMqttTrackSink& operator=(const TMqttTrackSink&) = delete;

  // Checks every set's topic and $info again (after an identification).
  void Refresh();
  // The list it publishes; nullptr once that is gone.
  TTrackList* List() const { return list_; }
  // <base>/<line>/<device> of a set.
  std::string DeviceTopic(const TTracks& set) const;

private:
  void Attach();
  void Detach();
  void NewData(TNexComponent* sender, int listIndex, int tag);
  void SetChanged(TNexComponent* sender, int listIndex, int tag);
  void SetGone(TNexComponent* sender, int listIndex, int tag);
  void ListChanged(TNexComponent* sender, int listIndex, int tag);
  void ListCleared(TNexComponent* sender, int listIndex, int tag);
  void ListGone(TNexComponent* sender, int listIndex, int tag);
  void UpdateInfo(const TTracks& set);
  void UpdateInfo(const TTracks& set, const std::string& device);

  TTrackList* list_;
  TMqttPublisher& publisher_;
  const bool perSet_;
  const TMqttInfoOf infoOf_;
  struct TPublished {
    std::string Device, Info;  // device topic, $info payload
  };
  std::map<const TTracks*, TPublished> info_;  // what each set's $info says now
};
