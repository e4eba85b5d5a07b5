#include "views/ViewNames.h"

#include <charconv>

std::string FirstFreeViewName(const std::string& kindName, const std::function<bool(const std::string&)>& inUse) {
  if (!inUse(kindName))
    return kindName;
  for (int n = 1;; ++n) {
    std::string name = kindName + "_" + std::to_string(n);
    if (!inUse(name))
      return name;
  }
}

int ViewNameNumber(const std::string& name) {
  const size_t us = name.rfind('_');
  if (us == std::string::npos)
    return 0;
  const char* first = name.data() + us + 1;
  const char* last = name.data() + name.size();
  int n = 0;
  const auto r = std::from_chars(first, last, n);
  if (first == last || r.ec != std::errc() || r.ptr != last || n < 0)
    return 0;
  return n;
}

int InitialSetIndex(const std::string& name, int setCount) {
  return setCount > 0 ? ViewNameNumber(name) % setCount : 0;
}
