#pragma once
// Many writes to an INI file as one file write.

#include "recording/IniFile.h"

// Runs f between BeginUpdate and EndUpdate. When f fails, its error is the
// one that leaves (a failing file write at the end would only hide it).
template <class F>
void WithIniUpdate(TIniFile& ini, F&& f) {
  ini.BeginUpdate();
  try {
    f();
  } catch (...) {
    try {
      ini.EndUpdate();
    } catch (...) {
    }
    throw;
  }
  ini.EndUpdate();
}
