#pragma once
// Switching instruments' cameras. A line carries only transfers of the
// threads it owns, so each line switches its own instruments, in a worker
// of its own named "ChgVideo".

#include <functional>
#include <string>
#include <vector>

class TNexComSocket;
class TNexCustomDevice;
class TTrackList;

using TVideoSwitchLog = std::function<void(const std::string& line)>;

// The chosen device's camera goes on once every other camera (on every line
// with a camera) has gone off. Failed transfers are only logged: a camera
// left in its state is no reason to stop the operator.
void SwitchCameraTo(const std::vector<TNexComSocket*>& lines, TNexCustomDevice* chosen, TVideoSwitchLog log);
// Only the chosen device's camera goes on (a view binding its instrument).
void SwitchCameraOn(TNexCustomDevice* chosen, TVideoSwitchLog log);
// Some device of some line has a camera.
bool AnyDeviceHasVideo(const std::vector<TNexComSocket*>& lines);
// The sets of the list fed by an instrument with a camera.
std::vector<int> VideoSets(const TTrackList* list);
// The set of the list fed by the last instrument with a camera (lines in
// order, devices in order), or -1.
int LastVideoSet(const std::vector<TNexComSocket*>& lines, const TTrackList* list);
