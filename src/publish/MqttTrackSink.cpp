#include "publish/MqttTrackSink.h"

#include "bus/NexCustomDevice.h"
#include "publish/MqttPublisher.h"
#include "recording/TrackList.h"

TMqttDeviceInfo MqttDeviceInfoOf(const TTracks& set, std::string (*firmware)(TNexCustomDevice&)) {
  TMqttDeviceInfo info;
  auto* device = dynamic_cast<TNexCustomDevice*>(set.DataSource());
  if (!device) {
    info.Unit = set.TrackCount() > 0 ? set.ScaleStr(0) : std::string();
    return info;
  }
  info.Family = device->DevFamily;
  info.Type = device->GetDevType();
  info.Address = device->GetDevAddrStr();
  info.Serial = device->GetSerialText();
  if (firmware) info.Firmware = firmware(*device);
  info.Unit = device->ScaleStr();
  return info;
}

namespace {
constexpr int SetChangeKinds[] = {tnCaption, tnScaleStr, tnSourceAddr};
}

TMqttTrackSink::TMqttTrackSink(TTrackList& list, TMqttPublisher& publisher, bool perSet, TMqttInfoOf infoOf)
    : list_(&list), publisher_(publisher), perSet_(perSet),
      infoOf_(infoOf ? std::move(infoOf) : TMqttInfoOf([](const TTracks& set) { return MqttDeviceInfoOf(set); })) {
  list.Subscribe(tnViewUpdate, TTrackNotifyEvent::Of<&TMqttTrackSink::ListChanged>(this));
  list.Subscribe(tnClearTrackList, TTrackNotifyEvent::Of<&TMqttTrackSink::ListCleared>(this));
  list.Subscribe(tnDestroyTrackList, TTrackNotifyEvent::Of<&TMqttTrackSink::ListGone>(this));
  Attach();
  Refresh();
}

TMqttTrackSink::~TMqttTrackSink() {
  if (!list_) return;
  Detach();
  list_->Unsubscribe(tnViewUpdate, TTrackNotifyEvent::Of<&TMqttTrackSink::ListChanged>(this));
  list_->Unsubscribe(tnClearTrackList, TTrackNotifyEvent::Of<&TMqttTrackSink::ListCleared>(this));
  list_->Unsubscribe(tnDestroyTrackList, TTrackNotifyEvent::Of<&TMqttTrackSink::ListGone>(this));
}

// Sets made after a subscription do not have it: the list's sets are
// subscribed again whenever it says they changed.
void TMqttTrackSink::Attach() {
  list_->Subscribe(tnNewData, TTrackNotifyEvent::Of<&TMqttTrackSink::NewData>(this));
  list_->Subscribe(tnDestroyTracks, TTrackNotifyEvent::Of<&TMqttTrackSink::SetGone>(this));
  for (int kind : SetChangeKinds) list_->Subscribe(kind, TTrackNotifyEvent::Of<&TMqttTrackSink::SetChanged>(this));
}

void TMqttTrackSink::Detach() {
  list_->Unsubscribe(tnNewData, TTrackNotifyEvent::Of<&TMqttTrackSink::NewData>(this));
  list_->Unsubscribe(tnDestroyTracks, TTrackNotifyEvent::Of<&TMqttTrackSink::SetGone>(this));
  for (int kind : SetChangeKinds) list_->Unsubscribe(kind, TTrackNotifyEvent::Of<&TMqttTrackSink::SetChanged>(this));
}

std::string TMqttTrackSink::DeviceTopic(const TTracks& set) const {
  return MqttTopic(publisher_.Options().BaseTopic, {list_->GetCaption(), set.Caption()});
}

void TMqttTrackSink::Refresh() {
  if (!list_) return;
  for (int i = 0; i < list_->ListCount(); ++i) UpdateInfo(*list_->Sets(i));
}

void TMqttTrackSink::UpdateInfo(const TTracks& set) { UpdateInfo(set, DeviceTopic(set)); }

void TMqttTrackSink::UpdateInfo(const TTracks& set, const std::string& device) {
  const std::string info = MqttInfoPayload(infoOf_(set));
  TPublished& known = info_[&set];
  if (known.Device == device && known.Info == info) return;
  // The device moved: its old retained $info must not linger.
  if (!known.Device.empty() && known.Device != device)
    publisher_.PublishRetained(known.Device + "/" + MqttInfoLevel, {});
  publisher_.PublishRetained(device + "/" + MqttInfoLevel, info);
  known = {device, info};
}

void TMqttTrackSink::NewData(TNexComponent* sender, int, int) {
  const TTracks& set = *static_cast<const TTracks*>(sender);
  if (set.EntryCount() == 0) return;
  const std::string device = DeviceTopic(set);
  // A line caption has no notification of its own: a new topic shows it.
  // What $info says changes with notifications of its own.
  if (const auto it = info_.find(&set); it == info_.end() || it->second.Device != device) UpdateInfo(set, device);
  const TTrackEntry e = set.Entry(set.EntryCount() - 1);
  if (perSet_) {
    publisher_.Publish(device, MqttSetPayload(set, e.Time, e.Values));
    return;
  }
  for (size_t i = 0; i < e.Values.size(); ++i) {
    const int track = static_cast<int>(i);
    publisher_.Publish(device + "/" + MqttTopicLevel(set.TrackName(track)),
                       MqttTrackPayload(set, track, e.Time, e.Values[i]));
  }
}

void TMqttTrackSink::SetChanged(TNexComponent* sender, int, int) { UpdateInfo(*static_cast<const TTracks*>(sender)); }

void TMqttTrackSink::SetGone(TNexComponent* sender, int, int) {
  // A list dropping a set tells first; the set itself follows as it dies.
  if (sender == static_cast<TNexComponent*>(list_)) return;
  info_.erase(static_cast<const TTracks*>(sender));
}

void TMqttTrackSink::ListCleared(TNexComponent*, int, int) { info_.clear(); }

void TMqttTrackSink::ListChanged(TNexComponent*, int, int) {
  Detach();
  Attach();
  Refresh();
}

void TMqttTrackSink::ListGone(TNexComponent*, int, int) {
  Detach();
  info_.clear();
  list_ = nullptr;
}
