// The rules behind the ZKV dialogs: the analog outputs' lists, the unit
// change of the dialog's copy, the certificate's texts, the order of the
// address writes that renumber the heads, and renumbering a simulated box.

#include <gtest/gtest.h>

#include <algorithm>

#include "../ascii/SimulatedLine.h"
#include "families/zkv/ZKVcertificate.h"
#include "families/zkv/ZKVdevice.h"
#include "families/zkv/ZKVsetupModel.h"
#include "families/zkv/ZKVsimulation.h"
#include "recording/FormatProfile.h"

namespace {

using R = TZKVRecord;
using Z = TZKVdevice;
using Steps = std::vector<TZKVRenumberStep>;

TEST(ZKVRenumberPlan, EachHeadGetsItsPlaceInTheListAsAddress) {
  struct Case {
    const char* name;
    std::vector<int> order;
    Steps steps;
  };
  const Case cases[] = {
      {"two heads swapped", {2, 1}, {{1, 9}, {2, 1}, {9, 2}}},
      {"three heads rotated", {3, 1, 2}, {{1, 9}, {3, 1}, {9, 3}, {2, 9}, {3, 2}, {9, 3}}},
      {"a free address", {5}, {{5, 1}}},
      {"in order already", {1, 2}, {}},
      {"a head at 9 leaves the spare to a free address", {9, 1}, {{1, 8}, {9, 1}, {8, 9}, {9, 2}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ZKVRenumberPlan(c.order), c.steps) << c.name;
}

TEST(ZKVOutputs, EveryItemComesBackFromWhatTheOutputStores) {
  for (int outputs : {2, 4}) {
    for (int o = 0; o < outputs; ++o) {
      const auto items = ZKVOutputItems(outputs, o);
      ASSERT_EQ(items.size(), outputs == 4 ? 9u : o == 0 ? 9u : 7u);
      for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        SCOPED_TRACE(std::to_string(outputs) + " outputs, output " + std::to_string(o) + ", item " + std::to_string(i));
        const TZKVOutputSetting s = ZKVOutputSettingOf(outputs, o, {i, 3}, Z::om_0to5, "1T");
        EXPECT_EQ(s.Mode, items[static_cast<size_t>(i)].Mode);
        const bool disabled = items[static_cast<size_t>(i)].Signal == 0;
        EXPECT_EQ(s.Text, disabled ? "1T" : "3" + std::string(1, items[static_cast<size_t>(i)].Signal))
            << "\"disabled\" keeps the text";
        const TZKVOutputChoice back = ZKVOutputChoiceOf(outputs, o, s.Mode, s.Text);
        EXPECT_EQ(back.Item, i);
        EXPECT_EQ(back.Head, disabled ? 1 : 3);
      }
    }
  }
  // A current forced by hand names no signal: the first item of the mode.
  const TZKVOutputChoice forced = ZKVOutputChoiceOf(4, 2, Z::om_4to20, "04.000");
  EXPECT_EQ(forced.Item, 3);
  EXPECT_EQ(forced.Head, 0);
  EXPECT_EQ(ZKVOutputChoiceOf(2, 1, Z::om_TCJ, "1T").Item, -1) << "output 2 of two has no thermocouple";
  EXPECT_EQ(ZKVOutputSettingOf(2, 1, {-1, 1}, Z::om_TCJ, "1T").Mode, Z::om_TCJ) << "no item: nothing changes";
}

TEST(ZKVUnits, TheDialogsCopyChangesItsUnitAndLeavesTheEmissivitiesAlone) {
  TAsciiRecord r(R::Sizes);
  r.SetNumber(R::TempUnit, UnitCelsius);
  r.SetNumber(R::LowerLimit, -40, 1);
  r.SetNumber(R::UpperLimit, 600, 1);
  r.SetNumber(R::HoldHysteresis, 2, 1);
  r.SetNumber(R::MinSpan, 20);
  r.SetNumber(R::UpperRange(3), 100);
  for (int h = 0; h < ZKVMaxHeads; ++h)
    for (int i = 0; i < ZKVTableEntries; ++i) {
      r.SetNumber(R::EmissivityTable, 0.9, R::TableElement(h, i));
      r.SetNumber(R::SetpointTable, 100, R::TableElement(h, i));
    }
  ZKVRecordInUnit(r, UnitCelsius, UnitFahrenheit);
  EXPECT_EQ(r.Number(R::TempUnit), UnitFahrenheit);
  EXPECT_NEAR(r.Number(R::LowerLimit, 1), -40, 1e-4);
  EXPECT_NEAR(r.Number(R::UpperLimit, 1), 1112, 1e-3);
  EXPECT_NEAR(r.Number(R::HoldHysteresis, 1), 3.6, 1e-5) << "a difference";
  EXPECT_NEAR(r.Number(R::MinSpan), 36, 1e-4);
  EXPECT_NEAR(r.Number(R::UpperRange(3)), 212, 1e-4);
  for (int h = 0; h < ZKVMaxHeads; ++h)
    for (int i = 0; i < ZKVTableEntries; ++i) {
      EXPECT_NEAR(r.Number(R::SetpointTable, R::TableElement(h, i)), 212, 1e-4);
      EXPECT_NEAR(r.Number(R::EmissivityTable, R::TableElement(h, i)), 0.9, 1e-6) << h << " " << i;
    }
}

TEST(ZKVCertificate, TheReportOfAHeadInBothUnits) {
  TAsciiRecord r(R::Sizes);
  r.SetNumber(R::TempUnit, UnitCelsius);
  r.SetText(R::HeadUnitID, "ZKVH7V", 1);
  r.SetText(R::HeadSerialNumber, "10040002A", 1);
  r.SetNumber(R::HeadFirmwareRev, 2.03, 1);
  r.SetNumber(R::LowerLimit, -40, 1);
  r.SetNumber(R::UpperLimit, 600, 1);
  TDateTimeParts when{2023, 4, 15, 9, 30, 12};
  r.SetNumber(R::CaliDateTime, EncodeDateTime(when), 1);
  const double low[] = {23, 100, 100.2, 300, 299.7, 500, 500.4};
  const double high[] = {80, 100, 100.3, 500, 499.5};
  for (int k = 0; k < ZKVCaliLowNumbers; ++k) r.SetNumber(R::CaliVerifyLow, low[k], ZKVCaliLowNumbers + k);
  for (int k = 0; k < ZKVCaliHighNumbers; ++k) r.SetNumber(R::CaliVerifyHigh, high[k], ZKVCaliHighNumbers + k);

  const TZKVCertificate c = ZKVCertificateOf(r, 1);
  EXPECT_EQ(c.Title, "ZKV Sensing Head: Final Test Report");
  auto field = [&](const std::string& label) {
    for (const auto& [l, v] : c.Fields)
      if (l == label) return v;
    return std::string("(missing)");
  };
  EXPECT_EQ(field("Model:"), "ZKVH7V");
  EXPECT_EQ(field("Serial Number:"), "10040002A");
  EXPECT_EQ(field("Firmware Revision:"), "2.03");
  EXPECT_EQ(field("Temperature Range:"),
            "  -40 \xC2\xB0" "C to   600 \xC2\xB0" "C  /    -40 \xC2\xB0" "F to  1112 \xC2\xB0" "F");
  EXPECT_EQ(field("Calibration Date:"), "2023-04-15");
  EXPECT_EQ(field("Calibration Time:"), "09:30:12");
  ASSERT_EQ(c.Checks.size(), 2u);
  EXPECT_EQ(c.Checks[0].Ambient, ZKVReportBothUnits(23, 1, 6));
  EXPECT_EQ(c.Checks[0].Rows.size(), 3u);
  EXPECT_EQ(c.Checks[1].Rows.size(), 2u);
  EXPECT_EQ(c.Checks[1].Rows[1].second, " 499.5 \xC2\xB0" "C  /   931.1 \xC2\xB0" "F");

  // Limits kept in °F read the same.
  ZKVRecordInUnit(r, UnitCelsius, UnitFahrenheit);
  EXPECT_EQ(ZKVCertificateOf(r, 1).Fields[3].second, field("Temperature Range:"));
}

// ---------------------------------------------------------------- on the line

class ZKVRenumberTest : public ::testing::Test {
protected:
  void SetUp() override {
    setUiThread();
    TZKVdevice::Register();
    TAsciiSimulation::SetDefaultSeed(7);
    if (!CommSimulationSelected()) SelectCommSimulation(true);
    line.SetComNumber(25);
    TZKVdevice::PutInstruments(line, 1);
    wire.Attach(line);
    line.SetOpen(true);
    Box().SetInitialized(true);
    ASSERT_TRUE(Box().Initialized());
  }
  void TearDown() override { line.SetOpen(false); }
  TZKVdevice& Box() { return *dynamic_cast<TZKVdevice*>(line.Devices(0)); }

  TNexComSocket line;
  TWireRecorder wire;
};

TEST_F(ZKVRenumberTest, EachAddressWriteIsFollowedByTheHeadListAndNoHeadIsGivenOneByItself) {
  TZKVdevice& d = Box();
  const std::string third = d.HeadText(R::HeadSerialNumber, 2);
  line.SetPollDynamicData(true);
  const size_t mark = wire.Count();
  ZKVRenumberHeads(d, {3, 1, 2});
  EXPECT_FALSE(line.PollDynamicData()) << "polling stopped first";
  std::vector<std::string> frames;
  for (const std::string& t : wire.Texts(mark))
    if (t != "?X$") frames.push_back(t);
  EXPECT_EQ(frames, (std::vector<std::string>{"1HA=9", "?HC", "3HA=1", "?HC", "9HA=3", "?HC", "2HA=9", "?HC",
                                              "3HA=2", "?HC", "9HA=3", "?HC"}));
  EXPECT_EQ(d.Heads(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(d.ZKVSimulation()->Record().Text(R::HeadSerialNumber, 0), third) << "the third head is head 1 now";
}

TEST_F(ZKVRenumberTest, ABoxThatKeepsItsAddressesStopsTheRenumbering) {
  Box().ZKVSimulation()->SetHeadAddressesFixed(true);
  const size_t mark = wire.Count();
  EXPECT_THROW(ZKVRenumberHeads(Box(), {2, 1}), std::runtime_error);
  EXPECT_EQ(wire.Texts(mark), (std::vector<std::string>{"1HA=9", "?HC"}));
}

TEST_F(ZKVRenumberTest, OneElementOfAHeadFieldReadsAndWritesThatHead) {
  TZKVdevice& d = Box();
  const TAsciiField second = AsciiElement(R::Emissivity, 1);
  d.ForgetRead(R::Emissivity);
  const size_t mark = wire.Count();
  EXPECT_FLOAT_EQ(static_cast<float>(d.GetNumber(second)), 0.95f);
  d.SetNumber(second, 0.9);
  EXPECT_EQ(wire.Texts(mark), (std::vector<std::string>{"?2E", "2E=0.900"}));
  EXPECT_FLOAT_EQ(static_cast<float>(d.Number(R::Emissivity, 1)), 0.9f);
  EXPECT_FLOAT_EQ(static_cast<float>(d.Number(R::Emissivity, 0)), 0.95f);
}

}  // namespace
