#include "app/WizardPlan.h"

#include <gtest/gtest.h>

#include "ConfigTestSupport.h"
#include "recording/IniFile.h"

using namespace cfgtest;
using C = TWizardChoice;
using A = TWizardAction;

TEST(WizardPlan, ContinueAndBackForEveryChoice) {
  struct Case {
    int page;
    C choice;
    A action;
    int next;  // for ShowPage
    bool simulated;
    int back;
  };
  const Case cases[] = {
      {wpStart, C::ScanAll, A::ShowPage, wpChoice, false, wpStart},
      {wpChoice, C::ScanFirst, A::FindFirst, 0, false, wpStart},
      {wpChoice, C::SingleSim, A::DefinedScan, 0, true, wpStart},
      {wpChoice, C::ScanAll, A::FindAll, 0, false, wpStart},
      {wpChoice, C::ScanList, A::ShowPage, wpScanList, false, wpStart},
      {wpChoice, C::SimLoop, A::DefinedScan, 0, true, wpStart},
      {wpScanList, C::ScanList, A::DefinedScan, 0, false, wpChoice},
      {wpFound, C::ScanList, A::ShowPage, wpFinish, false, wpScanList},
      {wpFound, C::SimLoop, A::ShowPage, wpFinish, false, wpChoice},
      {wpFound, C::ScanFirst, A::ShowPage, wpFinish, false, wpChoice},
      {wpNotFound, C::ScanList, A::ShowPage, wpNotFound, false, wpScanList},
      {wpNotFound, C::ScanAll, A::ShowPage, wpNotFound, false, wpChoice},
      {wpFinish, C::SimLoop, A::Finish, 0, false, wpFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.page << " choice " << int(c.choice));
    const TWizardStep step = WizardContinue(c.page, c.choice);
    EXPECT_EQ(step.Action, c.action);
    if (c.action == A::ShowPage) {
      EXPECT_EQ(step.Page, c.next);
    }
    EXPECT_EQ(step.Simulated, c.simulated);
    EXPECT_EQ(WizardBack(c.page, c.choice), c.back);
    EXPECT_EQ(WizardBackEnabled(c.page), c.page != wpStart);
  }
  // Back from the last page and forward again reads "Finish" again.
  const int back = WizardBack(wpFinish, C::SimLoop);
  EXPECT_FALSE(WizardShowsFinish(back));
  EXPECT_TRUE(WizardShowsFinish(WizardContinue(back, C::SimLoop).Page));
}

TEST(WizardPlan, SimulatedLoopAddressesAndLimits) {
  EXPECT_EQ(SimulatedLoopAddresses(1), std::vector<int>{0});
  EXPECT_EQ(SimulatedLoopAddresses(4), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(MaxSimulatedDevices(true), 15);
  EXPECT_EQ(MaxSimulatedDevices(false), 31);
  ASSERT_EQ(WizardBaudCount, 6);
  EXPECT_EQ(WizardBauds[3].Rate, 38400);
  EXPECT_TRUE(WizardBauds[3].Fixed);
  EXPECT_FALSE(WizardBauds[0].Fixed);
}

TEST(WizardPlan, ScanListCellsAndAddressRange) {
  struct Case {
    const char* typed;
    bool tag;
    const char* kept;
  };
  const Case cells[] = {
      {"tt-101abcd", true, "TT-101AB"}, {"a b", true, "A B"}, {" 7x3 9", false, " 73 "}, {"abc", false, ""},
  };
  for (const Case& c : cells) EXPECT_EQ(ScanListCellText(c.typed, c.tag), c.kept) << c.typed;

  EXPECT_EQ(ScanListMaxAddress(false, 15), 99);
  EXPECT_EQ(ScanListMaxAddress(true, 15), 15);
  const std::pair<const char*, bool> entries[] = {{"0", true}, {" 99 ", true}, {"", true}, {"   ", true},
                                                   {"100", false}, {"-1", false}, {"4a", false}};
  for (const auto& [entry, ok] : entries) EXPECT_EQ(!ScanAddressError(entry, 99), ok) << entry;
  EXPECT_EQ(ScanAddressError("100", 99).value_or(""), "Address must be in the range from 0 to 99 !");
  EXPECT_EQ(ScanAddressError("16", 15).value_or(""), "Address must be in the range from 0 to 15 !");
}

TEST(WizardPlan, ScanListClosesUpEmptyRows) {
  std::vector<std::string> rows(ScanListRows);
  rows[0] = " 5";
  rows[2] = "7 ";
  rows[3] = "12";
  rows[5] = "  ";
  const std::vector<std::string> compact = CompactScanList(rows, false);
  ASSERT_EQ(compact.size(), rows.size());
  EXPECT_EQ(compact[0], "5");
  EXPECT_EQ(compact[1], "7");
  EXPECT_EQ(compact[2], "12");
  EXPECT_EQ(compact[3], "");
  EXPECT_EQ(ScanListEntryCount(compact), 3);
  EXPECT_EQ(ScanListEntryCount(rows), 3);

  rows.assign(ScanListRows, "");
  rows[1] = "TAG A";
  EXPECT_EQ(CompactScanList(rows, true)[0], "TAG A");  // tags keep their blanks
}

TEST(WizardPlan, FoundDeviceLines) {
  EXPECT_EQ(FoundDeviceLine(1, "1234", "QJ 40"), " 1      1234  QJ 40");
  EXPECT_EQ(FoundDeviceLine(12, "", "QJ 40"), "12            QJ 40");
  EXPECT_EQ(FoundDeviceLine(3, "123456789", "X"), " 3  123456789  X");
  EXPECT_EQ(FoundHeadLine(2, false), "Head 2");
  EXPECT_EQ(FoundHeadLine(3, true), "Head 3 - lost");
}

TEST(WizardPlan, SettingsRoundTripAndOneRadioButtonPerGroup) {
  TTempDir temp;
  const std::string file = (temp.path / "w.ini").string();
  TWizardSettings s;
  s.SetChoice(C::SingleSim);
  s.SetChoice(C::ScanList);
  s.TagAddrMode = true;
  s.DeviceCount = 7;
  s.ScanListTag[2] = "TT101";
  s.ScanListAddr[31] = "42";
  {
    TIniFile ini(file);
    s.Save(ini);
    ini.UpdateFile();
  }
  TIniFile ini(file);
  for (const char* key : {"Scan", "ScanFirst", "Simulation"}) EXPECT_FALSE(ini.ReadBool("Wizard", key, true)) << key;
  for (const char* key : {"SingleSim", "ScanList"}) EXPECT_TRUE(ini.ReadBool("Wizard", key)) << key;
  EXPECT_EQ(ini.ReadString("Wizard", "ScanListTag3"), "TT101");
  EXPECT_EQ(ini.ReadString("Wizard", "ScanListAddr32"), "42");

  TWizardSettings read;
  read.Load(ini);
  EXPECT_EQ(read.Choice(false), C::SingleSim);
  EXPECT_EQ(read.Choice(true), C::ScanList);
  EXPECT_TRUE(read.TagAddrMode);
  EXPECT_EQ(read.DeviceCount, 7);
  EXPECT_EQ(read.ScanListTag, s.ScanListTag);
  EXPECT_EQ(read.ScanListAddr, s.ScanListAddr);

  // Hand-edited values are brought back into what the pages offer.
  ini.WriteInteger("Wizard", "DeviceCount", 99);
  ini.WriteString("Wizard", "ScanListTag1", "abcdefghijk");
  read.Load(ini);
  EXPECT_EQ(read.DeviceCount, 31);
  EXPECT_EQ(read.ScanListTag[0], "ABCDEFGH");
}

TEST(WizardPlan, ShippedTemplateProposesASimulatedLoopOfThreeAt9600) {
  const fs::path shipped = fs::path(__FILE__).parent_path() / "../../resources/zentavovindrel.ini";
  TTempDir temp;
  fs::copy_file(shipped, temp.path / "t.ini");  // never written back to the source tree
  TIniFile ini((temp.path / "t.ini").string());
  TWizardSettings s;
  s.Load(ini);
  EXPECT_EQ(s.Choice(ini.ReadBool("Main", "Vindrel")), C::SimLoop);
  EXPECT_EQ(s.DeviceCount, 3);
  EXPECT_EQ(ini.ReadString("Main", "ProtocolName"), "ASCII");
  EXPECT_EQ(WizardBauds[ini.ReadInteger("Main", "BaudRateIdx")].Rate, 9600);
}
