#pragma once
// What vindrel-cli poll prints: one line per sample, either for people
// (track names, formatted values, units) or as CSV for programs (a header,
// then ISO 8601 time with milliseconds, device caption, address and the
// values with a point, whatever the locale).

#include <ostream>
#include <span>
#include <string>
#include <vector>

class TTrackList;
class TTracks;

class TCliSampleWriter {
public:
  TCliSampleWriter(std::ostream& out, bool csv) : out_(out), csv_(csv) {}

  // The CSV header, from the sets of the list: their track names with the
  // unit ("Tobj [°C]") when all sets have the same ones, else "value 1" ...
  void Begin(const TTrackList& list);
  // One sample of a set; address is the instrument's address text.
  void Write(const TTracks& set, const std::string& address, double time, std::span<const float> values);
  // The output failed (its reader ended, a full disk): nothing more can be
  // written.
  bool Failed() const { return error_ != 0; }
  // The errno of the failed write.
  int Error() const { return error_; }

private:
  void Put(const std::string& line);

  std::ostream& out_;
  bool csv_;
  size_t columns_ = 0;
  int error_ = 0;
};

// Writes the text and flushes: 0, or the errno of the write that failed
// (EIO when the stream does not tell).
int WriteOutput(std::ostream& out, const std::string& text);

// 2024-05-01T12:34:56.789+02:00 for a date-time (days since 1899-12-30,
// local time).
std::string IsoDateTime(double dateTime);
// The shortest text that reads back as the same float, with a point.
std::string CsvNumber(float value);
// The text as a CSV field: quoted when it holds a comma, a quote or a line
// end.
std::string CsvField(const std::string& text);
