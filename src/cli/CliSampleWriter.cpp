#include "cli/CliSampleWriter.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "recording/FormatProfile.h"
#include "recording/NexTracks.h"
#include "recording/TrackList.h"
#include "recording/ValueToStr.h"

std::string IsoDateTime(double dateTime) {
  const TDateTimeParts p = DecodeDateTime(dateTime);
  std::tm tm{};
  tm.tm_year = p.Year - 1900;
  tm.tm_mon = p.Month - 1;
  tm.tm_mday = p.Day;
  tm.tm_hour = p.Hour;
  tm.tm_min = p.Minute;
  tm.tm_sec = p.Second;
  tm.tm_isdst = -1;
  // The offset the local time had then, so the text names one instant.
  long offset = 0;
  if (std::mktime(&tm) != -1) offset = tm.tm_gmtoff;
  const char sign = offset < 0 ? '-' : '+';
  offset = std::labs(offset);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02ld:%02ld", p.Year, p.Month, p.Day, p.Hour,
                p.Minute, p.Second, p.MilliSecond, sign, offset / 3600, offset / 60 % 60);
  return text;
}

std::string CsvNumber(float value) {
  char text[32];
  const auto r = std::to_chars(text, text + sizeof text, value);
  return std::string(text, r.ptr);
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

void TCliSampleWriter::Begin(const TTrackList& list) {
  if (!csv_) return;
  std::vector<std::string> names;
  bool same = true;
  for (int i = 0; i < list.ListCount(); ++i) {
    const TTracks& set = *list.Sets(i);
    std::vector<std::string> these;
    for (int k = 0; k < set.TrackCount(); ++k) {
      const std::string unit = set.ScaleStr(k);
      these.push_back(set.TrackName(k) + (unit.empty() ? "" : " [" + unit + "]"));
    }
    if (i == 0)
      names = these;
    else if (these != names)
      same = false;
    columns_ = std::max(columns_, these.size());
  }
  std::string line = "time,device,address";
  for (size_t k = 0; k < columns_; ++k) {
    line += ',';
    line += CsvField(same ? names[k] : "value " + std::to_string(k + 1));
  }
  Put(line);
}

void TCliSampleWriter::Write(const TTracks& set, const std::string& address, double time,
                             std::span<const float> values) {
  std::string line;
  if (csv_) {
    line = IsoDateTime(time) + "," + CsvField(set.Caption()) + "," + CsvField(address);
    for (size_t k = 0; k < columns_; ++k) {
      line += ',';
      if (k < values.size()) line += CsvNumber(values[k]);
    }
  } else {
    line = TimeToText(time) + FormatDateTime(".zzz", time) + "  " + set.Caption() + " (" + address + ")";
    for (size_t k = 0; k < values.size(); ++k) {
      const int i = static_cast<int>(k);
      line += "  " + set.TrackName(i) + " ";
      // An instrument's error code is no temperature: its text, no unit.
      if (const char* code = InstrumentErrorText(values[k])) {
        line += code;
        continue;
      }
      line += set.ValueToStr(i)(values[k]);
      if (const std::string unit = set.ScaleStr(i); !unit.empty()) line += " " + unit;
    }
  }
  Put(line);
}

void TCliSampleWriter::Put(const std::string& line) {
  if (!error_) error_ = WriteOutput(out_, line + "\n");
}

int WriteOutput(std::ostream& out, const std::string& text) {
  if (out.fail()) return EIO;
  errno = 0;
  out << text << std::flush;
  if (!out.fail()) return 0;
  return errno ? errno : EIO;
}
