#include "views/video/VideoSwitch.h"

#include <memory>

#include "bus/BusThreads.h"
#include "bus/NexComSocket.h"
#include "bus/NexCustomDevice.h"
#include "recording/TrackList.h"

namespace {

constexpr const char* WorkerName = "ChgVideo";

using TDevices = std::vector<std::shared_ptr<TNexCustomDevice>>;

// One step: the switch of each device; an error is logged and the others go on.
bool Switch(const TDevices& devices, bool on, const TVideoSwitchLog& log) {
  for (const auto& d : devices) {
    try {
      if (on)
        d->VideoOn();
      else
        d->VideoOff();
    } catch (const std::exception& e) {
      if (log)
        log(std::string("Video View: camera of ") + d->DisplayName() + (on ? " not switched on: " : " not switched off: ") +
            e.what());
    }
  }
  return true;
}

void Launch(TNexComSocket* line, TDevices devices, bool on, TVideoSwitchLog log, std::function<void()> done) {
  auto t = TBlockThread::Create<TBlockThread>(
      true, line, [devices = std::move(devices), on, log] { return Switch(devices, on, log); }, WorkerName);
  if (done)
    t->OnFinished = [done = std::move(done)](TBlockThread*) { done(); };
  t->Start();
}

std::shared_ptr<TNexCustomDevice> RefOf(TNexCustomDevice* device) {
  TNexComSocket* line = device ? device->ComSocket() : nullptr;
  if (!line)
    return nullptr;
  const int i = line->IndexOfDevice(device);
  return i >= 0 ? line->DeviceRef(i) : nullptr;
}

}  // namespace

bool AnyDeviceHasVideo(const std::vector<TNexComSocket*>& lines) {
  for (TNexComSocket* line : lines)
    for (const auto& d : line->DeviceSnapshot())
      if (d->HasVideo)
        return true;
  return false;
}

void SwitchCameraOn(TNexCustomDevice* chosen, TVideoSwitchLog log) {
  auto ref = RefOf(chosen);
  if (ref && ref->HasVideo)
    Launch(ref->ComSocket(), {ref}, true, std::move(log), nullptr);
}

void SwitchCameraTo(const std::vector<TNexComSocket*>& lines, TNexCustomDevice* chosen, TVideoSwitchLog log) {
  struct TPending {
    int Left = 0;
    std::shared_ptr<TNexCustomDevice> Chosen;
    TVideoSwitchLog Log;
  };
  auto pending = std::make_shared<TPending>();
  pending->Chosen = RefOf(chosen);
  pending->Log = log;
  std::vector<std::pair<TNexComSocket*, TDevices>> off;
  for (TNexComSocket* line : lines) {
    TDevices cameras;
    for (auto& d : line->DeviceSnapshot())
      if (d->HasVideo && d != pending->Chosen)
        cameras.push_back(d);
    if (!cameras.empty())
      off.emplace_back(line, std::move(cameras));
  }
  auto on = [pending] {
    if (pending->Chosen && pending->Chosen->HasVideo)
      SwitchCameraOn(pending->Chosen.get(), pending->Log);
  };
  if (off.empty()) {
    on();
    return;
  }
  // The workers finish on the user-interface thread, one after another.
  pending->Left = static_cast<int>(off.size());
  for (auto& [line, cameras] : off)
    Launch(line, std::move(cameras), false, log, [pending, on] {
      if (--pending->Left == 0)
        on();
    });
}

std::vector<int> VideoSets(const TTrackList* list) {
  std::vector<int> sets;
  for (int i = 0; list && i < list->ListCount(); ++i)
    if (const auto* d = dynamic_cast<const TNexCustomDevice*>(list->Sets(i)->RootSource()); d && d->HasVideo)
      sets.push_back(i);
  return sets;
}

int LastVideoSet(const std::vector<TNexComSocket*>& lines, const TTrackList* list) {
  int found = -1;
  for (TNexComSocket* line : lines)
    for (const auto& d : line->DeviceSnapshot())
      if (d->HasVideo && d->Tracks() && d->Tracks()->TrackList() == list)
        found = d->Tracks()->ListIndex();
  return found;
}
