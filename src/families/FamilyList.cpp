#include "families/FamilyList.h"

#include <mutex>

#include "families/jv/JVdevice.h"
#include "families/qj/QJdevice.h"
#include "families/wq/WQdevice.h"
#include "families/yd/YDdevice.h"
#include "families/yvyw/YVdevice.h"
#include "families/yvyw/YWdevice.h"
#include "families/zkv/ZKVdevice.h"
#include "families/zq/ZQdevice.h"

const std::vector<TFamilyEntry>& FamilyList() {
  // ZKV, JV, ZQ, QJ, YW, XW, YV, XV, WQ, YD as they are built.
  static const std::vector<TFamilyEntry> list = {
      {"ZKV", &TZKVdevice::Register},
      {"JV", &TJVdevice::Register},
      {"ZQ", &TZQdevice::Register},
      {"QJ", &TQJdevice::Register},
      {"YW", &TYWdevice::Register},
      {"XW", &TXWdevice::Register},
      {"YV", &TYVdevice::Register},
      {"XV", &TXVdevice::Register},
      {"WQ", &TWQDevice::Register},
      {"YD", &TYDdevice::Register},
  };
  return list;
}

void RegisterFamilies() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const auto& f : FamilyList()) f.Register();
  });
}
