#pragma once
// Track files (".trk"): a recording of a track list.
//
// Layout, all numbers little-endian:
//   header (40 bytes): 0x16 "Track Recording File" 0x1A 0x00, 5 zero bytes,
//     int32 set count S @28, uint32 offset of the first set header @32,
//     uint16 set header size H @36 (41 + longest caption), 2 zero bytes;
//   text block: lines, each ended by 0x00, then 0x1A (line 0 = list caption,
//     then the comment lines);
//   S set headers of H bytes: int32 track count T @0, uint16 descriptor size
//     D @4 (21 + longest track name), uint16 entry size E = 8 + 4T @6,
//     double interval @8, double first time @16, double last time @24,
//     int32 record count @32, caption (length byte + text) @36;
//   per set T track descriptors of D bytes: float DynRangeMax @0, float
//     DynRangeMin @4, scale string (length byte + at most 10) @8, track name
//     (length byte + text) @19;
//   records to the end of the file: uint16 set index, double time, T floats.
// Text fields are Windows-1252 in the file and UTF-8 in memory. Unused bytes
// are zero.

#include <cerrno>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "recording/FormatProfile.h"
#include "recording/TrackList.h"

// Result codes of the file operations.
enum TTrackFileResult : int {
  tfOk = 0,
  tfNoTrackFile = 1,  // not a track file, or damaged
  tfNoRecord = 7,     // no further record (end of file), or closing failed
  tfWriteFailed = 8,  // writing failed, also: no file name
  tfOpenFailed = 10,  // the existing file cannot be opened
  tfCreateFailed = 11,
};

struct TTrackFileTrack {
  float DynRangeMax = 0.0f;
  float DynRangeMin = 0.0f;
  std::string ScaleStr;  // at most 10 bytes in the file
  std::string Name;      // at most 255 bytes in the file
};

struct TTrackFileSet {
  std::string Caption;  // at most 255 bytes in the file
  double Interval = 0.0;
  double FirstTime = 0.0;  // of the set's first record (0 when it had none)
  double LastTime = 0.0;
  int Count = 0;  // records written; 0 in a file whose recording was cut off
  std::vector<TTrackFileTrack> Tracks;

  int TrackCount() const { return static_cast<int>(Tracks.size()); }
  int EntrySize() const { return 8 + 4 * TrackCount(); }
};

class TTrackFile {
public:
  static constexpr int HeaderSize = 40;
  static constexpr int MaxSetHeaderSize = 296;
  static constexpr int MaxDescriptorSize = 276;
  static constexpr int MaxTrackCount = (0xFFFF - 8) / 4;  // E must fit 16 bits
  static constexpr int MaxSetCount = 0x10000;             // set indexes are 16 bits

  explicit TTrackFile(std::string fileName = {});
  ~TTrackFile();
  TTrackFile(const TTrackFile&) = delete;
  TTrackFile& operator=(const TTrackFile&) = delete;

  std::string FileName;
  std::vector<std::string> Lines;  // text block: caption, then comment lines
  std::vector<TTrackFileSet> Sets;

  // Creates the file from Lines and Sets and writes everything up to the
  // records; the file stays open for WriteRecord. exclusive: an existing
  // file is never replaced (tfCreateFailed).
  int WriteHeader(bool exclusive = false);
  // Adds a record at the current position (buffered until Close or
  // RewriteSetHeaders); the set's last time and count follow.
  int WriteRecord(int setIndex, double time, std::span<const float> values);
  // Opens the existing file, writes one record at its end, closes it. A
  // record that cannot be written whole is cut off again, so that later
  // records stay readable.
  int AppendRecord(int setIndex, double time, std::span<const float> values);
  // Writes the set headers again (times and counts) and closes the file.
  int RewriteSetHeaders();

  // Opens the file and reads everything up to the records into Lines and
  // Sets; tfNoTrackFile when any size or length is out of range.
  int ReadHeader();
  // The next record: tfOk; tfNoRecord at the end of the file or at a record
  // cut short; tfNoTrackFile at a set index outside the file's sets.
  int ReadRecord();
  int RecordSet() const { return recordSet_; }
  double RecordTime() const { return recordTime_; }
  std::span<const float> RecordValues() const {
    return recordSet_ < 0 ? std::span<const float>()
                          : std::span<const float>(recordValues_).first(trackCounts_[recordSet_]);
  }

  // Visits, in file order, the newest records of each set: at most
  // limits[s] of set s (the ones a set of that capacity would keep when fed
  // every record). Returns tfOk, or tfNoTrackFile when a record with an
  // unknown set ended the records. When all sets share one entry size the
  // records sit at fixed places: such a record is then skipped instead, and
  // only the tail of the file that holds the newest records is read.
  // `counted`, when given, learns before the first visit how many records of
  // each set will be visited.
  using TRecordVisitor = std::function<void(int set, double time, std::span<const float> values)>;
  using TRecordCounts = std::function<void(std::span<const int> counts)>;
  int ReadNewestRecords(std::span<const int> limits, const TRecordVisitor& visit,
                        const TRecordCounts& counted = {});

  // tfOk, tfWriteFailed when buffered records could not be written, or
  // tfNoRecord when closing failed.
  int Close();

  // A result code as text, with the system's reason for the last failure
  // when there was one ("writing failed: No space left on device").
  std::string ResultText(int code) const;

  // Where the records start, as written by WriteHeader or read by ReadHeader.
  uint64_t RecordsOffset() const { return recordsOffset_; }

private:
  std::vector<uint8_t> SetHeaderBytes() const;
  // The set index and E bytes.
  size_t RecordSize(int setIndex) const { return 10 + 4 * static_cast<size_t>(trackCounts_[setIndex]); }
  // RecordSize bytes at p.
  void EncodeRecord(uint8_t* p, int setIndex, double time, std::span<const float> values) const;
  void DecodeRecord(const uint8_t* p);
  void Counted(int setIndex, double time);
  bool Flush();
  bool Fill(size_t need);
  bool SeekRecords(uint64_t offset);
  int ReadNewestFixed(std::span<const int> limits, const TRecordVisitor& visit, const TRecordCounts& counted);
  int ReadNewestSequential(std::span<const int> limits, const TRecordVisitor& visit,
                           const TRecordCounts& counted);
  bool ValidSet(int i) const;
  // Keeps errno for ResultText and returns code.
  int Failed(int code, int error = errno);

  int fd_ = -1;
  int error_ = 0;  // errno of the last failure
  bool writing_ = false;
  bool writeFailed_ = false;
  std::vector<uint8_t> buffer_;  // records to write [0, bufLen_), or read ahead [bufPos_, bufLen_)
  size_t bufPos_ = 0;
  size_t bufLen_ = 0;
  uint64_t fileSize_ = 0;
  int setHeaderSize_ = 0;
  uint32_t setHeadersOffset_ = 0;
  uint64_t recordsOffset_ = 0;
  std::vector<int> descriptorSizes_;
  std::vector<int> trackCounts_;  // the file's layout, fixed by WriteHeader or ReadHeader
  int recordSet_ = -1;
  double recordTime_ = 0.0;
  std::vector<float> recordValues_;
};

// A duration in days as hours:minutes:seconds with the profile's time
// separator, each part at least two digits; 99:59:59 from 100 hours on.
std::string DurationToText(double days, const TFormatProfile& fp = TFormatProfile::Current());
// The reverse: leading separators skipped, hours and minutes up to the time
// separator, seconds up to a comma (or point), then a fraction up to a blank
// (one digit: hundreds of milliseconds, two: tens). False for other text.
bool TextToDuration(std::string_view text, double& days,
                    const TFormatProfile& fp = TFormatProfile::Current());

// ---- track lists ------------------------------------------------------------------
// TTrackList::SaveToFile and LoadFromFile are defined with the writer below.

// What a recording could not do: the track file and the reason, ready to
// show ("writing failed: No space left on device; 3 samples lost").
using TRecordingFailure = std::function<void(const std::string& fileName, const std::string& reason)>;
// What a recording did on its own, for the program log (a new file begun).
using TRecordingNote = std::function<void(const std::string& text)>;

// Continuous recording of a list into its FileName (TTrackList::SetSave):
// the header is written at the start, every new entry of a set is appended at
// once (file opened and closed for each), and the set headers get their
// counts when the file is finished. When the sets of the list change (a set
// destroyed, added, bound to another instrument, given other tracks or
// another caption) the file is finished and recording goes on in a new one
// described from the sets as they are then.
class TTrackFileRecorder : public TTrackListRecorder {
public:
  // Starts recording; nullptr when the file cannot be created, reported
  // through the list's log and onFailure. An existing file is never
  // replaced: the recording then goes to a fresh name in `recordingsFolder`
  // (or beside the old file) and the list's FileName follows.
  // Failed appends go to the same two places: the first one, then at most
  // one a minute (by the entries' times) while appends keep failing.
  // onNote hears of each new file begun because the sets changed.
  static std::unique_ptr<TTrackFileRecorder> Start(TTrackList& list, const std::string& recordingsFolder,
                                                   TRecordingFailure onFailure = {}, TRecordingNote onNote = {});
  ~TTrackFileRecorder() override;

  const TTrackFile& File() const { return file_; }
  // Entries that could not be appended since the start.
  long long LostSamples() const { return lost_; }

  static constexpr double ReportInterval = 1.0 / (24 * 60);  // days

private:
  // What makes a set the one a file's set header describes.
  struct TRecordedSet {
    const TTracks* Set;
    const TNexComponent* Source;
  };

  TTrackFileRecorder(TTrackList& list, std::string folder, TRecordingFailure onFailure, TRecordingNote onNote);
  // Creates the file from the list; `renew`: always under a fresh name.
  int Open(bool renew);
  // Rewrites the set headers of the file being written.
  void Finish();
  void Subscribe();
  // The file still describes set p (cheap: checked for every entry), or
  // every set, tracks included.
  bool Follows(int p) const;
  bool Describes() const;
  // Finishes the file and begins a new one; tfOk or why it failed.
  int Renew();
  void Failed(int result, double time);
  void NewData(TNexComponent* sender, int listIndex, int tag);
  void SetDestroyed(TNexComponent* sender, int listIndex, int tag);
  void ViewUpdate(TNexComponent* sender, int listIndex, int tag);
  void Report(const std::string& reason) const;

  TTrackList& list_;
  const std::string folder_;
  TRecordingFailure onFailure_;
  TRecordingNote onNote_;
  TTrackFile file_;
  std::vector<TRecordedSet> recorded_;  // per set of the file
  bool stale_ = false;                  // a recorded set was destroyed
  bool created_ = false;                // file_ is being written by this recorder
  long long lost_ = 0;
  bool reported_ = false;
  double lastReport_ = 0.0;  // entry time of the last failure reported
};

// Makes TTrackList::SetSave record into track files (the program calls this
// once at start with its recordings folder); onFailure and onNote as for
// Start.
void InstallTrackFileRecorder(std::string recordingsFolder, TRecordingFailure onFailure = {},
                              TRecordingNote onNote = {});

// folder + caption + " " + date and time in the profile's formats with "_" as
// separators + ".trk"; the name part is sanitised.
std::string RecordingFileName(const std::string& folder, std::string_view caption, double time,
                              const TFormatProfile& fp = TFormatProfile::Current());

// Earliest and latest entry time over the list's sets; false when no set
// holds an entry.
bool TrackListTimeSpan(const TTrackList& list, double& first, double& last);
