#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "recording/FormatProfile.h"
#include "recording/TrackList.h"
#include "views/DrainScheduler.h"
#include "views/ListView.h"
#include "views/ListViewTrigger.h"
#include "ViewsCoreFixture.h"
#include "ViewsTestSupport.h"

// The drain, run by the test.
class TManualDrain : public TDrainScheduler {
public:
  void Request() override { Pending = true; }
  bool Pending = false;
};

// A repeating timer on the fixture's clock.
class TFakeTimer : public TIntervalTimer {
public:
  void SetInterval(int ms) override { FMs = ms; }
  int Interval() const override { return FMs; }
  void Start() override {
    if (!FActive)
      Due = ElapsedMs + FMs;
    FActive = true;
  }
  void Stop() override { FActive = false; }
  bool Active() const override { return FActive; }
  long long Due = 0;
  long long ElapsedMs = 0;

private:
  int FMs = 0;
  bool FActive = false;
};

// A line "TrackList1" with set "Pyro1" (tracks "Temp" and "Amb") and set
// "Pyro2" (track "Temp"), all in °C; a record list on it, saving into a
// temporary folder, on a clock that starts 08.12.2026 14:03:06.
class TRecordListFixture : public testing::Test {
protected:
  // Tests with a table of cases run it again for each.
  void SetUp() override {
    trigger.reset();
    view.reset();
    for (TFakeTimer* t : {&recTimer, &cycle, &length})
      t->Stop();
    TFormatProfile::SetCurrent(TFormatProfile::Pinned());
    list.SetComponentName("TrackList1");
    list.SetListCount(2);
    const char* captions[] = {"Pyro1", "Pyro2"};
    for (int s = 0; s < 2; ++s) {
      TTracks* set = list.Sets(s);
      set->SetCaption(captions[s]);
      set->SetTrackCount(s == 0 ? 2 : 1);
      set->SetTrackName(0, "Temp");
      if (s == 0)
        set->SetTrackName(1, "Amb");
      for (int t = 0; t < set->TrackCount(); ++t) {
        set->SetScaleStr(t, "\xC2\xB0" "C");
        set->SetValueToStr(t, ValueToStrOf(6));
      }
    }
    host.Lists = {&list};
    now = EncodeDateTime({2026, 12, 8, 14, 3, 6, 0});
    view = std::make_unique<TNexListView>(drain, nullptr, &host);
    view->Now = [this] { return now; };
    view->Folder = dir.File("");
    view->SetFileName("TextExport.Txt");
    trigger = std::make_unique<TListViewTrigger>(*view, recTimer, cycle, length);
  }
  void TearDown() override { TFormatProfile::SetCurrent(TFormatProfile::Pinned()); }

  void Bind(const std::vector<int>& sets, const std::vector<int>& tracks) {
    view->SetIndexMask(sets);
    view->SetEntryMask(tracks);
    view->SetTrackList(&list);
    view->RebuildHeader();
  }
  // One second later: timers fire, then set s gets a sample, then the drain.
  void Sample(int s, float v0, float v1 = 0.0f) {
    Tick(1000);
    const float values[] = {v0, v1};
    list.Sets(s)->AddEntry(values, now);
    view->DrainQueue();
    drain.Pending = false;
  }
  void Tick(int ms) {
    now += ms / MSecsPerDay;
    for (TFakeTimer* t : {&recTimer, &cycle, &length}) {
      t->ElapsedMs += ms;
      if (t->Active() && t->ElapsedMs >= t->Due) {
        t->Due += t->Interval();
        if (t == &recTimer)
          trigger->RecordingTick();
        else if (t == &cycle)
          trigger->CycleTick();
        else
          trigger->LengthTick();
      }
    }
  }
  std::string File(const std::string& name = "TextExport.Txt") const {
    std::ifstream in(dir.File(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The data lines of the file (after the three header lines).
  std::vector<std::string> DataLines(const std::string& name = "TextExport.Txt") const {
    std::vector<std::string> lines;
    std::stringstream s(File(name));
    std::string line;
    for (int n = 0; std::getline(s, line); ++n)
      if (n >= 3)
        lines.push_back(line.substr(0, line.size() - 1));
    return lines;
  }

  TTempDir dir;
  TTrackList list;
  TTestHost host;
  TManualDrain drain;
  TFakeTimer recTimer, cycle, length;
  double now = 0;
  std::unique_ptr<TNexListView> view;
  std::unique_ptr<TListViewTrigger> trigger;
};
