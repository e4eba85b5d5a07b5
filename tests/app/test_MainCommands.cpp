#include "app/MainCommands.h"

#include <gtest/gtest.h>

TEST(ViewList, OrdinalAfterTheDescriptorAndTheCaptionWhenItDiffers) {
  const struct {
    const char* Descriptor;
    const char* Name;
    const char* Caption;
    const char* Entry;
  } cases[] = {
      {"Digital View", "vfDigitView", "Digital View", "Digital View  1"},
      {"Digital View", "vfDigitView_1", "Oven", "Digital View  2 : Oven"},
      {"Digital View", "vfDigitView_12", "Digital View", "Digital View 13"},
      {"Digital View", "vfDigitView_123", "Digital View", "Digital View124"},
      {"Graph", "vfGraph_x", "Graph", "Graph  1"},
  };
  for (const auto& c : cases) EXPECT_EQ(ViewListEntry(c.Descriptor, c.Name, c.Caption), c.Entry) << c.Name;
}

TEST(ScanProgress, AddressAndRateForAsciiLines) {
  EXPECT_EQ(ScanProgressAddressText("Scanning Polling-Addr:", "3", "ASCII", 9600),
            "Scanning Polling-Addr: 3   Baudrate:9600");
  EXPECT_EQ(ScanProgressAddressText("Scanning Tag-Address:", "TT-101", "HART", 1200),
            "Scanning Tag-Address: TT-101");
  EXPECT_EQ(ScanProgressStatusText("Device 2", "Device found"), "Device 2:    Device found");
  EXPECT_EQ(PollingStatusText(3, "Loop 1"), "Polling 3 instruments on Loop 1");
  EXPECT_EQ(PollingStatusText(1, "Kiln line"), "Polling 1 instrument on Kiln line");
}
