#include "app/DefaultConfig.h"

#include <gtest/gtest.h>

#include "recording/FormatProfile.h"
#include "recording/TrackList.h"

TEST(DefaultViews, OneDeviceSideBySideOverTheGraph) {
  // W = 1000 - 2*2 - 1 = 995, H = 700 - 20 - 4 - 1 - 30 = 645
  const TDefaultViewLayout l = DefaultViewLayout({1000, 700, 20, 2, 30}, 1);
  EXPECT_EQ(l.Digital, (TViewPlace{0, 0, 496, 214}));
  EXPECT_EQ(l.RecordList, (TViewPlace{497, 0, 497, 214}));
  EXPECT_EQ(l.Graph, (TViewPlace{0, 215, 994, 429}));
  EXPECT_FALSE(l.BarGraph);
  EXPECT_FALSE(l.BusList);
}

TEST(DefaultViews, SeveralDevicesInThreeColumnsOverTheGraph) {
  for (int devices : {0, 3}) {
    SCOPED_TRACE(devices);
    // W = 995, H = 645: tw = 331, hh = 322, q = 161
    const TDefaultViewLayout l = DefaultViewLayout({1000, 700, 20, 2, 30}, devices);
    ASSERT_TRUE(l.BarGraph && l.BusList);
    EXPECT_EQ(*l.BarGraph, (TViewPlace{0, 0, 330, 321}));
    EXPECT_EQ(l.Digital, (TViewPlace{331, 0, 330, 160}));
    EXPECT_EQ(*l.BusList, (TViewPlace{331, 161, 330, 160}));
    EXPECT_EQ(l.RecordList, (TViewPlace{662, 0, 332, 321}));
    EXPECT_EQ(l.Graph, (TViewPlace{0, 322, 994, 322}));
  }
}

TEST(DefaultAlarmLimits, SecondTrackIsTheInternalTemperature) {
  EXPECT_EQ(DefaultAlarmLimits(1, true), (TTrackAlarms{35, 40, 120, 140}));
  EXPECT_EQ(DefaultAlarmLimits(0, true), (TTrackAlarms{30, 40, 850, 900}));
  EXPECT_EQ(DefaultAlarmLimits(2, true), (TTrackAlarms{30, 40, 850, 900}));
  EXPECT_EQ(DefaultAlarmLimits(1, false), (TTrackAlarms{0, 10, 50, 60}));
  EXPECT_EQ(DefaultAlarmLimits(0, false), (TTrackAlarms{0, 10, 40, 450}));

  TFormatProfile slash = TFormatProfile::Pinned();
  slash.DateSeparator = "/";
  slash.ShortDateFormat = "mm/dd/yy";
  TFormatProfile::SetCurrent(slash);
  EXPECT_TRUE(ShortDateHasSlash());
  TFormatProfile::SetCurrent(TFormatProfile::Pinned());
  EXPECT_FALSE(ShortDateHasSlash());

  TTrackList list;
  list.SetListCount(2);
  for (int i = 0; i < 2; ++i) list.Sets(i)->SetTrackCount(3);
  SetDefaultAlarmLimits(list, true);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(list.Sets(i)->TrackAlarms(1), (TTrackAlarms{35, 40, 120, 140}));
    EXPECT_EQ(list.Sets(i)->TrackAlarms(2), (TTrackAlarms{30, 40, 850, 900}));
  }
}

TEST(FoundDeviceLimits, InsideTheRangeForTemperaturesOutsideForOthers) {
  EXPECT_EQ(FoundDeviceLimits(0, 500, 0), (TTrackAlarms{5, 10, 490, 495}));
  EXPECT_EQ(FoundDeviceLimits(0, 1, 300), (TTrackAlarms{-1, -1, 2, 2}));
  EXPECT_EQ(FoundDeviceLimits(0, 1, 299), (TTrackAlarms{5, 10, -9, -4}));
  // Halves go to the even neighbour.
  EXPECT_EQ(FoundDeviceLimits(-32.5f, 1000.5f, 1), (TTrackAlarms{-28, -22, 990, 996}));
  EXPECT_EQ(FoundDeviceLimits(0.5f, 2.5f, 300), (TTrackAlarms{0, 0, 4, 4}));
}

TEST(ShortDateFormat, DayMonthAndYearInTwoDigits) {
  const std::pair<const char*, const char*> cases[] = {
      {"dd.mm.yyyy", "dd.mm.yy"}, {"d.m.yyyy", "dd.mm.yy"}, {"M/d/yyyy", "MM/dd/yy"},
      {"yyyy-MM-dd", "yy-MM-dd"}, {"dd/mm/yy", "dd/mm/yy"}, {"d-mmm-yyy", "dd-mm-yy"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(NormalizeShortDateFormat(in), out) << in;
}
