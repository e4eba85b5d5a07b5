#include "app/ProgressState.h"

#include <gtest/gtest.h>

namespace {

struct ProgressBox : ::testing::Test {
  int64_t now = 10000;
  TProgressState box{[this] { return now; }};

  void Pass(int64_t ms) {
    now += ms;
    box.Tick();
  }
};

}  // namespace

TEST_F(ProgressBox, EndHidesAfterTheDelay) {
  box.Start(5);
  box.End();
  EXPECT_EQ(box.NextDeadline(), now + 500);
  Pass(499);
  EXPECT_TRUE(box.Visible());
  Pass(1);
  EXPECT_FALSE(box.Visible());
  EXPECT_FALSE(box.NextDeadline());
}

TEST_F(ProgressBox, NewStartWithinTheDelayKeepsTheBoxOpen) {
  box.Start(3);
  box.Step(3);
  Pass(100);
  box.End();
  Pass(300);
  box.Start(7);
  Pass(10000);
  EXPECT_TRUE(box.Visible());
  EXPECT_EQ(box.Maximum(), 7);
  EXPECT_EQ(box.Position(), 0);
}

TEST_F(ProgressBox, BarFollowsTheSteps) {
  box.Start(0);
  EXPECT_FALSE(box.BarVisible());
  box.Step(4);
  EXPECT_EQ(box.Position(), 0);
  box.Start(10);
  EXPECT_TRUE(box.BarVisible());
  box.Step(4);
  EXPECT_EQ(box.Position(), 4);
  box.Step(12);
  EXPECT_EQ(box.Position(), 10);
  box.Step(-1);
  EXPECT_EQ(box.Position(), 0);
}

TEST_F(ProgressBox, AbortPanelAppearsOneSecondAfterTheHandler) {
  int aborted = 0;
  box.Start(4);
  Pass(200);
  box.SetAbortHandler([] {});
  EXPECT_EQ(box.NextDeadline(), now + 1000);
  Pass(600);
  box.SetAbortHandler([&] { ++aborted; });  // replaces the handler, keeps the time
  Pass(399);
  EXPECT_FALSE(box.AbortPanelVisible());
  Pass(1);
  EXPECT_TRUE(box.AbortPanelVisible());
  EXPECT_TRUE(box.AbortEnabled());

  box.Abort();
  EXPECT_EQ(aborted, 1);
  EXPECT_FALSE(box.AbortEnabled());
  box.Abort();  // the button is disabled; a second press changes nothing
  EXPECT_EQ(aborted, 1);
  Pass(500);
  EXPECT_FALSE(box.Visible());
  EXPECT_FALSE(box.AbortPanelVisible());
}

TEST_F(ProgressBox, ShowingTheBoxClearsTheAbortHandler) {
  int aborted = 0;
  box.SetAbortHandler([&] { ++aborted; });  // set while hidden
  box.Start(2);
  Pass(5000);
  EXPECT_FALSE(box.AbortPanelVisible());
  box.Abort();
  EXPECT_EQ(aborted, 0);
}

TEST_F(ProgressBox, ShowProgressAndProgressInit) {
  box.ShowProgress("Loop 1", "", 15, 3, "Scanning Polling-Addr: 3");
  EXPECT_TRUE(box.Visible());
  EXPECT_EQ(box.Maximum(), 15);
  EXPECT_EQ(box.Position(), 3);
  EXPECT_EQ(box.ActionText(), "Scanning Polling-Addr: 3");
  box.SetAbortHandler([] {});

  box.ProgressInit("Loop 1", "Device 1: Kiln", "Write Setup", 12);  // removes the handler
  Pass(2000);
  EXPECT_FALSE(box.AbortPanelVisible());
  EXPECT_EQ(box.DeviceText(), "Device 1: Kiln");
  EXPECT_EQ(box.Maximum(), 12);

  for (int steps : {0, 1}) {
    box.Start(1);
    if (steps == 0)
      box.ProgressInit("Loop 1", "", "Write Setup", 0);
    else
      box.ProgressInit("Loop 1", "", "", 1);
    Pass(500);
    EXPECT_FALSE(box.Visible());
  }
  box.Start(1);
  box.ShowProgress("", "", 5, 1, "");
  Pass(500);
  EXPECT_FALSE(box.Visible());
}

TEST(ProgressDeviceText, CaptionOnlyWhenItIsNotTheComponentName) {
  EXPECT_EQ(ProgressDeviceText("Device 2", "Device2", "Furnace"), "Device 2: Furnace");
  EXPECT_EQ(ProgressDeviceText("Device 2", "Device2", "Device2"), "Device2");
}
