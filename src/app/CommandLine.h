#pragma once
// The program's command line. Each argument is compared in upper case and an
// option counts only at the start of its argument; a later option overrides
// an earlier one.
//   /I:file  settings file (".ini" added when the name has no extension)
//   /M       the start-up wizard proposes several sensors
//   /C:file  configuration loaded at start (".cfg" added when the name has
//            no extension, the configuration folder put in front of a bare
//            name)
//   /D:n     log level of every line created afterwards
//   /DIAG    the "Diagnostic" menu item is shown
//   /NTR     lines created afterwards make no retries
//   /Lfile   language file of the help folder
//   file     an existing file is the configuration loaded at start, as the
//            file manager hands it over (the desktop entry's %f)

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct TCommandLine {
  std::optional<std::string> IniFile;
  bool MultiSensor = false;
  std::optional<std::string> CfgFile;
  std::optional<int> LogLevel;  // a text that is no number leaves it unset
  bool Diagnostic = false;
  bool NoRetries = false;
  std::optional<std::string> LanguageFile;  // as typed, looked up without regard to case
};

// args without the program name.
TCommandLine ParseCommandLine(const std::vector<std::string>& args, const std::filesystem::path& configPath);
