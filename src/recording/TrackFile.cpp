#include "recording/TrackFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "recording/FileIo.h"
#include "recording/FileNames.h"
#include "recording/IniFile.h"
#include "recording/LittleEndian.h"

namespace {

constexpr uint8_t kSignature[23] = {22,  'T', 'r', 'a', 'c', 'k', ' ', 'R', 'e', 'c',  'o', 'r',
                                    'd', 'i', 'n', 'g', ' ', 'F', 'i', 'l', 'e', 0x1A, 0x00};
constexpr size_t kBufferSize = 256 * 1024;
constexpr int kSetFixed = 37;    // set header bytes before the caption text
constexpr int kTrackFixed = 20;  // descriptor bytes before the name text
constexpr size_t kMaxScale = 10;
constexpr size_t kMaxText = 255;

// A text field: Windows-1252, cut to `max` bytes.
std::string fieldText(std::string_view utf8, size_t max) {
  std::string s = Utf8ToCp1252(utf8);
  if (s.size() > max) s.resize(max);
  return s;
}

// Length byte and text at p.
void putText(uint8_t* p, const std::string& cp1252) {
  p[0] = static_cast<uint8_t>(cp1252.size());
  std::memcpy(p + 1, cp1252.data(), cp1252.size());
}
std::string getText(const uint8_t* p) {
  return Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(p + 1), p[0]));
}

std::string resultText(int code) {
  switch (code) {
    case tfNoTrackFile:
      return "not a track file";
    case tfNoRecord:
      return "closing failed";
    case tfWriteFailed:
      return "writing failed";
    case tfOpenFailed:
      return "cannot be opened";
    case tfCreateFailed:
      return "cannot be created";
    default:
      return "error " + std::to_string(code);
  }
}

}  // namespace

TTrackFile::TTrackFile(std::string fileName) : FileName(std::move(fileName)) {}

TTrackFile::~TTrackFile() { Close(); }

int TTrackFile::Failed(int code, int error) {
  error_ = error;
  return code;
}

std::string TTrackFile::ResultText(int code) const {
  return error_ != 0 ? resultText(code) + ": " + std::strerror(error_) : resultText(code);
}

std::vector<uint8_t> TTrackFile::SetHeaderBytes() const {
  std::vector<uint8_t> out(Sets.size() * static_cast<size_t>(setHeaderSize_), 0);
  for (size_t s = 0; s < Sets.size(); ++s) {
    const TTrackFileSet& set = Sets[s];
    uint8_t* p = out.data() + s * setHeaderSize_;
    PutLE32(p + 0, static_cast<uint32_t>(trackCounts_[s]));
    PutLE16(p + 4, static_cast<uint16_t>(descriptorSizes_[s]));
    PutLE16(p + 6, static_cast<uint16_t>(8 + 4 * trackCounts_[s]));
    PutLEDouble(p + 8, set.Interval);
    PutLEDouble(p + 16, set.FirstTime);
    PutLEDouble(p + 24, set.LastTime);
    PutLE32(p + 32, static_cast<uint32_t>(set.Count));
    putText(p + 36, fieldText(set.Caption, kMaxText));
  }
  return out;
}

int TTrackFile::WriteHeader(bool exclusive) {
  Close();
  if (FileName.empty() || Sets.size() > static_cast<size_t>(MaxSetCount)) return Failed(tfWriteFailed, 0);
  for (const TTrackFileSet& set : Sets)
    if (set.TrackCount() > MaxTrackCount) return Failed(tfWriteFailed, 0);

  // Text block; 0x00 and 0x1A inside a line would end it early.
  std::vector<uint8_t> bytes(kSignature, kSignature + sizeof kSignature);
  bytes.resize(HeaderSize, 0);
  for (const std::string& line : Lines) {
    for (char c : Utf8ToCp1252(line)) bytes.push_back(c == 0 || c == 0x1A ? ' ' : static_cast<uint8_t>(c));
    bytes.push_back(0x00);
  }
  bytes.push_back(0x1A);

  size_t longestCaption = 0;
  descriptorSizes_.clear();
  trackCounts_.clear();
  for (const TTrackFileSet& set : Sets) trackCounts_.push_back(set.TrackCount());
  for (const TTrackFileSet& set : Sets) {
    longestCaption = std::max(longestCaption, fieldText(set.Caption, kMaxText).size());
    size_t longestName = 0;
    for (const TTrackFileTrack& t : set.Tracks)
      longestName = std::max(longestName, fieldText(t.Name, kMaxText).size());
    descriptorSizes_.push_back(static_cast<int>(kTrackFixed + 1 + longestName));
  }
  setHeaderSize_ = static_cast<int>(kSetFixed + 4 + longestCaption);
  setHeadersOffset_ = static_cast<uint32_t>(bytes.size());
  PutLE32(bytes.data() + 28, static_cast<uint32_t>(Sets.size()));
  PutLE32(bytes.data() + 32, setHeadersOffset_);
  PutLE16(bytes.data() + 36, static_cast<uint16_t>(setHeaderSize_));

  const std::vector<uint8_t> headers = SetHeaderBytes();
  bytes.insert(bytes.end(), headers.begin(), headers.end());
  for (size_t s = 0; s < Sets.size(); ++s) {
    const size_t d = static_cast<size_t>(descriptorSizes_[s]);
    for (const TTrackFileTrack& t : Sets[s].Tracks) {
      const size_t at = bytes.size();
      bytes.resize(at + d, 0);
      PutLEFloat(&bytes[at + 0], t.DynRangeMax);
      PutLEFloat(&bytes[at + 4], t.DynRangeMin);
      putText(&bytes[at + 8], fieldText(t.ScaleStr, kMaxScale));
      putText(&bytes[at + 19], fieldText(t.Name, kMaxText));
    }
  }
  recordsOffset_ = bytes.size();

  fd_ = ::open(FileName.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC), 0666);
  if (fd_ < 0) return Failed(tfCreateFailed);
  writing_ = true;
  writeFailed_ = false;
  buffer_.resize(kBufferSize);
  bufPos_ = bufLen_ = 0;
  if (!WriteAll(fd_, bytes.data(), bytes.size())) {
    const int error = errno;
    Close();
    return Failed(tfWriteFailed, error);
  }
  return tfOk;
}

void TTrackFile::EncodeRecord(uint8_t* p, int setIndex, double time, std::span<const float> values) const {
  const size_t tracks = static_cast<size_t>(trackCounts_[setIndex]);
  PutLE16(p, static_cast<uint16_t>(setIndex));
  PutLEDouble(p + 2, time);
  const size_t n = std::min(values.size(), tracks);
  for (size_t k = 0; k < n; ++k) PutLEFloat(p + 10 + 4 * k, values[k]);
  for (size_t k = n; k < tracks; ++k) PutLEFloat(p + 10 + 4 * k, 0.0f);
}

void TTrackFile::DecodeRecord(const uint8_t* p) {
  recordSet_ = GetLE16(p);
  recordTime_ = GetLEDouble(p + 2);
  const size_t n = static_cast<size_t>(trackCounts_[recordSet_]);
  for (size_t k = 0; k < n; ++k) recordValues_[k] = GetLEFloat(p + 10 + 4 * k);
}

void TTrackFile::Counted(int setIndex, double time) {
  TTrackFileSet& set = Sets[setIndex];
  if (set.Count == 0) set.FirstTime = time;
  set.LastTime = time;
  ++set.Count;
}

bool TTrackFile::Flush() {
  if (writing_ && bufLen_ > 0 && !writeFailed_ && !WriteAll(fd_, buffer_.data(), bufLen_)) {
    writeFailed_ = true;
    error_ = errno;
  }
  if (writing_) bufLen_ = 0;
  return !writeFailed_;
}

int TTrackFile::WriteRecord(int setIndex, double time, std::span<const float> values) {
  if (fd_ < 0 || !writing_ || !ValidSet(setIndex)) return Failed(tfWriteFailed, 0);
  if (writeFailed_) return tfWriteFailed;  // error_ tells why
  const size_t size = RecordSize(setIndex);
  if (bufLen_ + size > buffer_.size() && !Flush()) return tfWriteFailed;
  EncodeRecord(buffer_.data() + bufLen_, setIndex, time, values);
  bufLen_ += size;
  Counted(setIndex, time);
  return tfOk;
}

int TTrackFile::AppendRecord(int setIndex, double time, std::span<const float> values) {
  if (FileName.empty() || !ValidSet(setIndex)) return Failed(tfWriteFailed, 0);
  const int fd = ::open(FileName.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return Failed(tfOpenFailed);
  std::vector<uint8_t> record(RecordSize(setIndex));
  EncodeRecord(record.data(), setIndex, time, values);
  struct stat st {};
  int error = 0;
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (static_cast<uint64_t>(st.st_size) < recordsOffset_) {
    error = ESTALE;  // cut short or replaced behind the recording's back
  } else if (!PwriteAll(fd, record.data(), record.size(), st.st_size)) {
    error = errno;
    // A record cut short would shift every later one.
    [[maybe_unused]] const int cut = ::ftruncate(fd, st.st_size);
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) return Failed(tfWriteFailed, error);
  Counted(setIndex, time);
  return tfOk;
}

int TTrackFile::RewriteSetHeaders() {
  int result = tfOk;
  if (fd_ >= 0 && writing_) {
    if (!Flush()) result = tfWriteFailed;
  } else {
    Close();
    fd_ = ::open(FileName.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) return Failed(tfOpenFailed);
    writing_ = true;
  }
  const std::vector<uint8_t> headers = SetHeaderBytes();
  if (!PwriteAll(fd_, headers.data(), headers.size(), setHeadersOffset_)) result = Failed(tfWriteFailed);
  const int closed = Close();
  return result != tfOk ? result : closed;
}

int TTrackFile::Close() {
  if (fd_ < 0) return tfOk;
  const bool flushed = Flush();
  const bool closed = ::close(fd_) == 0;
  if (!closed && flushed) error_ = errno;
  fd_ = -1;
  writing_ = false;
  bufPos_ = bufLen_ = 0;
  if (!flushed) return tfWriteFailed;
  return closed ? tfOk : tfNoRecord;
}

// ---- reading

int TTrackFile::ReadHeader() {
  Close();
  Lines.clear();
  Sets.clear();
  descriptorSizes_.clear();
  trackCounts_.clear();
  // A FIFO or a device would block or never end (the open dialog's preview
  // reads whatever is chosen).
  fd_ = OpenRegularFile(FileName, ~0ULL);
  if (fd_ < 0) return errno == ENODEV ? Failed(tfNoTrackFile, 0) : Failed(tfOpenFailed);
  auto damaged = [this] {
    Close();
    Lines.clear();
    Sets.clear();
    trackCounts_.clear();
    return Failed(tfNoTrackFile, 0);
  };
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || st.st_size < HeaderSize) return damaged();
  const uint64_t size = static_cast<uint64_t>(st.st_size);

  uint8_t head[HeaderSize];
  if (!PreadAll(fd_, head, HeaderSize, 0) || std::memcmp(head, kSignature, sizeof kSignature) != 0)
    return damaged();
  const int32_t setCount = static_cast<int32_t>(GetLE32(head + 28));
  setHeadersOffset_ = GetLE32(head + 32);
  setHeaderSize_ = GetLE16(head + 36);
  if (setCount < 0 || setCount > MaxSetCount || setHeaderSize_ > MaxSetHeaderSize ||
      (setCount > 0 && setHeaderSize_ < kSetFixed) || setHeadersOffset_ <= HeaderSize ||
      setHeadersOffset_ > size || static_cast<uint64_t>(setCount) * setHeaderSize_ > size - setHeadersOffset_)
    return damaged();

  // Text block: everything between the header and the set headers.
  std::vector<uint8_t> block(setHeadersOffset_ - HeaderSize);
  if (!PreadAll(fd_, block.data(), block.size(), HeaderSize)) return damaged();
  const auto end = std::find(block.begin(), block.end(), uint8_t{0x1A});
  if (end == block.end()) return damaged();
  std::string line;
  for (auto it = block.begin(); it != end; ++it) {
    if (*it == 0) {
      Lines.push_back(Cp1252ToUtf8(line));
      line.clear();
    } else {
      line += static_cast<char>(*it);
    }
  }
  if (!line.empty()) Lines.push_back(Cp1252ToUtf8(line));  // a last line without its 0x00

  std::vector<uint8_t> headers(static_cast<size_t>(setCount) * setHeaderSize_);
  if (!PreadAll(fd_, headers.data(), headers.size(), setHeadersOffset_)) return damaged();
  uint64_t pos = setHeadersOffset_ + headers.size();
  size_t largestEntry = 8;
  Sets.resize(static_cast<size_t>(setCount));
  for (int s = 0; s < setCount; ++s) {
    const uint8_t* p = headers.data() + static_cast<size_t>(s) * setHeaderSize_;
    TTrackFileSet& set = Sets[s];
    const int32_t tracks = static_cast<int32_t>(GetLE32(p + 0));
    const int d = GetLE16(p + 4);
    if (tracks < 0 || tracks > MaxTrackCount || GetLE16(p + 6) != 8 + 4 * tracks ||
        p[36] > setHeaderSize_ - kSetFixed || (tracks > 0 && (d < kTrackFixed || d > MaxDescriptorSize)) ||
        static_cast<uint64_t>(tracks) * d > size - pos)
      return damaged();
    set.Interval = GetLEDouble(p + 8);
    set.FirstTime = GetLEDouble(p + 16);
    set.LastTime = GetLEDouble(p + 24);
    set.Count = static_cast<int32_t>(GetLE32(p + 32));
    set.Caption = getText(p + 36);
    set.Tracks.resize(static_cast<size_t>(tracks));
    descriptorSizes_.push_back(d);
    trackCounts_.push_back(tracks);
    pos += static_cast<uint64_t>(tracks) * d;
    largestEntry = std::max(largestEntry, static_cast<size_t>(set.EntrySize()));
  }

  pos = setHeadersOffset_ + headers.size();
  std::vector<uint8_t> desc;
  for (int s = 0; s < setCount; ++s) {
    const int d = descriptorSizes_[s];
    desc.resize(Sets[s].Tracks.size() * d);
    if (!PreadAll(fd_, desc.data(), desc.size(), static_cast<off_t>(pos))) return damaged();
    for (size_t k = 0; k < Sets[s].Tracks.size(); ++k) {
      const uint8_t* p = desc.data() + k * d;
      if (p[8] > kMaxScale || p[19] > d - kTrackFixed) return damaged();
      TTrackFileTrack& t = Sets[s].Tracks[k];
      t.DynRangeMax = GetLEFloat(p + 0);
      t.DynRangeMin = GetLEFloat(p + 4);
      t.ScaleStr = getText(p + 8);
      t.Name = getText(p + 19);
    }
    pos += desc.size();
  }
  recordsOffset_ = pos;
  fileSize_ = size;
  writing_ = false;
  buffer_.resize(kBufferSize);
  if (!SeekRecords(pos)) return damaged();
  recordValues_.assign(largestEntry / 4 - 2, 0.0f);
  recordSet_ = -1;
  return tfOk;
}

bool TTrackFile::SeekRecords(uint64_t offset) {
  bufPos_ = bufLen_ = 0;
  return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

// Makes `need` bytes available at bufPos_; false at the end of the file.
bool TTrackFile::Fill(size_t need) {
  if (bufLen_ - bufPos_ >= need) return true;
  std::memmove(buffer_.data(), buffer_.data() + bufPos_, bufLen_ - bufPos_);
  bufLen_ -= bufPos_;
  bufPos_ = 0;
  while (bufLen_ < need) {
    const ssize_t n = ::read(fd_, buffer_.data() + bufLen_, buffer_.size() - bufLen_);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bufLen_ += static_cast<size_t>(n);
  }
  return true;
}

int TTrackFile::ReadRecord() {
  if (fd_ < 0 || writing_) return tfNoRecord;
  if (!Fill(2)) return tfNoRecord;
  const int setIndex = GetLE16(buffer_.data() + bufPos_);
  if (!ValidSet(setIndex)) return tfNoTrackFile;
  const size_t size = RecordSize(setIndex);
  if (!Fill(size)) return tfNoRecord;
  DecodeRecord(buffer_.data() + bufPos_);
  bufPos_ += size;
  return tfOk;
}

bool TTrackFile::ValidSet(int i) const {
  return i >= 0 && static_cast<size_t>(i) < trackCounts_.size() && static_cast<size_t>(i) < Sets.size();
}

int TTrackFile::ReadNewestRecords(std::span<const int> limits, const TRecordVisitor& visit,
                                  const TRecordCounts& counted) {
  if (fd_ < 0 || writing_ || Sets.empty()) return tfOk;
  const bool fixed =
      std::all_of(trackCounts_.begin(), trackCounts_.end(), [this](int t) { return t == trackCounts_[0]; });
  return fixed ? ReadNewestFixed(limits, visit, counted) : ReadNewestSequential(limits, visit, counted);
}

// Records of one size: find, from the end, where each set's newest records
// start, then read forward from the earliest of those places.
int TTrackFile::ReadNewestFixed(std::span<const int> limits, const TRecordVisitor& visit,
                                const TRecordCounts& counted) {
  const size_t setCount = trackCounts_.size();
  const uint64_t size = RecordSize(0);
  const uint64_t records = (fileSize_ - recordsOffset_) / size;  // a record cut short is left out
  std::vector<int> kept(setCount, 0);
  std::vector<uint64_t> first(setCount, records);  // earliest record to visit, per set
  size_t open = 0;
  for (size_t s = 0; s < setCount; ++s) open += s < limits.size() && limits[s] > 0;

  const uint64_t perChunk = buffer_.size() / size;
  for (uint64_t end = records; end > 0 && open > 0;) {
    const uint64_t begin = end > perChunk ? end - perChunk : 0;
    if (!PreadAll(fd_, buffer_.data(), (end - begin) * size,
                  static_cast<off_t>(recordsOffset_ + begin * size)))
      return tfNoRecord;
    for (uint64_t r = end; r-- > begin && open > 0;) {
      const size_t s = GetLE16(buffer_.data() + (r - begin) * size);
      if (s >= setCount || s >= limits.size() || kept[s] >= limits[s]) continue;
      first[s] = r;
      if (++kept[s] == limits[s]) --open;
    }
    end = begin;
  }

  if (counted) counted(kept);
  const uint64_t start = *std::min_element(first.begin(), first.end());
  if (start >= records || !SeekRecords(recordsOffset_ + start * size)) return tfOk;
  for (uint64_t r = start; r < records && Fill(size); ++r, bufPos_ += size) {
    const size_t s = GetLE16(buffer_.data() + bufPos_);
    if (s >= setCount || r < first[s]) continue;
    DecodeRecord(buffer_.data() + bufPos_);
    visit(recordSet_, recordTime_, RecordValues());
  }
  return tfOk;
}

// Records of several sizes: count each set's records, then read them again
// and visit each set's newest.
int TTrackFile::ReadNewestSequential(std::span<const int> limits, const TRecordVisitor& visit,
                                     const TRecordCounts& counted) {
  std::vector<long long> count(trackCounts_.size(), 0);
  long long total = 0;
  int end;
  while ((end = ReadRecord()) == tfOk) {
    ++count[recordSet_];
    ++total;
  }
  if (counted) {
    std::vector<int> visits(count.size());
    for (size_t s = 0; s < count.size(); ++s)
      visits[s] = static_cast<int>(std::min<long long>(count[s], s < limits.size() ? limits[s] : 0));
    counted(visits);
  }
  if (!SeekRecords(recordsOffset_)) return tfNoRecord;
  // The file may grow meanwhile (it may be the one being recorded): read no more than counted.
  for (long long r = 0; r < total && ReadRecord() == tfOk; ++r) {
    const size_t s = static_cast<size_t>(recordSet_);
    const long long limit = s < limits.size() ? limits[s] : 0;
    if (count[s]-- <= limit) visit(recordSet_, recordTime_, RecordValues());
  }
  return end == tfNoTrackFile ? tfNoTrackFile : tfOk;
}

// ---- durations

std::string DurationToText(double days, const TFormatProfile& fp) {
  const long long ms = std::isfinite(days) && days > 0 ? std::llround(days * MSecsPerDay) : 0;
  long long seconds = ms / 1000;
  if (seconds >= 100LL * 3600) seconds = 100LL * 3600 - 1;
  char h[24], m[8], s[8];
  std::snprintf(h, sizeof h, "%02lld", seconds / 3600);
  std::snprintf(m, sizeof m, "%02lld", seconds / 60 % 60);
  std::snprintf(s, sizeof s, "%02lld", seconds % 60);
  return std::string(h) + fp.TimeSeparator + m + fp.TimeSeparator + s;
}

bool TextToDuration(std::string_view text, double& days, const TFormatProfile& fp) {
  const std::string_view sep =
      fp.TimeSeparator.empty() ? std::string_view(":") : std::string_view(fp.TimeSeparator);
  auto skip = [&](std::string_view what) {
    if (text.substr(0, what.size()) != what) return false;
    text.remove_prefix(what.size());
    return true;
  };
  auto number = [&](long long& v, int& digits) {
    v = 0;
    digits = 0;
    while (!text.empty() && text[0] >= '0' && text[0] <= '9') {
      if (digits < 12) v = v * 10 + (text[0] - '0');
      ++digits;
      text.remove_prefix(1);
    }
    return digits > 0;
  };
  while (skip(sep) || skip(" ")) {
  }
  long long hours = 0, minutes = 0, seconds = 0, fraction = 0;
  int digits = 0;
  if (!number(hours, digits)) return false;
  if (skip(sep)) {
    if (!number(minutes, digits)) return false;
    if (skip(sep) && !number(seconds, digits)) return false;
    if ((skip(",") || skip(".")) && number(fraction, digits)) {
      // One digit counts hundreds of milliseconds, two tens.
      for (; digits < 3; ++digits) fraction *= 10;
      for (; digits > 3; --digits) fraction /= 10;
    }
  }
  while (skip(" ")) {
  }
  if (!text.empty() || minutes > 59 || seconds > 59) return false;
  days = static_cast<double>(((hours * 60 + minutes) * 60 + seconds) * 1000 + fraction) / MSecsPerDay;
  return true;
}

// ---- track lists ------------------------------------------------------------------

namespace {

// The file's text lines, set headers and descriptors from the list.
void Prepare(TTrackFile& file, const TTrackList& list) {
  file.FileName = list.FileName;
  file.Lines = {list.GetCaption()};
  file.Lines.insert(file.Lines.end(), list.FileMemo.begin(), list.FileMemo.end());
  file.Sets.clear();
  for (int p = 0; p < list.ListCount(); ++p) {
    const TTracks& t = *list.Sets(p);
    TTrackFileSet set;
    set.Caption = t.Caption();
    set.Interval = t.Statistics().Interval();
    if (t.EntryCount() > 0) {
      set.FirstTime = t.EntryTime(0);
      set.LastTime = t.EntryTime(t.EntryCount() - 1);
    }
    for (int q = 0; q < t.TrackCount(); ++q)
      set.Tracks.push_back({t.DynRangeMax(q), t.DynRangeMin(q), t.ScaleStr(q), t.TrackName(q)});
    file.Sets.push_back(std::move(set));
  }
}

bool pathExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

int TTrackList::SaveToFile() {
  SetSave(false);
  TTrackFile file;
  Prepare(file, *this);
  const std::string target = file.FileName;
  if (target.empty()) return tfWriteFailed;
  // Written beside it and renamed over it when whole: a save that fails
  // keeps the file that was there.
  std::string temp;
  const int fd = CreateTempBeside(target, 0666, temp);
  if (fd < 0) return tfCreateFailed;
  ::close(fd);
  file.FileName = temp;
  int result = file.WriteHeader();
  // Pass i writes entry i of every set that has one.
  for (int i = 0; result == tfOk; ++i) {
    bool wrote = false;
    for (int p = 0; p < ListCount() && result == tfOk; ++p) {
      const TTracks& t = *Sets(p);
      if (i >= t.EntryCount()) continue;
      const TTrackEntry e = t.Entry(i);
      result = file.WriteRecord(p, e.Time, e.Values);
      wrote = true;
    }
    if (!wrote) break;
  }
  if (result == tfOk) result = file.RewriteSetHeaders();
  file.Close();
  if (result == tfOk && !ReplaceByTemp(temp, target)) result = tfWriteFailed;
  if (result != tfOk) ::unlink(temp.c_str());
  return result;
}

int TTrackList::LoadFromFile() {
  SetSave(false);
  TTrackFile file(FileName);
  const int result = file.ReadHeader();
  if (result != tfOk) {
    SetListCount(0);
    return result;
  }
  // A recording is looked at, not watched: it raises no alarms.
  OnAlarmStatusChanged = nullptr;
  if (!file.Lines.empty()) SetCaption(file.Lines[0]);
  FileMemo.assign(file.Lines.begin() + std::min<size_t>(1, file.Lines.size()), file.Lines.end());
  SetListCount(static_cast<int>(file.Sets.size()));
  for (int p = 0; p < ListCount(); ++p) {
    TTracks& t = *Sets(p);
    const TTrackFileSet& set = file.Sets[p];
    t.OnAlarmStatusChanged = nullptr;
    t.Clear();
    t.SetCaption(set.Caption);
    t.SetIndexMask({});
    t.SetTrackCount(set.TrackCount());
    for (int q = 0; q < set.TrackCount(); ++q) {
      const TTrackFileTrack& track = set.Tracks[q];
      t.SetTrackName(q, track.Name);
      t.SetScaleStr(q, track.ScaleStr);
      t.SetDynRangeMin(q, track.DynRangeMin);
      t.SetDynRangeMax(q, track.DynRangeMax);
    }
  }
  std::vector<int> limits;
  for (int p = 0; p < ListCount(); ++p) limits.push_back(Sets(p)->MaxEntryCount());
  // Older records would only be recycled by the sets' capacity.
  const int read = file.ReadNewestRecords(
      limits,
      [this](int set, double time, std::span<const float> values) {
        // A time that is no time would break the order searches rely on.
        if (std::isfinite(time)) Sets(set)->AddEntry(values, time);
      },
      [this](std::span<const int> counts) {
        // Entries made in one go, not one by one while loading.
        for (size_t p = 0; p < counts.size(); ++p) Sets(static_cast<int>(p))->Preallocate(counts[p]);
      });
  if (read == tfNoTrackFile)
    WriteLog("LoadFromFile: " + FileName +
             ": a record of an unknown set ends the records; the rest is not loaded");
  file.Close();
  return tfOk;
}

TTrackFileRecorder::TTrackFileRecorder(TTrackList& list, std::string folder, TRecordingFailure onFailure,
                                       TRecordingNote onNote)
    : list_(list), folder_(std::move(folder)), onFailure_(std::move(onFailure)), onNote_(std::move(onNote)) {}

std::unique_ptr<TTrackFileRecorder> TTrackFileRecorder::Start(TTrackList& list, const std::string& recordingsFolder,
                                                              TRecordingFailure onFailure, TRecordingNote onNote) {
  std::unique_ptr<TTrackFileRecorder> recorder(
      new TTrackFileRecorder(list, recordingsFolder, std::move(onFailure), std::move(onNote)));
  const int result = recorder->Open(false);
  if (result != tfOk) {
    recorder->Report(recorder->file_.ResultText(result) + "; recording is off");
    return nullptr;
  }
  recorder->Subscribe();
  return recorder;
}

void TTrackFileRecorder::Report(const std::string& reason) const {
  list_.WriteLog("SetSave: track file \"" + file_.FileName + "\": " + reason);
  if (onFailure_) onFailure_(file_.FileName, reason);
}

int TTrackFileRecorder::Open(bool renew) {
  Prepare(file_, list_);
  const std::string wanted = file_.FileName;
  // A recording restarted from a configuration must not wipe the one before.
  const bool fresh = renew || wanted.empty() || pathExists(wanted);
  const std::string folder = !folder_.empty() ? folder_ : wanted.empty() ? "." : folderOf(wanted);
  if (fresh) {
    const std::string base = RecordingFileName(folder, list_.GetCaption(), DateTimeNow());
    file_.FileName = base;
    for (int n = 2; pathExists(file_.FileName); ++n)
      file_.FileName = base.substr(0, base.size() - 4) + " (" + std::to_string(n) + ").trk";
  }
  int result = file_.WriteHeader(true);
  if (result == tfOk) result = file_.Close();
  if (result != tfOk) {
    // Created exclusively, so a file that is there after a failed header is ours.
    if (result != tfCreateFailed) ::unlink(file_.FileName.c_str());
    return result;
  }
  if (file_.FileName != wanted) {
    if (!wanted.empty() && !renew)
      list_.WriteLog("SetSave: \"" + wanted + "\" exists; recording into \"" + file_.FileName + "\"");
    list_.FileName = file_.FileName;
  }
  recorded_.clear();
  for (int p = 0; p < list_.ListCount(); ++p) recorded_.push_back({list_.Sets(p), list_.Sets(p)->DataSource()});
  stale_ = false;
  created_ = true;
  return tfOk;
}

void TTrackFileRecorder::Subscribe() {
  // Sets subscribed before keep their place among the subscribers.
  list_.Subscribe(tnNewData, TTrackNotifyEvent::Of<&TTrackFileRecorder::NewData>(this));
  list_.Subscribe(tnDestroyTracks, TTrackNotifyEvent::Of<&TTrackFileRecorder::SetDestroyed>(this));
  list_.Subscribe(tnViewUpdate, TTrackNotifyEvent::Of<&TTrackFileRecorder::ViewUpdate>(this));
}

void TTrackFileRecorder::Finish() {
  if (!created_) return;
  created_ = false;
  if (const int result = file_.RewriteSetHeaders(); result != tfOk)
    list_.WriteLog("SetSave: set headers of \"" + file_.FileName + "\": " + file_.ResultText(result));
}

TTrackFileRecorder::~TTrackFileRecorder() {
  list_.Unsubscribe(tnNewData, TTrackNotifyEvent::Of<&TTrackFileRecorder::NewData>(this));
  list_.Unsubscribe(tnDestroyTracks, TTrackNotifyEvent::Of<&TTrackFileRecorder::SetDestroyed>(this));
  list_.Unsubscribe(tnViewUpdate, TTrackNotifyEvent::Of<&TTrackFileRecorder::ViewUpdate>(this));
  // A start that failed may have found the name taken: that file is not ours.
  Finish();
}

bool TTrackFileRecorder::Follows(int p) const {
  if (stale_ || static_cast<int>(recorded_.size()) != list_.ListCount() || p < 0 || p >= list_.ListCount())
    return false;
  const TTracks* t = list_.Sets(p);
  const TTrackFileSet& set = file_.Sets[p];
  return recorded_[p].Set == t && recorded_[p].Source == t->DataSource() && t->TrackCount() == set.TrackCount() &&
         t->Caption() == set.Caption;
}

bool TTrackFileRecorder::Describes() const {
  for (int p = 0; p < list_.ListCount(); ++p) {
    if (!Follows(p)) return false;
    const TTracks* t = list_.Sets(p);
    for (int q = 0; q < t->TrackCount(); ++q) {
      const TTrackFileTrack& track = file_.Sets[p].Tracks[q];
      if (t->TrackName(q) != track.Name || t->ScaleStr(q) != track.ScaleStr) return false;
    }
  }
  return !stale_ && static_cast<int>(recorded_.size()) == list_.ListCount();
}

int TTrackFileRecorder::Renew() {
  const std::string old = file_.FileName;
  const bool wasOpen = created_;
  Finish();
  Subscribe();  // sets that are new
  const int result = Open(true);
  if (result == tfOk && wasOpen) {
    const std::string note = "SetSave: the sets of the list changed; \"" + old +
                             "\" is finished and recording goes on in \"" + file_.FileName + "\"";
    list_.WriteLog(note);
    if (onNote_) onNote_("TrackList: " + note);
  }
  return result;
}

void TTrackFileRecorder::Failed(int result, double time) {
  ++lost_;
  if (reported_ && time >= lastReport_ && time < lastReport_ + ReportInterval) return;
  reported_ = true;
  lastReport_ = time;
  Report(file_.ResultText(result) + "; " + std::to_string(lost_) + (lost_ == 1 ? " sample" : " samples") + " lost");
}

void TTrackFileRecorder::NewData(TNexComponent* sender, int, int) {
  auto* t = static_cast<TTracks*>(sender);
  const int p = t->ListIndex();
  if (list_.Sets(p) != t) {
    // Taken out of the list: it is no set of this recording any more.
    t->Unsubscribe(tnNewData, TTrackNotifyEvent::Of<&TTrackFileRecorder::NewData>(this));
    return;
  }
  if (t->EntryCount() == 0) return;
  const TTrackEntry e = t->Entry(t->EntryCount() - 1);
  if (!created_ || !Follows(p)) {
    if (const int result = Renew(); result != tfOk) return Failed(result, e.Time);
  }
  // A failed append is retried with the next entry; this one is lost.
  if (const int result = file_.AppendRecord(p, e.Time, e.Values); result != tfOk) Failed(result, e.Time);
}

void TTrackFileRecorder::SetDestroyed(TNexComponent*, int, int) { stale_ = true; }

void TTrackFileRecorder::ViewUpdate(TNexComponent*, int, int) {
  // The bus master has given the list its sets anew (after a scan).
  if (created_ && !Describes()) {
    if (const int result = Renew(); result != tfOk) Report(file_.ResultText(result) + "; recording waits");
  }
}

void InstallTrackFileRecorder(std::string recordingsFolder, TRecordingFailure onFailure, TRecordingNote onNote) {
  TTrackList::SetRecorderFactory([folder = std::move(recordingsFolder), onFailure = std::move(onFailure),
                                  onNote = std::move(onNote)](TTrackList& list) {
    return std::unique_ptr<TTrackListRecorder>(TTrackFileRecorder::Start(list, folder, onFailure, onNote));
  });
}

std::string RecordingFileName(const std::string& folder, std::string_view caption, double time,
                              const TFormatProfile& fp) {
  TFormatProfile names = fp;
  names.DateSeparator.assign(1, '_');
  names.TimeSeparator.assign(1, '_');
  const std::string stamp = SanitizeFileName(" " + DateTimeToText(time, names));
  // A file name holds 255 bytes, with room kept for ".trk" and a " (n)" that
  // tells files of one second apart: the caption gives way, whole characters.
  constexpr size_t kMaxNamePart = 255 - 4 - 12;
  std::string text = SanitizeFileName(caption);
  if (text.size() + stamp.size() > kMaxNamePart) {
    size_t cut = kMaxNamePart > stamp.size() ? kMaxNamePart - stamp.size() : 0;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
  }
  std::string name = text + stamp + ".trk";
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool TrackListTimeSpan(const TTrackList& list, double& first, double& last) {
  bool any = false;
  for (int p = 0; p < list.ListCount(); ++p) {
    const TTracks& t = *list.Sets(p);
    if (t.EntryCount() == 0) continue;
    const double a = t.EntryTime(0), b = t.EntryTime(t.EntryCount() - 1);
    first = any ? std::min(first, a) : a;
    last = any ? std::max(last, b) : b;
    any = true;
  }
  return any;
}
