#include "app/Histories.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "recording/FormatProfile.h"

namespace fs = std::filesystem;

namespace {

class Histories : public ::testing::Test {
protected:
  void SetUp() override {
    TFormatProfile::SetCurrent(TFormatProfile::Pinned());
    std::string t = (fs::temp_directory_path() / "vindrel-hist-XXXXXX").string();
    dir_ = mkdtemp(t.data());
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_);
  }
  std::vector<std::string> FileLines(const fs::path& p) const {
    std::ifstream in(p);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  fs::path dir_;
};

double At() { return EncodeDateTime({2026, 3, 4, 5, 6, 7, 0}); }

}  // namespace

TEST(HistoryTexts, FieldsApartByTabs) {
  EXPECT_EQ(TransferErrorText("Device 2", "Oven", "Timeout", "Wait for Response", "no answer"),
            "Device 2 \tOven \tTimeout @ Wait for Response \tno answer");
  EXPECT_EQ(DeviceStatusText("Device 1", "Kiln", "Device MalFunction", "head lost"),
            "Device 1 \tKiln \tDevice MalFunction \thead lost");
  EXPECT_EQ(AlarmText("Loop 1", "Tracks1", "Temperature", "Alarm High"), "Loop 1\tTracks1\tTemperature\tAlarm High");
}

TEST_F(Histories, LineHasDateAndTimeAndGoesToTheReportFile) {
  THistory h(dir_ / AlarmReportFile);
  EXPECT_EQ(h.AddMessage("a\tb", At()), "04.03.2026\t05:06:07\ta\tb");
  EXPECT_EQ(FileLines(dir_ / AlarmReportFile), (std::vector<std::string>{"04.03.2026\t05:06:07\ta\tb"}));
}

TEST_F(Histories, WindowKeepsTheLast201AndTheFileAll) {
  THistory h(dir_ / AlarmReportFile);
  for (int i = 0; i < 250; ++i) h.AddMessage("m" + std::to_string(i), At());
  ASSERT_EQ(h.Lines().size(), 201u);
  EXPECT_EQ(h.Lines().front(), "04.03.2026\t05:06:07\tm49");
  EXPECT_EQ(h.Lines().back(), "04.03.2026\t05:06:07\tm249");
  EXPECT_EQ(FileLines(dir_ / AlarmReportFile).size(), 250u);
}

TEST_F(Histories, ClearKeepsTheFileAndANewRunStartsIt) {
  std::ofstream(dir_ / ErrorReportFile) << "line of an earlier run\n";
  {
    THistory h(dir_ / ErrorReportFile);
    h.AddMessage("one", At());
    h.Clear();
    EXPECT_TRUE(h.Lines().empty());
    h.AddMessage("two", At());
    EXPECT_EQ(h.Lines().size(), 1u);
  }
  EXPECT_EQ(FileLines(dir_ / ErrorReportFile),
            (std::vector<std::string>{"04.03.2026\t05:06:07\tone", "04.03.2026\t05:06:07\ttwo"}));
  THistory next(dir_ / ErrorReportFile);
  next.AddMessage("three", At());
  EXPECT_EQ(FileLines(dir_ / ErrorReportFile), (std::vector<std::string>{"04.03.2026\t05:06:07\tthree"}));
}

TEST_F(Histories, UnwritableFileKeepsTheLineAndIsToldOnce) {
  // A folder in the way of the report file cannot be opened as one.
  fs::create_directory(dir_ / DeviceStatusFile);
  THistory h(dir_ / DeviceStatusFile);
  std::vector<std::string> told;
  h.OnWriteFailed = [&](const std::string& problem) { told.push_back(problem); };
  h.AddMessage("one", At());
  h.AddMessage("two", At());
  EXPECT_EQ(h.Lines().size(), 2u);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find(DeviceStatusFile), std::string::npos);

  // Once writable again it starts the file; a later failure is told again.
  fs::remove(dir_ / DeviceStatusFile);
  h.AddMessage("three", At());
  EXPECT_EQ(FileLines(dir_ / DeviceStatusFile), (std::vector<std::string>{"04.03.2026\t05:06:07\tthree"}));
  fs::remove(dir_ / DeviceStatusFile);
  fs::create_directory(dir_ / DeviceStatusFile);
  h.AddMessage("four", At());
  EXPECT_EQ(told.size(), 2u);
  EXPECT_EQ(h.Lines().size(), 4u);
}
