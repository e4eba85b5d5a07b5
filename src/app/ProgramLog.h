#pragma once
// The program log ("Program.log.txt" in the data folder): made anew at every
// start with the system report and an empty line; every later line is
// appended with the file opened and closed for it, so that a crash loses at
// most the line being written.

#include <filesystem>
#include <string>
#include <vector>

class TProgramLog {
public:
  static constexpr const char* FileName = "Program.log.txt";

  explicit TProgramLog(std::filesystem::path file = {}) : file_(std::move(file)) {}

  const std::filesystem::path& File() const { return file_; }
  void SetFile(std::filesystem::path file) { file_ = std::move(file); }

  // Replaces the file by the report lines and one empty line.
  void Start(const std::vector<std::string>& report);
  // False when the line could not be written (the program goes on without).
  bool Write(const std::string& line);

private:
  bool Put(const std::string& text, const char* mode);

  std::filesystem::path file_;
};
