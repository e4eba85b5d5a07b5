#pragma once
// Topics and payloads of the published measurements.
//
//   <base>/<line>/<device>/<track>   one value:  {"t":"…","v":812.4,"unit":"°C"}
//   <base>/<line>/<device>           one entry:  {"t":"…","tracks":[{"name":"…","v":…},…]}
//   <base>/<line>/<device>/$info     retained:   family, type, address, serial number, …
//   <base>/$status                   retained:   "online", "offline" as the last will
//
// An instrument error code gives "v":null and "err" with its text; a track
// outside its no-alarm band gets "alarm" with the status word.

#include <span>
#include <string>
#include <string_view>

#include "recording/NexTracks.h"

// One topic level: '/', '+', '#' and control characters become '_'; an
// empty level becomes "_". Text that is not UTF-8 is read as Windows-1252.
std::string MqttTopicLevel(std::string_view text);
// base (kept as given, without trailing '/') + "/" + each level sanitised.
std::string MqttTopic(std::string_view base, std::initializer_list<std::string_view> levels);

// A local date-time as ISO 8601 with milliseconds and the local offset.
std::string MqttTimeText(double dateTime);
// A JSON string literal (quotes included) of UTF-8 text.
std::string MqttJsonString(std::string_view text);

// The payload of track `track` of an entry of `set`.
std::string MqttTrackPayload(const TTracks& set, int track, double time, float value);
// The payload of a whole entry.
std::string MqttSetPayload(const TTracks& set, double time, std::span<const float> values);

// What $info tells of the instrument behind a set.
struct TMqttDeviceInfo {
  std::string Family, Type, Address, Serial, Firmware, Unit;
  bool operator==(const TMqttDeviceInfo&) const = default;
};
std::string MqttInfoPayload(const TMqttDeviceInfo& info);

inline constexpr const char* MqttStatusLevel = "$status";
inline constexpr const char* MqttInfoLevel = "$info";
inline constexpr const char* MqttOnline = "online";
inline constexpr const char* MqttOffline = "offline";
