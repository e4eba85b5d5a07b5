#pragma once

#include <charconv>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// Index arrays in configuration files: integers separated by blanks.
inline std::string IntListText(const std::vector<int>& list) {
  std::string s;
  for (int v : list) {
    if (!s.empty())
      s += ' ';
    s += std::to_string(v);
  }
  return s;
}

// Nothing when a word is no integer.
inline std::optional<std::vector<int>> TextToIntList(std::string_view text) {
  std::vector<int> list;
  std::istringstream in{std::string(text)};
  std::string w;
  while (in >> w) {
    int v = 0;
    const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec != std::errc() || end != w.data() + w.size())
      return std::nullopt;
    list.push_back(v);
  }
  return list;
}
