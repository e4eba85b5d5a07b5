#pragma once
// The instrument families the program knows, in the order they register.
// The order is the order in which identification answers are matched, so
// the desktop program and vindrel-cli register through this one list.

#include <vector>

struct TFamilyEntry {
  const char* Code;  // family code in the device registry
  void (*Register)();
};

const std::vector<TFamilyEntry>& FamilyList();
// Registers every family of the list, in its order (once per process).
void RegisterFamilies();
