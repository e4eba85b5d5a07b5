#include "app/AccessLock.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace {

// Few iterations keep the many checks below fast; the hash format is the same.
constexpr int TestIterations = 1000;

struct TLockFixture {
  int64_t now = 1000;
  std::deque<std::optional<std::string>> answers;  // scripted prompt answers
  int prompts = 0;
  TAccessLock lock{[this] { return now; }, TestIterations};

  TLockFixture() {
    lock.SetPrompt([this]() -> std::optional<std::string> {
      ++prompts;
      if (answers.empty()) return std::nullopt;
      auto a = answers.front();
      answers.pop_front();
      return a;
    });
  }
};

const std::optional<std::string> Cancel = std::nullopt;

struct TStep {
  int64_t advance;                        // ms before the check
  uint8_t right;
  std::optional<std::optional<std::string>> answer;  // unset: no prompt expected
  bool allowed;
};

struct TScenario {
  const char* name;
  std::vector<std::string> passwords;  // levels 0..3
  int64_t holdTime;
  std::vector<TStep> steps;
};

const std::vector<TScenario> Scenarios = {
    {"no administrator password: nothing is asked",
     {"", "op1", "op2", "op3"}, 20000,
     {{0, arViews, {}, true}, {0, arSystemSetup, {}, true}, {0, arAdministrator, {}, true}}},
    {"operator password opens its rights and holds them",
     {"Admin", "op1", "", ""}, 20000,
     {{0, arConfigFiles, std::optional<std::string>("op1"), true},
      {19999, arViews, {}, true},            // the hold restarts here
      {19999, arConfigFiles, {}, true},
      {0, arSensorSetup, std::optional<std::string>("op1"), false}}},
    {"the hold lapses after its time",
     {"Admin", "op1", "", ""}, 20000,
     {{0, arViews, std::optional<std::string>("op1"), true},
      {20000, arViews, std::optional<std::string>("wrong"), false}}},
    {"hold time 0 asks every time",
     {"Admin", "op1", "", ""}, 0,
     {{0, arViews, std::optional<std::string>("op1"), true},
      {0, arViews, std::optional<std::string>("op1"), true},
      {1, arViews, Cancel, false}}},
    {"passwords are case-sensitive",
     {"Admin", "op1", "", ""}, 20000,
     {{0, arAdministrator, std::optional<std::string>("ADMIN"), false},
      {0, arAdministrator, std::optional<std::string>("admin"), false},
      {0, arAdministrator, std::optional<std::string>("Admin"), true}}},
    {"a right no operator holds is the administrator's",
     {"Admin", "op1", "op2", "op3"}, 20000,
     {{0, arSystemSetup, std::optional<std::string>("op3"), false},
      {0, arSystemSetup, std::optional<std::string>("Admin"), true},
      {0, arAdministrator, {}, true}}},  // the administrator holds every right
    {"right 128 always asks",
     {"Admin", "", "", ""}, 20000,
     {{0, arAdministrator, std::optional<std::string>("op1"), false},
      {0, arAdministrator, Cancel, false}}},
    {"cancel and empty entries deny and end the hold",
     {"Admin", "op1", "", ""}, 20000,
     {{0, arViews, std::optional<std::string>("op1"), true},
      {0, arSensorSetup, Cancel, false},
      {0, arViews, std::optional<std::string>(""), false}}},  // granted rights are gone
    {"an operator without a password cannot be entered with an empty text",
     {"Admin", "", "", ""}, 20000,
     {{0, arViews, std::optional<std::string>(""), false}}},
    {"the first level whose mask holds the right wins",
     {"Admin", "same", "same", ""}, 20000,
     {{0, arSensorSetup, std::optional<std::string>("same"), true},  // level 2 (15)
      {0, arUserButtons, {}, true},
      {0, arCloseProgram, std::optional<std::string>("same"), false}}},
};

}  // namespace

TEST(AccessLock, CheckAccessScenarios) {
  for (const TScenario& sc : Scenarios) {
    SCOPED_TRACE(sc.name);
    TLockFixture f;
    for (int i = 0; i < TAccessLock::LevelCount; ++i) f.lock.SetPassword(i, sc.passwords[i]);
    f.lock.Hold().SetHoldTime(sc.holdTime);
    for (size_t s = 0; s < sc.steps.size(); ++s) {
      SCOPED_TRACE("step " + std::to_string(s));
      const TStep& st = sc.steps[s];
      f.now += st.advance;
      int before = f.prompts;
      if (st.answer) f.answers.push_back(*st.answer);
      EXPECT_EQ(f.lock.CheckAccess(st.right), st.allowed);
      EXPECT_EQ(f.prompts - before, st.answer ? 1 : 0);
      EXPECT_TRUE(f.answers.empty());
      f.answers.clear();
    }
  }
}

TEST(AccessLock, GrantedRightsAreTheMaskOfTheMatchingLevel) {
  TLockFixture f;
  f.lock.SetPassword(0, "Admin");
  f.lock.SetPassword(3, "op3");
  f.lock.SetRights(3, 0x1FF);  // bits above the low 8 are no rights
  f.answers.push_back("op3");
  ASSERT_TRUE(f.lock.CheckAccess(arPollData));
  EXPECT_EQ(f.lock.GrantedRights(), 0xFF);
  EXPECT_TRUE(f.lock.Hold().HoldRunning());
  f.now += 20000;
  EXPECT_EQ(f.lock.GrantedRights(), 0);
}

TEST(AccessLock, LevelZeroKeepsEveryRight) {
  TAccessLock lock;
  lock.SetRights(0, 0);
  EXPECT_EQ(lock.Rights(0), 0xFF);
  EXPECT_EQ(lock.Rights(1), 3);
  EXPECT_EQ(lock.Rights(2), 15);
  EXPECT_EQ(lock.Rights(3), 63);
  EXPECT_THROW(lock.SetPassword(4, "x"), std::out_of_range);
}

// A grant lasts until it is revoked, with or without a hold time: the
// wizard's Finish builds its views without asking.
TEST(AccessLock, GrantHoldsRightsUntilRevokedWhateverTheHold) {
  for (const int64_t hold : {int64_t(20000), int64_t(0)}) {
    SCOPED_TRACE(hold);
    TLockFixture f;
    f.lock.SetPassword(0, "Admin");
    f.lock.Hold().SetHoldTime(hold);
    f.lock.Grant(arViews);
    EXPECT_TRUE(f.lock.CheckAccess(arViews));
    EXPECT_TRUE(f.lock.CheckAccess(arViews));
    EXPECT_EQ(f.lock.GrantedRights(), arViews);
    EXPECT_FALSE(f.lock.CheckAccess(arPollData));  // only what was granted
    EXPECT_EQ(f.prompts, 1);
    f.lock.Revoke();
    EXPECT_FALSE(f.lock.CheckAccess(arViews));  // scripted prompt cancels
    EXPECT_EQ(f.prompts, 2);
  }
}

TEST(AccessLock, WithoutPromptPasswordedRightsAreDenied) {
  TAccessLock lock([] { return int64_t(0); }, TestIterations);
  lock.SetPassword(0, "Admin");
  EXPECT_FALSE(lock.CheckAccess(arViews));
}

TEST(HoldTimer, Operations) {
  int64_t now = 0;
  THoldTimer t([&] { return now; });
  EXPECT_EQ(t.HoldTime(), 20000);
  EXPECT_FALSE(t.HoldRunning());
  t.RestartHold();
  now = 5000;
  t.SetHoldTime(10000);  // running: restarts with the new interval
  now = 14999;
  EXPECT_TRUE(t.HoldRunning());
  now = 15000;
  EXPECT_FALSE(t.HoldRunning());
  t.SetHoldTime(3000);  // stopped: stays stopped
  EXPECT_FALSE(t.HoldRunning());
  t.RestartHold();
  t.SetHoldTime(0);
  EXPECT_FALSE(t.HoldRunning());
  t.RestartHold();
  EXPECT_FALSE(t.HoldRunning());
  t.SetHoldTime(-5);
  EXPECT_EQ(t.HoldTime(), 0);
}
