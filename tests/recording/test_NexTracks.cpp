#include "recording/NexTracks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "TracksTestSupport.h"
#include "recording/FormatProfile.h"

namespace {

// Any date; noon of it.
constexpr double Noon = 45000.5;

}  // namespace

// ---- entries -------------------------------------------------------------------

TEST(TracksEntries, NewSetStoresTimeStampsOnly) {
  TTracks t;
  EXPECT_EQ(t.TrackCount(), 0);
  EXPECT_EQ(t.MaxEntryCount(), 50000);
  Add(t, {1.0f, 2.0f}, 1.0);
  ASSERT_EQ(t.EntryCount(), 1);
  EXPECT_EQ(t.Entry(0).Time, 1.0);
  EXPECT_TRUE(t.Entry(0).Values.empty());
  EXPECT_EQ(t.EntrySize(), 8);
}

TEST(TracksEntries, FullSetReusesTheOldestEntry) {
  TTracks t;
  t.SetTrackCount(1);
  for (int i = 0; i < 50001; ++i) Add(t, {static_cast<float>(i)}, i);
  EXPECT_EQ(t.EntryCount(), 50000);
  EXPECT_EQ(t.Entry(0).Time, 1.0);  // the second sample ever stored
  EXPECT_EQ(t.Entry(0).Values[0], 1.0f);
  EXPECT_EQ(t.Entry(49999).Time, 50000.0);
  for (int i = 1; i < 50000; ++i) ASSERT_LT(t.Entry(i - 1).Time, t.Entry(i).Time);
}

TEST(TracksEntries, RingKeepsTimeOrderWhenTheLimitIsRaised) {
  TTracks t;
  t.SetTrackCount(2);
  t.SetMaxEntryCount(5);
  for (int i = 0; i < 8; ++i) Add(t, {float(i), float(-i)}, i);  // 3..7 kept, wrapped
  t.SetMaxEntryCount(10);
  for (int i = 8; i < 12; ++i) Add(t, {float(i), float(-i)}, i);
  ASSERT_EQ(t.EntryCount(), 9);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(t.Entry(i).Time, 3.0 + i);
    EXPECT_EQ(t.Entry(i).Values[1], -(3.0f + i));
  }
}

TEST(TracksEntries, PreallocatedEntriesAreFilledBeforeAnyIsAppended) {
  TTracks t;
  t.SetTrackCount(1);
  t.SetMaxEntryCount(100);
  // As left by a preallocation that stopped at 10 of 100 entries.
  ASSERT_TRUE(t.Preallocate(10));
  EXPECT_EQ(t.AllocatedCount(), 10);
  EXPECT_EQ(t.EntryCount(), 0);
  for (int i = 1; i <= 12; ++i) {
    Add(t, {float(i)}, i);
    ASSERT_EQ(t.EntryCount(), i) << "zero entries must not become data";
  }
  for (int i = 0; i < 12; ++i) EXPECT_EQ(t.Entry(i).Values[0], float(i + 1));
}

TEST(TracksEntries, MaxEntryCountOutsideItsRangeIsRejected) {
  TTracks t;
  t.SetTrackCount(1);
  Add(t, {1.0f}, 1.0);
  for (int n : {0, -1, 134217728}) {
    EXPECT_THROW(t.SetMaxEntryCount(n), ETrackError) << n;
    EXPECT_EQ(t.MaxEntryCount(), 50000);
    EXPECT_EQ(t.EntryCount(), 1);
  }
  try {
    t.SetMaxEntryCount(134217728);
  } catch (const ETrackError& e) {
    EXPECT_STREQ(e.what(), "MaxEntryCount limited to 134217727");
  }
  t.SetMaxEntryCount(1);
  Add(t, {2.0f}, 2.0);
  Add(t, {3.0f}, 3.0);
  ASSERT_EQ(t.EntryCount(), 1);
  EXPECT_EQ(t.Entry(0).Values[0], 3.0f);
}

TEST(TracksEntries, SmallerMaxEntryCountDiscardsEverything) {
  TTracks t;
  t.SetTrackCount(1);
  for (int i = 0; i < 5000; ++i) Add(t, {1.0f}, i);
  t.SetMaxEntryCount(1000);
  EXPECT_EQ(t.EntryCount(), 0);
  EXPECT_EQ(t.AllocatedCount(), 0);
}

TEST(TracksEntries, TrackCountChangeKeepsPerTrackSettings) {
  TTracks t;
  t.SetTrackCount(2);
  for (int i = 0; i < 2; ++i) {
    t.SetTrackAlarms(i, {1, 2, 3, 4});
    t.SetScaleStr(i, DegC);
    t.SetDynRangeMax(i, 500);
    t.SetDynRangeMin(i, -50);
    t.SetValueToStr(i, ValueToStrOf(2));
    t.SetTrackName(i, "T");
  }
  Add(t, {1, 2}, 1.0);
  t.SetTrackCount(3);
  EXPECT_EQ(t.EntryCount(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(t.TrackName(i), "Track" + std::to_string(i));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(t.TrackAlarms(i), (TTrackAlarms{1, 2, 3, 4}));
    EXPECT_EQ(t.ScaleStr(i), DegC);
    EXPECT_EQ(t.DynRangeMax(i), 500);
    EXPECT_EQ(t.ValueToStr(i), ValueToStrOf(2));
  }
  EXPECT_EQ(t.TrackAlarms(2), DefaultTrackAlarms);
  EXPECT_EQ(t.ScaleStr(2), "");
  EXPECT_EQ(t.DynRangeMax(2), 2147483648.0f);
  EXPECT_EQ(t.DynRangeMin(2), -2147483648.0f);
  EXPECT_EQ(t.ValueToStr(2), ValueToStrOf(6));
  // Outside the tracks: empty values, no effect.
  EXPECT_EQ(t.TrackName(3), "");
  EXPECT_EQ(t.ValueToStr(-1), nullptr);
  t.SetTrackName(3, "x");
}

TEST(TracksEntries, IndexMaskNeverReachesPastTheValues) {
  TTracks t;
  t.SetIndexMask({2, 0, 7, -1});
  ASSERT_EQ(t.TrackCount(), 4);
  Add(t, {10, 11, 12}, 1.0);
  const TTrackEntry e = t.Entry(0);
  EXPECT_EQ(e.Values[0], 12.0f);
  EXPECT_EQ(e.Values[1], 10.0f);
  EXPECT_EQ(e.Values[2], TrackMissingValue);
  EXPECT_EQ(e.Values[3], TrackMissingValue);
  // Without a mask a short array leaves the missing tracks marked too.
  TTracks plain;
  plain.SetTrackCount(3);
  Add(plain, {5}, 1.0);
  EXPECT_EQ(plain.Entry(0).Values[2], TrackMissingValue);
}

TEST(TracksEntries, TrackCountOfAnotherLengthDropsTheMask) {
  TTracks t;
  t.SetIndexMask({1, 0});
  t.SetTrackCount(5);
  EXPECT_TRUE(t.IndexMask().empty());
  Add(t, {1, 2, 3, 4, 5}, 1.0);
  EXPECT_EQ(t.Entry(0).Values[4], 5.0f);
}

// ---- alarms --------------------------------------------------------------------

TEST(TracksAlarms, StatusFollowsTheLimits) {
  struct TCase {
    float Value;
    TAlarmStatus Status;
  };
  const TCase cases[] = {{20.0f, asAlarmLow},    {20.5f, asWarningLow},  {30.0f, asWarningLow},
                         {50.0f, asNoAlarm},     {70.0f, asNoAlarm},     {75.0f, asWarningHigh},
                         {80.0f, asWarningHigh}, {80.1f, asAlarmHigh},   {50.0f, asNoAlarm},
                         {85.0f, asAlarmHigh},   {10.0f, asAlarmLow},    {75.0f, asWarningHigh}};
  TTracks t;
  t.SetTrackCount(1);
  std::vector<TAlarmStatus> changes;
  t.OnAlarmStatusChanged = [&](TTracks& sender, int track, TAlarmStatus s) {
    EXPECT_EQ(&sender, &t);
    EXPECT_EQ(track, 0);
    changes.push_back(s);
  };
  TAlarmStatus previous = asNoAlarm;
  std::vector<TAlarmStatus> expected;
  for (const TCase& c : cases) {
    Add(t, {c.Value}, 1.0);
    EXPECT_EQ(t.AlarmStatus(0), c.Status) << c.Value;
    if (c.Status != previous) expected.push_back(c.Status);
    previous = c.Status;
  }
  EXPECT_EQ(changes, expected);
  EXPECT_STREQ(AlarmStatusText(asWarningHigh), "Warning High");
}

TEST(TracksAlarms, NewLimitsTakeEffectWithTheNextEntry) {
  TTracks t;
  t.SetTrackCount(1);
  TCalls limits;
  t.Subscribe(tnAlarmLimits, 0, limits.Event());
  Add(t, {50.0f}, 1.0);
  t.SetTrackAlarms(0, {60, 65, 90, 95});
  EXPECT_EQ(limits.Calls.size(), 1u);
  EXPECT_EQ(t.AlarmStatus(0), asNoAlarm);
  t.SetTrackAlarms(0, {60, 65, 90, 95});  // unchanged: no notification
  EXPECT_EQ(limits.Calls.size(), 1u);
  Add(t, {50.0f}, 2.0);
  EXPECT_EQ(t.AlarmStatus(0), asAlarmLow);
}

// ---- temperature scales --------------------------------------------------------

TEST(TracksScale, CelsiusToFahrenheitConvertsValuesAndLimits) {
  TTracks t;
  t.SetTrackCount(2);
  t.SetScaleStr(0, DegC);
  t.SetScaleStr(1, DegC);
  t.SetDynRangeMax(0, 100);
  Add(t, {100.0f, 0.0f}, 1.0);
  Add(t, {-999.9f, 0.0f}, 2.0);  // "EEEE"
  Add(t, {9999.0f, 0.0f}, 3.0);  // "EHHH"
  t.SetTrackAlarms(0, {20, 30, 9999.1f, 80});

  t.SetScaleStr(0, DegF);
  const TTrackAlarms a = t.TrackAlarms(0);
  EXPECT_FLOAT_EQ(a[0], 68.0f);
  EXPECT_FLOAT_EQ(a[1], 86.0f);
  EXPECT_EQ(a[2], 9999.1f);  // an error code is no temperature
  EXPECT_FLOAT_EQ(a[3], 176.0f);
  EXPECT_FLOAT_EQ(t.Entry(0).Values[0], 212.0f);
  EXPECT_EQ(t.Entry(1).Values[0], -999.9f);
  EXPECT_EQ(t.Entry(2).Values[0], 9999.0f);
  EXPECT_EQ(t.Entry(0).Values[1], 0.0f);  // other track untouched
  EXPECT_EQ(t.DynRangeMax(0), 100.0f);

  t.SetScaleStr(0, DegC);
  EXPECT_FLOAT_EQ(t.Entry(0).Values[0], 100.0f);
  EXPECT_FLOAT_EQ(t.TrackAlarms(0)[0], 20.0f);
  // The single-byte degree sign is the same unit.
  t.SetScaleStr(0, "\xB0" "F");
  EXPECT_FLOAT_EQ(t.Entry(0).Values[0], 212.0f);
  t.SetScaleStr(0, "K");
  EXPECT_FLOAT_EQ(t.Entry(0).Values[0], 212.0f);
}

TEST(TracksScale, DefaultLimitsBecomeFahrenheit) {
  TTracks t;
  t.SetTrackCount(1);
  t.SetScaleStr(0, DegC);
  t.SetScaleStr(0, DegF);
  const TTrackAlarms a = t.TrackAlarms(0);
  EXPECT_FLOAT_EQ(a[0], 68.0f);
  EXPECT_FLOAT_EQ(a[1], 86.0f);
  EXPECT_FLOAT_EQ(a[2], 158.0f);
  EXPECT_FLOAT_EQ(a[3], 176.0f);
}

// ---- formatters ----------------------------------------------------------------

TEST(TracksFormatters, Table) {
  TFormatProfile::SetCurrent(TFormatProfile::Pinned());
  struct TCase {
    int Code;
    double Value;
    const char* Text;
  };
  const TCase cases[] = {
      {0, 25.34, "25.34"},      {0, 123456.0, "1.2346E+05"}, {1, 25.5, "26"},
      {2, 25.34, "25.3"},       {3, 25.345, "25.35"},        {4, 1.5, "1.500"},
      {2, 123456.0, "1.2346E+05"},
      {5, 1000.0, "1000"},      {5, 999.94, "999.9"},        {6, 1000.0, "1000.0"},
      {6, 1000.4, "1000"},      {6, 25.34, "25.3"},          {6, -999.9, "EEEE"},
      {6, 9999.0, "EHHH"},      {6, -999.0, "EUUU"},         {6, 9999.1, "EIHH"},
      {6, -999.1, "EIUU"},      {6, 9999.2, "ECHH"},         {6, -999.2, "ECUU"},
      {6, -999.3, "EAAA"},      {6, -999.8, "EXXX"},         {6, -999.905, "EEEE"},
      {6, -999.5, "-999.5"},       {6, 9998.0, "9998"},
      {6, float(-999.9f), "EEEE"},
      {42, 25.34, "25.34"},  // unknown codes are general
  };
  for (const TCase& c : cases) EXPECT_EQ(ValueToStrOf(c.Code)(c.Value), c.Text) << c.Code << " " << c.Value;
  for (int code = 0; code < ValueToStrCount; ++code) EXPECT_EQ(ValueToStrCode(ValueToStrOf(code)), code);

  {
    TErrorCodeTextsOff numbers;
    EXPECT_EQ(ValueToStrOf(6)(-999.9), "-999.9");
  }
  EXPECT_EQ(ValueToStrOf(6)(-999.9), "EEEE");

  TFormatProfile comma = TFormatProfile::Pinned();
  comma.DecimalSeparator = ",";
  TFormatProfile::SetCurrent(comma);
  EXPECT_EQ(ValueToStrOf(2)(25.34), "25,3");
  TFormatProfile::SetCurrent(TFormatProfile::Pinned());
}

// ---- searches ------------------------------------------------------------------

TEST(TracksSearch, BeforeAndAfterWithHints) {
  TTracks t;
  t.SetTrackCount(1);
  int hint = 5;
  EXPECT_EQ(t.FindEntryBefore(hint, 1.0), -1);
  EXPECT_EQ(hint, -1);
  EXPECT_EQ(t.FindEntryAfter(hint, 1.0), -1);
  for (double time : {1.0, 2.0, 3.0, 4.0}) Add(t, {0}, time);

  struct TCase {
    double T;
    int Before, After;
  };
  const TCase cases[] = {{2.5, 1, 2}, {10, 2, 3}, {0.5, 0, 1}, {2.0, 0, 2}, {4.0, 2, 3}};
  for (const TCase& c : cases) {
    // Fresh search, then from every possible hint: the result is the same.
    for (int start : {0, -1, 1, 2, 3, 99}) {
      int h = start;
      EXPECT_EQ(t.FindEntryBefore(h, c.T), c.Before) << c.T << " hint " << start;
      EXPECT_EQ(h, c.Before);
      h = start;
      EXPECT_EQ(t.FindEntryAfter(h, c.T), c.After) << c.T << " hint " << start;
    }
  }
}

TEST(TracksSearch, LongRecordingFollowsAMovingWindow) {
  TTracks t;
  t.SetTrackCount(1);
  t.SetMaxEntryCount(1000);
  for (int i = 0; i < 1500; ++i) Add(t, {0}, i);  // ring wrapped: times 500..1499
  int before = 0, after = 0;
  for (double start = 600.5; start < 1400; start += 7) {
    t.FindEntryBefore(before, start);
    t.FindEntryAfter(after, start + 50);
    ASSERT_EQ(t.Entry(before).Time, std::floor(start)) << start;
    ASSERT_EQ(t.Entry(after).Time, std::floor(start + 50) + 1) << start;
  }
}

// ---- notifications -------------------------------------------------------------

TEST(TracksNotify, SubscribersInOrderWithTheirTags) {
  TTracks t;
  TCalls a, b;
  t.Subscribe(tnNewData, 7, a.Event());
  t.Subscribe(tnNewData, 8, b.Event());
  t.Subscribe(tnNewData, 9, a.Event());  // already listed: keeps tag 7
  t.Subscribe(42, 0, a.Event());         // no such kind: ignored
  EXPECT_EQ(t.NotifyList(tnNewData)->Count(), 2);
  std::vector<int> order;
  a.Then = [&](const TCalls::TCall&) { order.push_back(1); };
  b.Then = [&](const TCalls::TCall&) { order.push_back(2); };
  int published = 0;
  t.OnNewData = [&](TTracks&) {
    order.push_back(3);
    ++published;
  };
  Add(t, {}, 1.0);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(published, 1);
  ASSERT_EQ(a.Calls.size(), 1u);
  EXPECT_EQ(a.Calls[0].Sender, &t);
  EXPECT_EQ(a.Calls[0].Tag, 7);
  EXPECT_EQ(b.Calls[0].Tag, 8);
  EXPECT_EQ(t.NotifyList(tnNewData)->Remove(b.Event()), 1);
  EXPECT_EQ(t.NotifyList(tnNewData)->Remove(b.Event()), -1);
}

TEST(TracksNotify, FailingSubscriberIsSwallowedExceptForAlarmLimits) {
  TTracks t;
  t.SetTrackCount(1);
  TCalls failing, next;
  failing.Then = [](const TCalls::TCall&) { throw std::runtime_error("view failed"); };
  for (int kind : {tnNewData, tnAlarmLimits}) {
    t.Subscribe(kind, 0, failing.Event());
    t.Subscribe(kind, 0, next.Event());
  }
  EXPECT_NO_THROW(Add(t, {1}, 1.0));
  EXPECT_EQ(next.Calls.size(), 1u);
  EXPECT_THROW(t.SetTrackAlarms(0, {1, 2, 3, 4}), std::runtime_error);
  EXPECT_EQ(next.Calls.size(), 1u);
}

TEST(TracksNotify, HandlerMayUnsubscribeItselfAndOthers) {
  TTracks t;
  TCalls a, b, c;
  t.Subscribe(tnNewData, 0, a.Event());
  t.Subscribe(tnNewData, 0, b.Event());
  t.Subscribe(tnNewData, 0, c.Event());
  a.Then = [&](const TCalls::TCall&) {
    t.Unsubscribe(tnNewData, a.Event());
    t.Unsubscribe(tnNewData, b.Event());
    t.Subscribe(tnNewData, 0, b.Event());  // back, at the end: from the next round on
  };
  Add(t, {}, 1.0);
  EXPECT_EQ(a.Calls.size(), 1u);
  EXPECT_EQ(b.Calls.size(), 0u);
  EXPECT_EQ(c.Calls.size(), 1u);
  a.Then = nullptr;
  Add(t, {}, 2.0);
  EXPECT_EQ(a.Calls.size(), 1u);
  EXPECT_EQ(b.Calls.size(), 1u);
  EXPECT_EQ(c.Calls.size(), 2u);
  EXPECT_EQ(t.NotifyList(tnNewData)->Count(), 2);
}

TEST(TracksNotify, HandlerMayDestroyTheSender) {
  struct TCase {
    int Kind;
    size_t LaterCalls;  // a clear handler also hears the destruction's own clear
  };
  for (const TCase c : {TCase{tnNewData, 0}, {tnClearTracks, 1}, {tnCaption, 0}, {tnAlarmLimits, 0}}) {
    auto* t = new TTracks;
    t->SetTrackCount(1);
    auto* chained = new TTracks;
    t->SetChainedTracks(chained);
    Add(*t, {1}, 1.0);
    TCalls killer, later;
    killer.Then = [&](const TCalls::TCall&) { delete std::exchange(t, nullptr); };
    t->Subscribe(c.Kind, 0, killer.Event());
    t->Subscribe(c.Kind, 0, later.Event());
    switch (c.Kind) {
      case tnNewData: Add(*t, {2}, 2.0); break;
      case tnClearTracks: t->Clear(); break;
      case tnCaption: t->SetCaption("new"); break;
      case tnAlarmLimits: t->SetTrackAlarms(0, {1, 2, 3, 4}); break;
    }
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(later.Calls.size(), c.LaterCalls) << c.Kind;
    EXPECT_EQ(chained->SourceTracks(), nullptr);
    EXPECT_EQ(chained->EntryCount(), 1) << "nothing fed after the source died";
    delete chained;
  }
}

TEST(TracksNotify, DestructionTellsSubscribersAndUnlinksTheChain) {
  TTracks source;
  source.SetTrackCount(1);
  auto* t = new TTracks;
  source.SetChainedTracks(t);
  TTracks further;
  t->SetChainedTracks(&further);
  Add(source, {1}, 1.0);
  TCalls clear, destroy;
  t->Subscribe(tnClearTracks, 0, clear.Event());
  t->Subscribe(tnDestroyTracks, 4, destroy.Event());
  delete t;
  EXPECT_EQ(clear.Calls.size(), 1u);
  ASSERT_EQ(destroy.Calls.size(), 1u);
  EXPECT_EQ(destroy.Calls[0].Tag, 4);
  EXPECT_EQ(source.ChainedTracks(), nullptr);
  EXPECT_EQ(further.DataSource(), nullptr);
  Add(source, {2}, 2.0);
}

// ---- chains and statistics -----------------------------------------------------

TEST(TracksChain, StatisticsSetsNameTheirTracks) {
  TTracks source, level1, level2;
  source.SetTrackCount(2);
  source.SetTrackName(0, "T1");
  source.SetTrackName(1, "T2");
  source.SetScaleStr(1, DegC);
  source.SetDynRangeMax(1, 1200);
  source.SetCaption("Pyrometer");
  source.SetChainedTracks(&level1);
  level1.SetChainedTracks(&level2);

  EXPECT_TRUE(level1.IsStatistics());
  EXPECT_EQ(level1.ChainDepth(), 1);
  EXPECT_EQ(level2.ChainDepth(), 2);
  EXPECT_EQ(level2.RootSource(), nullptr);
  ASSERT_EQ(level1.TrackCount(), 6);
  ASSERT_EQ(level2.TrackCount(), 6);
  EXPECT_TRUE(level2.Statistics().TripleInput());
  const char* names[] = {"T1 Avg", "T1 Max", "T1 Min", "T2 Avg", "T2 Max", "T2 Min"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(level1.TrackName(i), names[i]);
    EXPECT_EQ(level2.TrackName(i), names[i]);
  }
  EXPECT_EQ(level1.RawTrackName(4), "T2");
  EXPECT_EQ(level1.ScaleStr(3), DegC);
  EXPECT_EQ(level2.DynRangeMax(5), 1200.0f);
  EXPECT_EQ(level2.Caption(), "Pyrometer");
  level1.AppendChainInfo = false;
  EXPECT_EQ(level1.TrackName(0), "T1");

  // Later changes follow down the chain by the same index rule.
  source.SetTrackName(1, "Head");
  source.SetValueToStr(1, ValueToStrOf(3));
  source.SetTrackAlarms(1, {1, 2, 3, 4});
  EXPECT_EQ(level2.TrackName(4), "Head Max");
  EXPECT_EQ(level1.ValueToStr(5), ValueToStrOf(3));
  EXPECT_EQ(level2.TrackAlarms(3), (TTrackAlarms{1, 2, 3, 4}));
  source.SetCaption("Renamed");
  EXPECT_EQ(level2.Caption(), "Renamed");
  level2.UseSourceCaption = false;
  source.SetCaption("Again");
  EXPECT_EQ(level1.Caption(), "Again");
  EXPECT_EQ(level2.Caption(), "Renamed");
}

TEST(TracksChain, TwoLevelsOfStatistics) {
  TTracks source, level1, level2;
  source.SetTrackCount(1);
  source.SetChainedTracks(&level1);
  level1.SetChainedTracks(&level2);
  level1.Statistics().SetInterval(60 * Second);
  level2.Statistics().SetInterval(120 * Second);
  source.Statistics().SetStartTime(Noon);  // runs down the chain
  EXPECT_EQ(level2.Statistics().StartTime(), Noon);

  Add(source, {10}, Noon + 10 * Second);
  Add(source, {40}, Noon + 40 * Second);
  EXPECT_EQ(level1.EntryCount(), 0);
  Add(source, {25}, Noon + 65 * Second);
  ASSERT_EQ(level1.EntryCount(), 1);
  const TTrackEntry e = level1.Entry(0);
  EXPECT_NEAR(e.Time, Noon + 60 * Second, 1e-9);
  EXPECT_FLOAT_EQ(e.Values[0], 25.0f);  // average of all three samples
  EXPECT_EQ(e.Values[1], 40.0f);
  EXPECT_EQ(e.Values[2], 10.0f);
  EXPECT_NEAR(level1.Statistics().NextTime(), Noon + 120 * Second, 1e-9);
  EXPECT_EQ(level2.EntryCount(), 0);

  Add(source, {70}, Noon + 125 * Second);
  ASSERT_EQ(level1.EntryCount(), 2);
  EXPECT_EQ(level1.Entry(1).Values[0], 70.0f);
  ASSERT_EQ(level2.EntryCount(), 1);
  const TTrackEntry s = level2.Entry(0);
  EXPECT_NEAR(s.Time, Noon + 120 * Second, 1e-9);
  EXPECT_FLOAT_EQ(s.Values[0], 47.5f);  // average of averages
  EXPECT_EQ(s.Values[1], 70.0f);        // maximum of maxima
  EXPECT_EQ(s.Values[2], 10.0f);        // minimum of minima
}

TEST(TracksChain, AfterAGapStampsCatchUpOneIntervalPerSample) {
  TTracks source, stats;
  source.SetTrackCount(1);
  source.SetChainedTracks(&stats);
  stats.Statistics().SetInterval(60 * Second);
  source.Statistics().SetStartTime(Noon);
  Add(source, {1}, Noon + 300 * Second);
  Add(source, {2}, Noon + 301 * Second);
  ASSERT_EQ(stats.EntryCount(), 2);
  EXPECT_NEAR(stats.Entry(0).Time, Noon + 60 * Second, 1e-9);
  EXPECT_NEAR(stats.Entry(1).Time, Noon + 120 * Second, 1e-9);
}

TEST(TracksChain, LongIntervalAverageDoesNotDrift) {
  TTracks source, stats;
  source.SetTrackCount(1);
  source.SetChainedTracks(&stats);
  stats.Statistics().SetInterval(1.0);
  source.Statistics().SetStartTime(Noon);
  for (int i = 0; i < 360000; ++i) Add(source, {1001.9f}, Noon + i * 0.1 * Second);
  Add(source, {1001.9f}, Noon + 1.0);
  ASSERT_EQ(stats.EntryCount(), 1);
  EXPECT_FLOAT_EQ(stats.Entry(0).Values[0], 1001.9f);
}

TEST(TracksChain, ZeroIntervalStampsEachEntryWithItsSampleTime) {
  TTracks source, stats;
  source.SetTrackCount(1);
  source.SetChainedTracks(&stats);
  source.Statistics().SetStartTime(Noon);
  for (int i = 1; i <= 3; ++i) Add(source, {float(i)}, Noon + i * Second);
  ASSERT_EQ(stats.EntryCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(stats.Entry(i).Time, Noon + (i + 1) * Second);
    EXPECT_EQ(stats.Entry(i).Values[0], float(i + 1));
  }
}

TEST(TracksChain, ChainWithoutStartTimeStartsAtItsFirstSample) {
  TTracks source, level1, level2;
  source.SetTrackCount(1);
  source.SetChainedTracks(&level1);
  level1.SetChainedTracks(&level2);
  level1.Statistics().SetInterval(60 * Second);
  level2.Statistics().SetInterval(120 * Second);
  for (int i = 0; i <= 130; i += 10) Add(source, {1}, Noon + i * Second);
  EXPECT_EQ(level1.Statistics().StartTime(), Noon);
  ASSERT_EQ(level1.EntryCount(), 2);
  EXPECT_NEAR(level1.Entry(0).Time, Noon + 60 * Second, 1e-9);
  ASSERT_EQ(level2.EntryCount(), 1);
  EXPECT_NEAR(level2.Entry(0).Time, Noon + 120 * Second, 1e-9);
}

TEST(TracksChain, CyclesAreRefused) {
  TTracks a, b, c;
  a.SetTrackCount(1);
  a.SetChainedTracks(&b);
  b.SetChainedTracks(&c);
  EXPECT_THROW(a.SetChainedTracks(&a), ETrackError);
  EXPECT_THROW(b.SetChainedTracks(&a), ETrackError);
  EXPECT_THROW(c.SetChainedTracks(&a), ETrackError);
  EXPECT_THROW(a.SetDataSource(&c), ETrackError);
  EXPECT_EQ(a.ChainedTracks(), &b);
  EXPECT_EQ(c.ChainedTracks(), nullptr);
  Add(a, {1}, 1.0);  // still a plain chain
  EXPECT_EQ(c.EntryCount(), 1);
}

TEST(TracksChain, NewSourceUnlinksTheOldOne) {
  TTracks first, second, stats;
  first.SetTrackCount(1);
  second.SetTrackCount(2);
  first.SetChainedTracks(&stats);
  Add(first, {1}, 1.0);
  ASSERT_EQ(stats.EntryCount(), 1);
  stats.SetDataSource(&second);  // through second's SetChainedTracks
  EXPECT_EQ(first.ChainedTracks(), nullptr);
  EXPECT_EQ(second.ChainedTracks(), &stats);
  EXPECT_EQ(stats.SourceTracks(), &second);
  EXPECT_EQ(stats.TrackCount(), 6);
  EXPECT_EQ(stats.EntryCount(), 0);
  Add(first, {1}, 2.0);
  EXPECT_EQ(stats.EntryCount(), 0);
  Add(second, {1, 2}, 3.0);
  EXPECT_EQ(stats.EntryCount(), 1);

  // An instrument as source: the set leaves the chain.
  TNexComponent instrument;
  stats.SetDataSource(&instrument);
  EXPECT_EQ(second.ChainedTracks(), nullptr);
  EXPECT_EQ(stats.RootSource(), &instrument);
  EXPECT_FALSE(stats.IsStatistics());
}

TEST(TracksChain, TrackCountChangeOfTheSourceReconfiguresTheChain) {
  TTracks source, level1, level2;
  source.SetTrackCount(1);
  source.SetChainedTracks(&level1);
  level1.SetChainedTracks(&level2);
  Add(source, {1}, 1.0);
  source.SetTrackCount(2);
  EXPECT_EQ(level1.TrackCount(), 6);
  EXPECT_EQ(level2.TrackCount(), 6);
  EXPECT_EQ(level1.EntryCount(), 0);
  EXPECT_EQ(level2.Statistics().GroupCount(), 2);
}
