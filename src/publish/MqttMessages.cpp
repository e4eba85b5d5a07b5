#include "publish/MqttMessages.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "recording/FormatProfile.h"
#include "recording/IniFile.h"
#include "recording/ValueToStr.h"

std::string MqttTopicLevel(std::string_view text) {
  std::string level = DecodeText(text);
  for (char& c : level) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '+' || c == '#' || u < 0x20 || u == 0x7F) c = '_';
  }
  return level.empty() ? "_" : level;
}

std::string MqttTopic(std::string_view base, std::initializer_list<std::string_view> levels) {
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  std::string topic(base);
  for (std::string_view level : levels) {
    if (!topic.empty()) topic += '/';
    topic += MqttTopicLevel(level);
  }
  return topic;
}

std::string MqttTimeText(double dateTime) {
  const TDateTimeParts p = DecodeDateTime(dateTime);
  std::tm tm{};
  tm.tm_year = p.Year - 1900;
  tm.tm_mon = p.Month - 1;
  tm.tm_mday = p.Day;
  tm.tm_hour = p.Hour;
  tm.tm_min = p.Minute;
  tm.tm_sec = p.Second;
  tm.tm_isdst = -1;
  // The offset in force at that local time (summer time included).
  long offset = 0;
  if (std::time_t t = std::mktime(&tm); t != static_cast<std::time_t>(-1)) {
    std::tm local{};
    if (localtime_r(&t, &local)) offset = local.tm_gmtoff / 60;
  }
  const char sign = offset < 0 ? '-' : '+';
  offset = std::labs(offset);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02ld:%02ld", p.Year, p.Month, p.Day,
                p.Hour, p.Minute, p.Second, p.MilliSecond, sign, offset / 60, offset % 60);
  return text;
}

std::string MqttJsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", u);
      out += esc;
    } else {
      out += c;
    }
  }
  return out + '"';
}

namespace {

void AppendNumber(std::string& out, float v) {
  char text[32];
  const auto r = std::to_chars(text, text + sizeof text, v);
  out.append(text, r.ptr);
}

// "v", "err", "unit" and "alarm" of one value, without braces.
void AppendValue(std::string& out, const TTracks& set, int track, float value) {
  const char* err = InstrumentErrorText(value);
  if (err) {
    out += "\"v\":null,\"err\":";
    out += MqttJsonString(err);
  } else if (!std::isfinite(value)) {
    out += "\"v\":null";
  } else {
    out += "\"v\":";
    AppendNumber(out, value);
  }
  if (const std::string unit = set.ScaleStr(track); !unit.empty()) {
    out += ",\"unit\":";
    out += MqttJsonString(DecodeText(unit));
  }
  // An error code is no temperature: the alarm it causes says nothing.
  if (const TAlarmStatus status = set.AlarmStatus(track); status != asNoAlarm && !err) {
    out += ",\"alarm\":";
    out += MqttJsonString(AlarmStatusText(status));
  }
}

}  // namespace

std::string MqttTrackPayload(const TTracks& set, int track, double time, float value) {
  std::string out = "{\"t\":\"" + MqttTimeText(time) + "\",";
  AppendValue(out, set, track, value);
  return out + '}';
}

std::string MqttSetPayload(const TTracks& set, double time, std::span<const float> values) {
  std::string out = "{\"t\":\"" + MqttTimeText(time) + "\",\"tracks\":[";
  for (size_t i = 0; i < values.size(); ++i) {
    const int track = static_cast<int>(i);
    if (i) out += ',';
    out += "{\"name\":" + MqttJsonString(DecodeText(set.TrackName(track))) + ',';
    AppendValue(out, set, track, values[i]);
    out += '}';
  }
  return out + "]}";
}

std::string MqttInfoPayload(const TMqttDeviceInfo& info) {
  std::string out = "{";
  const std::pair<const char*, const std::string*> fields[] = {
      {"family", &info.Family}, {"type", &info.Type},         {"address", &info.Address},
      {"serial", &info.Serial}, {"firmware", &info.Firmware}, {"unit", &info.Unit},
  };
  for (const auto& [key, value] : fields) {
    if (out.size() > 1) out += ',';
    out += MqttJsonString(key) + ':' + MqttJsonString(DecodeText(*value));
  }
  return out + '}';
}
