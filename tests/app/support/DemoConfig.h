#pragma once
// The demo configuration beside the program file (a simulated loop of three
// QJ instruments with the default views), for the tests and the benchmark
// that need live values without going through the start-up wizard. Each
// loads its own copy in the data folder, so nothing is saved beside the
// program.

#include <filesystem>
#include <string>
#include <vector>

inline constexpr int DemoSensors = 3;

// Copies the demo into dataFolder/Configurations and gives the command line
// that loads it.
inline std::vector<std::string> DemoConfigArgs(const std::filesystem::path& dataFolder) {
  namespace fs = std::filesystem;
  const fs::path folder = dataFolder / "Configurations";
  fs::create_directories(folder);
  fs::copy_file(fs::path(ZENTAVOVINDREL_EXE).parent_path() / "Demo.cfg", folder / "Demo.cfg",
                fs::copy_options::overwrite_existing);
  return {"/C:Demo"};
}
