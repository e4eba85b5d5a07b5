#pragma once
// A simulated ASCII line at 9600 baud with a recorder of what goes out,
// for the family tests: put instruments on it, open it, scan it, poll it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SimulatedLine.h"
#include "bus/BusThreads.h"
#include "bus/NexCustomDevice.h"
#include "families/ascii/AsciiSimulation.h"

class AsciiLineTest : public ::testing::Test {
protected:
  // Frames of the line's wake-up sequence, before the first identification.
  static constexpr size_t WakeUpFrames = 40;

  void SetUp() override {
    setUiThread();
    TAsciiSimulation::SetDefaultSeed(7);
    if (!CommSimulationSelected()) SelectCommSimulation(true);
    line.SetComNumber(21);
    line.OnDeviceStatus = [this](TNexCustomDevice*, TDevStatusType, const std::string& msg) {
      statuses.push_back(msg);
    };
  }
  void TearDown() override {
    line.SetOpen(false);
    TDeviceDialogs::SetMessageBox(nullptr);
  }

  void Open() {
    wire.Attach(line);
    line.SetOpen(true);
  }
  void Scan() {
    line.SetScan(smScanConfig);
    ASSERT_TRUE(WaitUntil([&] { return line.ScanDone.IsSet(); }, 60000)) << "the scan did not end";
  }
  template <class D>
  D& Dev(int i = 0) {
    return *dynamic_cast<D*>(line.Devices(i));
  }
  void WaitForWriters(TNexCustomDevice& d) {
    ASSERT_TRUE(WaitUntil([&] { return d.ActiveSetupWriters == 0; })) << "the setup writer did not end";
  }
  // Polls until every device delivered `count` updates (counted in
  // `updates`, one slot per device).
  void PollUntil(int count) {
    const int n = line.DeviceCount();
    updates.assign(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i)
      line.Devices(i)->OnDynamicData = [this, i](TNexCustomDevice*) { ++updates[static_cast<size_t>(i)]; };
    line.SetPollDynamicData(true);
    EXPECT_TRUE(WaitUntil([&] {
      for (int u : updates)
        if (u < count) return false;
      return true;
    })) << "not every device was polled";
    line.SetPollDynamicData(false);
  }

  TNexComSocket line;
  TWireRecorder wire;
  std::vector<std::string> statuses;
  // Counted by callbacks that may still run during TearDown's close, so
  // kept as long as the line.
  std::vector<int> updates;
};
