#include "views/HelpTopic.h"

#include <cctype>

std::filesystem::path HelpTopicPage(const std::filesystem::path& helpFile, const std::string& topic) {
  std::string code;
  for (unsigned char c : topic)
    if (std::isalnum(c))
      code += static_cast<char>(c);
  const std::string stem = helpFile.stem().string();
  if (code.empty() || stem.empty())
    return {};
  std::string prefix;
  for (unsigned char c : stem.substr(0, 4))
    prefix += static_cast<char>(std::tolower(c));
  return helpFile.parent_path() / stem / "html" / (prefix + code + ".htm");
}
