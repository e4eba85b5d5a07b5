#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "recording/TrackList.h"
#include "views/CustomDigitView.h"
#include "views/ViewHost.h"

// A timer fired by hand.
class TManualTimer : public TRefreshTimer {
public:
  void Start() override {
    if (!active_) {
      active_ = true;
      ++Starts;
    }
  }
  void Stop() override { active_ = false; }
  bool Active() const override { return active_; }
  int Starts = 0;

private:
  bool active_ = false;
};

// The main window as views see it.
class TTestHost : public TViewHost {
public:
  bool CheckAccess(std::uint8_t right) override {
    Asked.push_back(right);
    return Allow;
  }
  void ShowHelpTopic(const std::string& topic) override { Topics.push_back(topic); }
  std::vector<TTrackList*> TrackLists() const override { return Lists; }
  const TAlarmColors& AlarmColors() const override { return Colors; }
  const TIniFile* LanguageFile() const override { return Lng; }
  std::string RecordingsFolder() const override { return Folder; }

  bool Allow = true;
  std::vector<std::uint8_t> Asked;
  std::vector<std::string> Topics;
  std::vector<TTrackList*> Lists;
  TAlarmColors Colors;
  const TIniFile* Lng = nullptr;
  std::string Folder;
};

// A track list "TrackList1" with two sets of two tracks ("Device 1"/"Device 2",
// tracks "Tobj" and "Tint", unit °C, one decimal through the error-code
// formatter).
class TTrackListFixture : public testing::Test {
protected:
  void SetUp() override {
    list = std::make_unique<TTrackList>();
    list->SetComponentName("TrackList1");
    list->SetCaption("Line 1");
    list->SetListCount(2);
    for (int s = 0; s < 2; ++s) {
      TTracks* set = list->Sets(s);
      set->SetCaption("Device " + std::to_string(s + 1));
      set->SetTrackCount(2);
      set->SetTrackName(0, "Tobj");
      set->SetTrackName(1, "Tint");
      for (int t = 0; t < 2; ++t) {
        set->SetScaleStr(t, "\xC2\xB0" "C");
        set->SetValueToStr(t, ValueToStrOf(6));
      }
    }
    host.Lists = {list.get()};
  }

  void Add(int set, float v0, float v1 = 0.0f) {
    const float values[] = {v0, v1};
    list->Sets(set)->AddEntry(values, time += 1.0 / 86400);
  }

  std::unique_ptr<TTrackList> list;
  TTestHost host;
  double time = 45000.0;
};
