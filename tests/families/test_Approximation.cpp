// The emissivity approximation against a synthetic plant: the instrument
// reads T = T_h + (T_true - T_h) * e_true / e.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>

#include "FamilyTestSupport.h"
#include "bus/NexComSocket.h"
#include "families/Approximation.h"
#include "families/qj/QJdialogTexts.h"

namespace {

struct TPlant {
  double True, Head, TrueEmissivity;
  double Reading(double emissivity) const { return Head + (True - Head) * TrueEmissivity / emissivity; }
};

struct TRun {
  TApproximationEnd End;
  int Writes;
  double Value;
  std::string Status;
};

// Steps until the approximation ends; reading() gives each reading from the
// value last written.
TRun RunAgainst(TApproximation a, const std::function<double(double)>& reading) {
  double written = a.Value();
  for (int guard = 0; guard < 100 && !a.Done(); ++guard)
    if (a.Step(reading(written))) written = a.Value();
  return {a.End(), a.Writes(), written, a.StatusText(QJApproximationTexts(nullptr))};
}

TEST(Approximation, TheFirstStepScalesByTheRatioOfBothDistancesFromTheHead) {
  TApproximation a(500, 30, false, 0.9, EmissivityLimits);
  ASSERT_TRUE(a.Step(480));
  EXPECT_NEAR(a.Value(), 0.9 * 450.0 / 470.0, 1e-12);
  EXPECT_FALSE(a.Done());
  EXPECT_EQ(a.Writes(), 1);
}

struct TEndCase {
  const char* Name;
  TPlant Plant;
  double Start;
  TApproximationLimits Limits;
  TApproximationEnd End;
  const char* Status;
};

TEST(Approximation, EndsOnceWithEachOutcome) {
  const TEndCase cases[] = {
      {"converges", {500, 30, 0.8}, 0.95, EmissivityLimits, TApproximationEnd::InTolerance,
       "Temperature in Tolerance!"},
      {"the value falls below the limit", {500, 30, 0.05}, 0.95, EmissivityLimits, TApproximationEnd::Aborted,
       "Aborted ! (Limits: 0.10 ... 1.10)"},
      {"the value climbs above the limit", {500, 30, 1.05}, 0.5, TransmissivityLimits, TApproximationEnd::Aborted,
       "Aborted ! (Limits: 0.10 ... 1.00)"},
  };
  for (const TEndCase& c : cases) {
    const TRun r = RunAgainst(TApproximation(c.Plant.True, c.Plant.Head, false, c.Start, c.Limits),
                              [&](double e) { return c.Plant.Reading(e); });
    EXPECT_EQ(r.End, c.End) << c.Name;
    EXPECT_EQ(r.Status, c.Status) << c.Name;
    EXPECT_LE(r.Writes, TApproximation::MaxWrites) << c.Name;
    EXPECT_GE(r.Value, c.Limits.Min) << c.Name;
    EXPECT_LE(r.Value, c.Limits.Max) << c.Name;
  }
  const TRun converged = RunAgainst(TApproximation(500, 30, false, 0.95, EmissivityLimits),
                                    [](double e) { return TPlant{500, 30, 0.8}.Reading(e); });
  EXPECT_NEAR(converged.Value, 0.8, 1e-3);
  const TRun limited = RunAgainst(TApproximation(500, 30, false, 0.95, EmissivityLimits),
                                  [](double e) { return TPlant{500, 30, 0.05}.Reading(e); });
  EXPECT_EQ(limited.Value, 0.1) << "the limit itself is written";
}

TEST(Approximation, AnInstrumentThatDoesNotFollowEndsAfterTwentyFourWrites) {
  const TRun r = RunAgainst(TApproximation(500, 30, false, 0.95, EmissivityLimits), [](double) { return 480.0; });
  EXPECT_EQ(r.End, TApproximationEnd::MaxTries);
  EXPECT_EQ(r.Status, "Maximum Tries are passed!");
  EXPECT_EQ(r.Writes, 24);
}

TEST(Approximation, RefusesWhatGivesNoRatioAndWritesNoErrorCode) {
  EXPECT_FALSE(TApproximation::CanStart(30, 30, false)) << "the reference is the head temperature";
  EXPECT_FALSE(TApproximation::CanStart(30.1, 30.05, false)) << "as far as the readings tell";
  EXPECT_FALSE(TApproximation::CanStart(30.1, 30, true)) << "the tolerance in °F";
  EXPECT_TRUE(TApproximation::CanStart(30.1, 30, false));
  EXPECT_FALSE(TApproximation::CanStart(500, -999.9, false)) << "the head reads an error code";
  EXPECT_TRUE(TApproximation::CanStart(500, 30, false));
  EXPECT_TRUE(TApproximation(30, 30, false, 0.9, EmissivityLimits).Done());

  TApproximation a(500, 30, false, 0.9, EmissivityLimits);
  EXPECT_FALSE(a.Step(-999.9));
  EXPECT_TRUE(a.Done());
  EXPECT_EQ(a.End(), TApproximationEnd::InstrumentError);
  EXPECT_EQ(a.Writes(), 0);
  EXPECT_EQ(a.Value(), 0.9);
  EXPECT_FALSE(a.Step(480)) << "an ended approximation writes nothing more";
  TApproximation b(500, 30, false, 0.9, EmissivityLimits);
  EXPECT_FALSE(b.Step(NAN));
  EXPECT_EQ(b.Writes(), 0);
}

TEST(Approximation, ToleranceHasAFloorByUnit) {
  EXPECT_DOUBLE_EQ(TApproximation::Tolerance(500, false), 0.5);
  EXPECT_DOUBLE_EQ(TApproximation::Tolerance(50, false), 0.1);
  EXPECT_DOUBLE_EQ(TApproximation::Tolerance(50, true), 0.2);
  EXPECT_DOUBLE_EQ(TApproximation::Tolerance(-400, true), 0.4);
  // Readings count to one decimal: 499.56 is 499.6, 0.4 away; 499.46 is
  // 499.5, not less than 0.5 away.
  TApproximation a(500, 30, false, 0.9, EmissivityLimits);
  a.Step(499.56);  // 499.6: in tolerance
  a.Step(499.56);
  EXPECT_EQ(a.End(), TApproximationEnd::InTolerance);
  TApproximation b(500, 30, false, 0.9, EmissivityLimits);
  b.Step(499.46);  // 499.5: not below 0.5 away
  b.Step(499.46);
  EXPECT_FALSE(b.Done());
}

// Instruments that read in whole degrees: at least one degree of
// tolerance, readings rounded to whole degrees, the same number of steps.
TEST(Approximation, RulesOfWholeDegreeInstruments) {
  const TApproximationRules whole{1.0, 1.0, 1, TApproximation::MaxWrites, 0};
  EXPECT_DOUBLE_EQ(TApproximation::Tolerance(50, false, whole), 1.0);
  EXPECT_DOUBLE_EQ(TApproximation::Tolerance(50, true, whole), 1.0);
  EXPECT_DOUBLE_EQ(TApproximation::Tolerance(1500, false, whole), 1.5);
  EXPECT_FALSE(TApproximation::CanStart(30.5, 30, false, whole)) << "closer than a degree to the internal one";
  EXPECT_TRUE(TApproximation::CanStart(30.5, 30, false));

  struct Case {
    const char* Name;
    TApproximationRules Rules;
    double Reading;
    bool InTolerance;
  };
  const Case cases[] = {
      {"50.4 reads as 50", whole, 50.4, true},
      {"50.6 reads as 51, a whole degree off", whole, 50.6, false},
      {"tenths: 50.4 is 0.4 off", {}, 50.4, false},
  };
  for (const Case& c : cases) {
    TApproximation a(50, 20, false, 0.9, EmissivityLimits, c.Rules);
    a.Step(c.Reading);
    a.Step(c.Reading);
    EXPECT_EQ(a.End() == TApproximationEnd::InTolerance, c.InTolerance) << c.Name;
  }
  const TRun r = RunAgainst(TApproximation(500, 30, false, 0.95, EmissivityLimits, whole), [](double) { return 480.0; });
  EXPECT_EQ(r.End, TApproximationEnd::MaxTries);
  EXPECT_EQ(r.Writes, 24) << "25 steps";

  // A ratio that is no number ends the run without a write.
  TApproximation huge(500, -1.7e308, false, 0.9, EmissivityLimits, whole);
  EXPECT_FALSE(huge.Step(1.7e308));
  EXPECT_EQ(huge.End(), TApproximationEnd::Aborted);
  EXPECT_EQ(huge.Writes(), 0);
  EXPECT_EQ(huge.Value(), 0.9);
}

// The worker on a line: a failing transfer ends the run once, with its
// error, instead of repeating the step.
class ApproximationThreadTest : public ::testing::Test {
protected:
  void SetUp() override { setUiThread(); }
  void TearDown() override {
    if (thread) thread->Kill();
  }

  TNexComSocket line;
  std::shared_ptr<TApproximationThread> thread;
  // Fixture members: the step notice may come during TearDown's Kill.
  int steps = 0, doneNotices = 0, reads = 0;
  std::vector<double> written;   // read once the worker has finished
  std::atomic<int> writes{0};
};

TEST_F(ApproximationThreadTest, ATransferErrorEndsTheRunOnceWithItsText) {
  TApproximationIo io{[this]() -> double {
                        if (++reads > 1) throw ETransferError("Command transfer failed.");
                        return 480.0;
                      },
                      [this](double v) { written.push_back(v); }};
  thread = TApproximationThread::Launch(&line, TApproximation(500, 30, false, 0.9, EmissivityLimits), io,
                                        [this](TApproximationThread& t) {
                                          ++steps;
                                          if (t.State().Done()) ++doneNotices;
                                        });
  ASSERT_TRUE(WaitUntil([&] { return thread->Finished(); }));
  Serve(50);
  EXPECT_EQ(thread->Name, "Approxim.");
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(doneNotices, 1);
  EXPECT_EQ(reads, 2) << "the failed step is not repeated";
  ASSERT_EQ(written.size(), 1u);
  EXPECT_NEAR(written[0], 0.9 * 450.0 / 470.0, 1e-12);
  EXPECT_EQ(thread->State().End(), TApproximationEnd::Failed);
  EXPECT_EQ(thread->Error(), "Command transfer failed.");
}

TEST_F(ApproximationThreadTest, AKillEndsTheSettlingWait) {
  TApproximationIo io{[]() { return 480.0; }, [this](double) { ++writes; }};
  thread = TApproximationThread::Launch(&line, TApproximation(500, 30, false, 0.9, EmissivityLimits), io,
                                        [this](TApproximationThread&) { ++steps; });
  ASSERT_TRUE(WaitUntil([&] { return writes > 0; }));
  thread->Kill();
  EXPECT_TRUE(thread->Finished());
  EXPECT_LE(writes, 2);
}

}  // namespace
