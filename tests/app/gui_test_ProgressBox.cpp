#include "GuiTestSupport.h"

#include "app/gui/ProgressBox.h"

#include <QFrame>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

struct ProgressBoxGui : ::testing::Test {
  int64_t now = 50000;
  TProgressBox box{nullptr, [this] { return now; }};

  void Pass(int64_t ms) {
    now += ms;
    box.CheckTimers();
  }
  static void Deliver() { QApplication::processEvents(); }
};

}  // namespace

TEST_F(ProgressBoxGui, PostedStartShowsTheBoxAndANewStartKeepsItOpen) {
  box.ShowProgress("Loop 1", "Device 1: Kiln", 10, 4, "Read Setup");
  EXPECT_FALSE(box.isVisible());  // posted, not yet delivered
  Deliver();
  ASSERT_TRUE(box.isVisible());
  EXPECT_TRUE(box.isModal());
  EXPECT_EQ(box.Bar()->maximum(), 10);
  EXPECT_EQ(box.Bar()->value(), 4);
  SaveArtefact(&box, "ProgressBox");

  box.End();
  Deliver();
  Pass(300);
  box.Start(5);
  Deliver();
  Pass(1000);
  EXPECT_TRUE(box.isVisible());

  box.End();
  Deliver();
  Pass(499);
  EXPECT_TRUE(box.isVisible());
  Pass(1);
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(box.result(), QDialog::Rejected);
}

TEST_F(ProgressBoxGui, BarOnlyWithSteps) {
  box.Start(0);
  Deliver();
  EXPECT_TRUE(box.isVisible());
  EXPECT_FALSE(box.Bar()->isVisible());
  box.OnProgressInit("Loop 1", "Device1", "Write Setup", 8);
  box.OnProgress(3);
  Deliver();
  EXPECT_TRUE(box.Bar()->isVisible());
  EXPECT_EQ(box.Bar()->value(), 3);
}

TEST_F(ProgressBoxGui, AbortPanelOneSecondAfterTheHandler) {
  int aborted = 0;
  box.ShowProgress("Loop 1", "Scanning Polling-Addr: 0", 15, 0, "Device 1:    Not found");
  box.SetAbortHandler([&] { ++aborted; });  // right after the start, as a scan does
  Deliver();
  Pass(999);
  EXPECT_FALSE(box.AbortPanel()->isVisible());
  Pass(1);
  ASSERT_TRUE(box.AbortPanel()->isVisible());
  SaveArtefact(&box, "ProgressBox-abort");

  box.AbortButton()->click();
  EXPECT_EQ(aborted, 1);
  EXPECT_FALSE(box.AbortButton()->isEnabled());
  Pass(500);
  EXPECT_FALSE(box.isVisible());
}

// The start-up scan: its devices report their own progress more often than
// the panel's delay; inside the scan that keeps the scan's handler, and the
// box leaves the window usable.
TEST_F(ProgressBoxGui, ADeviceProgressInsideAScanKeepsTheAbort) {
  int aborted = 0;
  box.SetScanRunning(true);
  box.ShowProgress("Loop 1", "Scanning Polling-Addr: 1", 15, 1, "Device 1:    Identify");
  box.SetAbortHandler([&] { ++aborted; });
  Deliver();
  EXPECT_FALSE(box.isModal());
  int waited = 0;
  while (!box.AbortPanel()->isVisible() && waited < 1200) {
    box.OnProgressInit("Loop 1", "Device 1", "Read Setup", 58);
    box.OnProgress(waited / 10);
    Deliver();
    Pass(100);
    waited += 100;
  }
  ASSERT_TRUE(box.AbortPanel()->isVisible());
  EXPECT_LE(waited, 1200);
  box.AbortButton()->click();
  EXPECT_EQ(aborted, 1);
  Pass(500);
  EXPECT_FALSE(box.isVisible());

  // Outside a scan a device's progress has no abort, and the box is modal.
  box.SetScanRunning(false);
  box.ShowProgress("Loop 1", "", 15, 1, "x");
  box.SetAbortHandler([&] { ++aborted; });
  box.OnProgressInit("Loop 1", "Device 1", "Write Setup", 8);
  Deliver();
  EXPECT_TRUE(box.isModal());
  Pass(2000);
  EXPECT_FALSE(box.AbortPanel()->isVisible());
}

TEST(ProgressBoxTimer, HidesOnItsOwnTimer) {
  TProgressBox box;  // the real clock and the box's own timer
  box.Start(2);
  box.End();
  QApplication::processEvents();
  EXPECT_TRUE(box.isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !box.isVisible(); }, 10000));
}
