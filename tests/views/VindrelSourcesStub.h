#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "views/CustomVindrelView.h"

// Instruments and a bus master as the views see them, set up by the test.
struct TStubInstrument {
  std::string Caption = "Kiln", Type = "QVTQJPX5", Scale = "\xC2\xB0" "C", Addr = "3", Serial = "12345";
  bool Initialized = true;
  std::vector<int> GroupIndexMap = {0, 1};
};

class TStubSources : public TVindrelSources {
public:
  class TView : public TVindrelInstrument {
  public:
    explicit TView(TStubInstrument& i) : I(i) {}
    std::string Caption() override { return I.Caption; }
    std::string GetDevType() override { return I.Type; }
    std::string ScaleStr() override { return I.Scale; }
    bool Initialized() override { return I.Initialized; }
    std::string GetDevAddrStr() override { return I.Addr; }
    std::string GetSerialText() override { return I.Serial; }
    int DynamicValueCount() override { return static_cast<int>(I.GroupIndexMap.size()); }
    int GroupIndexMap(int i) override { return I.GroupIndexMap[static_cast<size_t>(i)]; }
    TStubInstrument& I;
  };
  std::unique_ptr<TVindrelInstrument> Instrument(TNexComponent* root) override {
    auto it = Devices.find(root);
    return it == Devices.end() ? nullptr : std::make_unique<TView>(it->second);
  }
  std::optional<std::vector<std::string>> Groups(TNexComponent* listRoot) override {
    if (listRoot != Bus)
      return std::nullopt;
    return GroupCaptions;
  }
  std::map<TNexComponent*, TStubInstrument> Devices;
  TNexComponent* Bus = nullptr;
  std::vector<std::string> GroupCaptions = {"Tobj", "Tint"};
};
