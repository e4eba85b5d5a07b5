#include "app/CommandLine.h"

#include "app/Folders.h"

#include <cctype>
#include <charconv>
#include <system_error>

namespace {

bool StartsWithUpper(const std::string& arg, const char* option) {
  for (size_t i = 0; option[i]; ++i)
    if (i >= arg.size() || std::toupper(static_cast<unsigned char>(arg[i])) != option[i]) return false;
  return true;
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& args, const std::filesystem::path& configPath) {
  TCommandLine c;
  for (const std::string& arg : args) {
    std::error_code ec;
    // Before the options: an absolute path such as "/mnt/..." would read as "/M".
    if (std::filesystem::is_regular_file(arg, ec)) {
      c.CfgFile = std::filesystem::absolute(arg, ec).string();
    } else if (StartsWithUpper(arg, "/I:")) {
      c.IniFile = StoredPathWithExtension(arg.substr(3), ".ini").string();
    } else if (StartsWithUpper(arg, "/C:")) {
      std::filesystem::path p = StoredPathWithExtension(arg.substr(3), ".cfg");
      if (!p.has_parent_path()) p = configPath / p;
      c.CfgFile = p.string();
    } else if (StartsWithUpper(arg, "/D:")) {
      const std::string n = arg.substr(3);
      int level = 0;
      auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), level);
      if (ec == std::errc() && end == n.data() + n.size() && !n.empty()) c.LogLevel = level;
    } else if (StartsWithUpper(arg, "/DIAG")) {
      c.Diagnostic = true;
    } else if (StartsWithUpper(arg, "/NTR")) {
      c.NoRetries = true;
    } else if (StartsWithUpper(arg, "/M")) {
      c.MultiSensor = true;
    } else if (StartsWithUpper(arg, "/L")) {
      // "/L:name" is taken as "/Lname", like the other options with a file.
      std::string name = arg.substr(2);
      if (!name.empty() && name[0] == ':') name.erase(0, 1);
      if (!name.empty()) c.LanguageFile = name;
    }
  }
  return c;
}
