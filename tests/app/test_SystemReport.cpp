#include "app/SystemReport.h"

#include <gtest/gtest.h>

#include "recording/FormatProfile.h"

TEST(SystemReport, LinesFromTheFacts) {
  TFormatProfile::SetCurrent(TFormatProfile::Pinned());
  TSystemFacts f;
  f.ComputerName = "plant-pc";
  f.UserName = "operator";
  f.SystemName = "Linux";
  f.Distribution = "Debian GNU/Linux 12 (bookworm)";
  f.VersionMajor = 6;
  f.VersionMinor = 1;
  f.Release = "6.1.0-18-amd64";
  f.KernelVersion = "#1 SMP";
  f.Machine = "x86_64";
  f.ProcessorModel = "Some CPU";
  f.ProcessorRevision = 0x0201;
  f.ProcessorCount = 4;
  f.ActiveProcessorMask = 0xF;
  f.MinAppAddress = 0x10000;
  f.MaxAppAddress = 0x7FFFFFFFEFFF;
  f.PageSize = f.AllocationGranularity = 4096;
  f.Screen = TScreenFacts{1920, 1080, 24, 1};
  f.MemoryLoad = 37;
  f.TotalPhys = 8ull << 30;
  f.AvailPhys = 5ull << 29;
  f.TotalSwap = 1ull << 30;
  f.AvailSwap = 3ull << 28;
  const std::vector<std::string> expected = {
      "Computer Name: plant-pc",
      "User Name: operator",
      "Linux on Debian GNU/Linux 12 (bookworm) Version:6.1 Build:6.1.0-18-amd64 #1 SMP",
      "Processor: x86_64 Some CPU Revision:0201",
      "Number Of Processors:        4",
      "Active Processor Mask:       0000000F",
      "Minimum Application Address: 00010000",
      "Maximum Application Address: 7FFFFFFFEFFF",
      "Page Size:                   00001000",
      "Allocation Granularity:      00001000",
      "----------- Screen Status -----------",
      "Horz. Screen Resolution: 1920",
      "Vert. Screen Resolution: 1080",
      "Bits per Pixel:          24",
      "Planes:                  1",
      "----------- Mem Status --------------",
      "Memory Load:                 37 %",
      "Total Physical Mem:          8192.0 M",
      "Available Physical Mem:      2560.0 M",
      "Total Page File:             1024.0 M",
      "Available Page File:         768.0 M",
  };
  EXPECT_EQ(SystemReport(f), expected);

  // What cannot be read is left out.
  f.ComputerName.clear();
  f.UserName.clear();
  f.Screen.reset();
  f.ProcessorRevision.reset();
  const std::vector<std::string> r = SystemReport(f);
  EXPECT_EQ(r.front().rfind("Linux on", 0), 0u);
  EXPECT_EQ(r[1], "Processor: x86_64 Some CPU");
  for (const std::string& line : r) EXPECT_EQ(line.find("Screen"), std::string::npos);
}

TEST(SystemReport, FactsOfThisMachine) {
  const TSystemFacts f = GatherSystemFacts();
  EXPECT_EQ(f.SystemName, "Linux");
  EXPECT_GT(f.ProcessorCount, 0);
  EXPECT_NE(f.ActiveProcessorMask, 0u);
  EXPECT_GT(f.TotalPhys, 0u);
  EXPECT_LE(f.AvailPhys, f.TotalPhys);
  EXPECT_GT(f.MaxAppAddress, f.MinAppAddress);
}
