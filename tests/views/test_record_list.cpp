// The record list without widgets: lines into the grid and the file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "RecordListFixture.h"
#include "recording/IniFile.h"
#include "views/LineFile.h"
#include "views/ListViewSetup.h"
#include "VindrelSourcesStub.h"

namespace fs = std::filesystem;

namespace {
const std::string DegC = "\xC2\xB0" "C";
}

using RecordList = TRecordListFixture;

TEST_F(RecordList, FileHoldsHeaderRowsAndLinesByteForByte) {
  Bind({0, 0}, {0, 1});
  view->SetCell(0, 0, "Recording");  // the window's status never reaches the file
  view->SetSaving(true);
  Sample(0, 25.3f, 21.0f);
  Sample(0, 25.4f, 21.1f);
  EXPECT_EQ(File(), "\tPyro1\tPyro1\r\n08.12.2026\tTemp\tAmb\r\nTime\t" + DegC + "\t" + DegC +
                        "\r\n14:03:07\t25.3\t21.0\r\n");
  ASSERT_EQ(view->Groups().size(), 1u);
  EXPECT_EQ(view->Groups()[0].LeftCol, 1);
  EXPECT_EQ(view->Groups()[0].RightCol, 2);
}

TEST_F(RecordList, ColumnsOfTwoSetsShareOneLine) {
  Bind({0, 0, 1}, {0, 1, 0});
  view->SetSaving(true);
  Sample(0, 10, 11);
  Sample(1, 20);
  Sample(0, 12, 13);
  EXPECT_EQ(DataLines(), (std::vector<std::string>{"14:03:07\t10.0\t11.0\t20.0"}));
  EXPECT_EQ(view->Cell(1, view->CurrentLine()), "12.0");
  EXPECT_EQ(view->Cell(3, view->CurrentLine()), "");
  EXPECT_EQ(view->Cell(1, 0), "Pyro1");
  EXPECT_EQ(view->Cell(3, 0), "Pyro2");
}

TEST_F(RecordList, StoppingWritesTheLastFullLine) {
  Bind({0}, {0});
  view->SetSaving(true);
  for (int i = 0; i < 5; ++i)
    Sample(0, static_cast<float>(i));
  EXPECT_EQ(DataLines().size(), 4u);
  view->SetSaving(false);
  EXPECT_EQ(DataLines().size(), 5u);
  EXPECT_EQ(DataLines().back(), "14:03:11\t4.0");
}

TEST_F(RecordList, RecycledRowsKeepTheFileConsecutive) {
  Bind({0}, {0});
  view->SetSaving(true);
  for (int i = 0; i < 250; ++i)
    Sample(0, static_cast<float>(i));
  const std::vector<std::string> lines = DataLines();
  ASSERT_EQ(lines.size(), 249u);
  for (int i = 0; i < 249; ++i)
    EXPECT_EQ(lines[static_cast<size_t>(i)].substr(9), FormatFixed(i, 1)) << i;
  EXPECT_EQ(view->CurrentLine(), 99);
  EXPECT_EQ(view->Cell(1, 99), "249.0");
  EXPECT_EQ(view->Cell(1, 3), "153.0");
  // A grid grown after recycling keeps its lines in order.
  view->SetRowCount(120);
  EXPECT_EQ(view->Cell(1, 99), "249.0");
  EXPECT_EQ(view->Cell(1, 3), "153.0");
  EXPECT_EQ(view->Cell(1, 100), "");
}

// Lines go to regular files only; a device or a pipe is refused before a
// byte reaches it.
TEST_F(RecordList, LineFilesAreRegularFilesOnly) {
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  fs::create_directory(dir.File("folder"));
  struct {
    std::string name;
    bool ok;
    const char* error;
  } cases[] = {{dir.File("lines.txt"), true, ""},
               {"/dev/null", false, "not a regular file"},
               {fifo, false, "not a regular file"},
               {dir.File("folder"), false, "Is a directory"}};
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(AppendToLineFile(c.name, "a\r\n", error), c.ok) << c.name;
    EXPECT_EQ(AppendToLineFile(c.name, "b\r\n", error), c.ok) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
  }
  EXPECT_EQ(File("lines.txt"), "a\r\nb\r\n");
  char byte = 0;
  EXPECT_EQ(::read(reader, &byte, 1), 0);  // nothing came through
  ::close(reader);
}

TEST_F(RecordList, DailyFilesEachGetTheirHeader) {
  Bind({0}, {0});
  view->NewFileAtNewDay = true;
  now = EncodeDateTime({2026, 12, 8, 23, 59, 57, 0});
  view->SetSaving(true);
  for (int i = 0; i < 6; ++i)
    Sample(0, static_cast<float>(i));
  EXPECT_EQ(DataLines("TextExport08_12_2026.Txt"),
            (std::vector<std::string>{"23:59:58\t0.0", "23:59:59\t1.0"}));
  EXPECT_EQ(DataLines("TextExport09_12_2026.Txt"),
            (std::vector<std::string>{"00:00:00\t2.0", "00:00:01\t3.0", "00:00:02\t4.0"}));
  EXPECT_EQ(File("TextExport09_12_2026.Txt").substr(0, 25), "\tPyro1\r\n09.12.2026\tTemp\r\n");
  EXPECT_EQ(DatedFileName("TextExport", now), "TextExport09_12_2026");
}

TEST_F(RecordList, AnIntervalGivesOneLinePerInterval) {
  Bind({0}, {0});
  view->SetUpdateInterval(10.0 / 86400);
  view->SetSaving(true);
  for (int i = 0; i < 45; ++i)
    Sample(0, static_cast<float>(i));
  EXPECT_EQ(DataLines(), (std::vector<std::string>{"14:03:16\t9.0", "14:03:26\t19.0", "14:03:36\t29.0"}));
}

TEST_F(RecordList, AUnitChangeConvertsTheGridNotTheFile) {
  Bind({0}, {0});
  view->SetSaving(true);
  Sample(0, 20.0f);
  Sample(0, 1000.0f);
  Sample(0, 30.0f);
  list.Sets(0)->SetScaleStr(0, "\xC2\xB0" "F");
  list.Sets(0)->NotifyScaleStr();
  EXPECT_EQ(view->Cell(1, 2), "\xC2\xB0" "F");
  EXPECT_EQ(view->Cell(1, 3), "68.0");
  EXPECT_EQ(view->Cell(1, 4), "1832");
  EXPECT_EQ(DataLines(), (std::vector<std::string>{"14:03:07\t20.0", "14:03:08\t1000.0"}));
}

TEST_F(RecordList, APauseWhileSavingLosesNoLine) {
  Bind({0, 0, 1}, {0, 1, 0});
  view->SetSaving(true);
  Sample(0, 1, 1);
  Sample(1, 2);
  view->SetUpdatePaused(true);
  Sample(0, 3, 3);
  Sample(1, 4);
  Sample(0, 5, 5);
  Sample(1, 6);
  view->SetUpdatePaused(false);
  Sample(0, 7, 7);
  EXPECT_EQ(DataLines(), (std::vector<std::string>{"14:03:07\t1.0\t1.0\t2.0", "14:03:09\t3.0\t3.0\t4.0",
                                                   "14:03:11\t5.0\t5.0\t6.0"}));
  EXPECT_EQ(view->CompletedLines(), 3);
  EXPECT_EQ(view->Cell(1, 4), "5.0");  // the held line came back into the grid
  EXPECT_EQ(view->Cell(1, 5), "7.0");
}

TEST_F(RecordList, AFailedAppendIsToldAndTheNextLineTriesAgain) {
  const fs::path folder = dir.File("sub");
  fs::create_directory(folder);
  view->Folder = folder.string();
  std::vector<std::string> errors;
  view->OnFileError = [&](const std::string& e) { errors.push_back(e); };
  Bind({0}, {0});
  view->SetSaving(true);
  Sample(0, 1);
  Sample(0, 2);
  fs::remove_all(folder);
  Sample(0, 3);
  Sample(0, 4);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("TextExport.Txt"), std::string::npos);
  fs::create_directory(folder);
  Sample(0, 5);
  std::ifstream in(folder / "TextExport.Txt", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "14:03:10\t4.0\r\n");
}

TEST_F(RecordList, RefusesWhatCannotBeRecorded) {
  auto message = [](auto&& f) {
    try {
      f();
    } catch (const EListGridError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  view->SetFileName("");
  EXPECT_EQ(message([&] { view->SetSaving(true); }), "FileName empty");
  view->SetFileName("TextExport.Txt");
  view->SetSaving(true);
  EXPECT_EQ(message([&] { view->SetFileName("Other.txt"); }), "Change not allowed while saving");
  view->SetSaving(false);
  fs::create_directory(dir.File("Folder.txt"));
  view->SetFileName("Folder.txt");
  EXPECT_NE(message([&] { view->ResumeSaving(); }).find("not a regular file"), std::string::npos);
  EXPECT_FALSE(view->Saving());
}

TEST_F(RecordList, ShapesThatCannotWorkAreMended) {
  view->SetRowCount(3);
  EXPECT_EQ(view->RowCount(), 5) << "three header rows, a current line and one more";
  Bind({0, 0, 1}, {0, 5, 0});  // set 0 has no track 5
  Sample(0, 1, 2);
  Sample(1, 3);
  EXPECT_EQ(view->Cell(1, 3), "1.0");
  EXPECT_EQ(view->Cell(2, 3), "");
  EXPECT_EQ(view->Cell(3, 3), "3.0");
  EXPECT_EQ(view->Cell(2, 1), "");
}

TEST_F(RecordList, ColumnsShareTheRoomLeft) {
  TFixedMetrics metrics;
  TNexListView grid(drain, &metrics, &host);
  grid.SetColCount(4);
  EXPECT_EQ(grid.MinSpace(), 7);
  EXPECT_EQ(grid.DefaultRowHeight(), 17);
  grid.SetFixedWidth(2, 50);
  grid.SpreadColumns(400);
  // Column 0 is as wide as its date (70 + 7), columns 1 and 3 as the
  // minimum (15 + 7); the 400 - 77 - 50 - 44 = 229 left are shared by 0, 1
  // and 3 with the rounding carried on, the last taking the rest.
  EXPECT_EQ(grid.ColWidth(0), 77 + 76);
  EXPECT_EQ(grid.ColWidth(1), 22 + 77);
  EXPECT_EQ(grid.ColWidth(2), 50);
  EXPECT_EQ(grid.ColWidth(3), 22 + 76);
}

TEST_F(RecordList, GridKeysComeBack) {
  Bind({0, 0, 1}, {0, 1, 0});
  view->FileSeparator = ';';
  view->AppendMode = true;
  view->SetUpdateInterval(0.5 / 86400);
  TIniFile ini(dir.File("list.cfg"));
  view->WriteToIni(ini, "vfListView");
  EXPECT_EQ(ini.ReadString("vfListView", "UpdateInterval"), "00:00:00,5");
  EXPECT_EQ(ini.ReadString("vfListView", "IndexMask"), "0 0 1");
  TNexListView back(drain, nullptr, &host);
  back.ReadFromIni(ini, "vfListView");
  EXPECT_EQ(back.IndexMask(), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(back.EntryMask(), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(back.TrackList(), &list);
  EXPECT_EQ(back.FileSeparator, ';');
  EXPECT_TRUE(back.AppendMode);
  EXPECT_NEAR(back.UpdateInterval() * 86400, 0.5, 1e-6);
  ASSERT_EQ(back.Groups().size(), 1u);
  EXPECT_EQ(back.Groups()[0].Caption, "Pyro1");
  EXPECT_EQ(back.Cell(2, 1), "Amb");
}

// The setup dialog's device selection on the line's groups "Tobj", "Tint",
// "Emis": Pyro1 (two tracks) and Pyro2 (one) on instruments with the cases'
// group maps; a missing map is a set without an instrument.
TEST_F(RecordList, DeviceMatrixPlacesTracksInTheirGroupsColumns) {
  struct TCase {
    const char* name;
    bool onBus, statistics;
    std::optional<std::vector<int>> pyro1, pyro2;
    std::vector<std::vector<int>> columns;
  } cases[] = {
      {"values in their groups", true, false, {{1, 0}}, {{2}}, {{1, 0}, {2}}},
      {"no instrument: by index", true, false, std::nullopt, {{2}}, {{0, 1}, {2}}},
      {"a value without a group goes behind them", true, false, {{-1, 2}}, {{0}}, {{3, 2}, {0}}},
      {"a second value of one group too", true, false, {{1, 1}}, {{0}}, {{1, 3}, {0}}},
      {"statistics: three columns a group", true, true, {{2, 0}}, {{1}}, {{6, 7, 8, 0, 1, 2}, {3, 4, 5}}},
      {"no bus master: by index", false, false, {{1, 0}}, {{2}}, {{0, 1}, {0}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TNexComponent bus, devices[2];
    TStubSources sources;
    sources.Bus = &bus;
    sources.GroupCaptions = {"Tobj", "Tint", "Emis"};
    list.SetDataSourceList(c.onBus ? &bus : nullptr);
    const std::optional<std::vector<int>>* maps[] = {&c.pyro1, &c.pyro2};
    for (int s = 0; s < 2; ++s) {
      list.Sets(s)->SetDataSource(&devices[s]);
      if (*maps[s])
        sources.Devices[&devices[s]].GroupIndexMap = **maps[s];
    }
    TTrackList stats;
    if (c.statistics)
      list.SetChainedTrackList(&stats);
    const TDeviceMatrix m = DeviceMatrix(c.statistics ? stats : list, &sources);
    EXPECT_EQ(m.OnBusMaster, c.onBus);
    EXPECT_EQ(m.Statistics, c.statistics);
    EXPECT_EQ(m.Groups, c.onBus ? sources.GroupCaptions : std::vector<std::string>());
    EXPECT_EQ(m.Column, c.columns);
    list.SetChainedTrackList(nullptr);
    list.SetDataSourceList(nullptr);
  }
}
