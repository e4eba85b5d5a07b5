// A recording on a line whose instruments change under it: every record
// stays with the instrument that sent it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "bus/NexComSocket.h"
#include "recording/IniFile.h"
#include "recording/TrackFile.h"
#include "support/TestDevice.h"
#include "support/TestLine.h"

namespace fs = std::filesystem;

namespace {

struct TFiled {
  std::string caption;
  int address;
};

// Every record of every file in the folder: the caption of its set and the
// address of the instrument that sent it (the test instruments' first value
// is address * 100 + a running count).
std::vector<TFiled> RecordsIn(const std::string& folder, int& files) {
  std::vector<TFiled> out;
  files = 0;
  for (const auto& e : fs::directory_iterator(folder)) {
    TTrackList loaded;
    loaded.FileName = e.path().string();
    EXPECT_EQ(loaded.LoadFromFile(), tfOk) << e.path();
    ++files;
    for (int p = 0; p < loaded.ListCount(); ++p) {
      const TTracks& t = *loaded.Sets(p);
      for (int k = 0; k < t.EntryCount(); ++k)
        out.push_back({t.Caption(), static_cast<int>(t.Entry(k).Values[0]) / 100});
    }
  }
  return out;
}

}  // namespace

// Configured Alpha (0), Beta (5) and Gamma (1); only 0 and 1 answer, so the
// scan removes Beta and Gamma moves into its set.
TEST(RecordingOnAChangingLine, EveryRecordIsFiledUnderItsOwnInstrument) {
  TTestDevice::Register();
  for (const bool restored : {false, true}) {
    SCOPED_TRACE(restored ? "restored from a configuration" : "running before the scan");
    TTempDir dir;
    InstallTrackFileRecorder(dir.Path());
    TTestInstruments::Place({0, 1});
    TTestBus bus;
    bus.Socket().MaxScanRetries = 2;
    bus.Configure({0, 5, 1});
    const std::map<int, std::string> captions = {{0, "Alpha"}, {5, "Beta"}, {1, "Gamma"}};
    for (int i = 0; i < 3; ++i) bus.Device(i).SetCaption(captions.at(static_cast<int>(bus.Device(i).DevAddrNo())));
    TTrackList& list = bus.Tracks();
    ASSERT_EQ(list.ListCount(), 3);
    if (restored) {
      const std::string cfg = dir.Path() + "rec.cfg";
      std::ofstream(cfg) << "[TrackList1]\nListCount=3\nSave=1\n";
      list.ReadFromIni(TIniFile(cfg), "TrackList1");
      fs::remove(cfg);
      bus.Socket().CustomizeTrackList();
      EXPECT_FALSE(list.Save());
      EXPECT_TRUE(list.SavePending());
    } else {
      list.SetSave(true);
      ASSERT_TRUE(list.Save());
    }

    bus.Open();
    bus.Socket().SetScan(smScanConfig);
    ASSERT_TRUE(WaitUntil([&] { return bus.Socket().ScanDone.IsSet(); }, 60000)) << "scan did not end";
    ASSERT_EQ(list.ListCount(), 2);
    if (restored) list.StartPendingSave();  // what the program does once the scan has settled the list
    ASSERT_TRUE(list.Save());
    bus.Socket().SetPollDynamicData(true);
    ASSERT_TRUE(WaitUntil([&] { return list.Sets(0)->EntryCount() >= 3 && list.Sets(1)->EntryCount() >= 3; }));
    bus.Socket().SetPollDynamicData(false);
    list.SetSave(false);

    int files = 0;
    const std::vector<TFiled> records = RecordsIn(dir.Path(), files);
    EXPECT_EQ(files, restored ? 1 : 2) << "a restored recording starts with the list as the scan left it";
    int gamma = 0;
    for (const TFiled& r : records) {
      EXPECT_EQ(r.caption, captions.at(r.address)) << "a record of address " << r.address;
      gamma += r.caption == "Gamma";
    }
    EXPECT_GE(gamma, 3);
    TTrackList::SetRecorderFactory(nullptr);
  }
}
