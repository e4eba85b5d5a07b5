#pragma once
// Starting the program anew (after its instruments changed so that no
// configuration fits them any more): the running program shuts down as it
// does when it closes, but without writing its settings or its
// configuration; then a new process of the program starts with the same
// command line in the program's folder, and this one ends at once with exit
// code 1. The main window installs its shut-down and its command line;
// tests replace the launcher and the end of the process.

#include <functional>
#include <string>
#include <vector>

struct TRestartCommand {
  std::string Program;                 // the program file
  std::vector<std::string> Arguments;  // without the program itself
  std::string Folder;                  // the new process's working folder
  bool operator==(const TRestartCommand&) const = default;
};

class TProgramRestart {
public:
  using TLauncher = std::function<bool(const TRestartCommand&, std::string& error)>;

  static void Install(TRestartCommand command, std::function<void()> shutDown);
  static void Uninstall();
  static bool Installed();

  // How the new process is started and this one ended (empty: the real ones).
  static void SetLauncher(TLauncher launcher);
  static void SetExit(std::function<void(int)> exit);

  // Shuts down, starts the new process and ends with 1. A program that
  // could not be started raises (std::runtime_error) and this one runs on
  // without its configuration; nothing happens when no program is installed.
  static void Restart();

  // The real launcher: the program file with an argument vector, never
  // through a shell.
  static bool Launch(const TRestartCommand& command, std::string& error);
};
