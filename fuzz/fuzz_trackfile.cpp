// The track-file loader: any bytes as a recording loaded into a track list,
// then the record reader of the file on its own.

#include "FuzzSupport.h"
#include "recording/FormatProfile.h"
#include "recording/TrackFile.h"
#include "recording/TrackList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    TFormatProfile::SetCurrent(TFormatProfile::Pinned());
    return true;
  }();
  (void)once;
  const std::string file = fuzz::WriteFile("fuzz.trk", fuzz::Bytes(data, size));
  {
    TTrackList list;
    list.FileName = file;
    list.LoadFromFile();
  }
  TTrackFile f(file);
  if (f.ReadHeader() == tfOk) {
    for (int n = 0; n < 100000 && f.ReadRecord() == tfOk; ++n) f.RecordValues();
    f.Close();
  }
  TTrackFile newest(file);
  if (newest.ReadHeader() == tfOk) {
    const std::vector<int> limits(newest.Sets.size(), 3);
    newest.ReadNewestRecords(limits, [](int, double, std::span<const float>) {});
    newest.Close();
  }
  return 0;
}
