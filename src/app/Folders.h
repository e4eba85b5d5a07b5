#pragma once
// Where the program finds its read-only resources and keeps its data, and
// the path checks that keep files of outside origin from steering writes.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class TFolders {
public:
  // appPath: the folder of the program file; exeBase: its name without
  // extension; dataPath: the user's data folder.
  TFolders(std::filesystem::path appPath, std::string exeBase, std::filesystem::path dataPath);
  // From the running program file and the environment.
  static TFolders FromExecutable();
  // $XDG_DOCUMENTS_DIR (environment, else ~/.config/user-dirs.dirs), else
  // ~/Documents; then exeBase. The home folder is $HOME, else the user
  // database's; without either, std::runtime_error.
  static std::filesystem::path DefaultDataPath(const std::string& exeBase);

  const std::filesystem::path& AppPath() const { return appPath_; }
  const std::string& ExeBase() const { return exeBase_; }
  const std::filesystem::path& DataPath() const { return dataPath_; }

  // Beside the program, then ../share/<exebase>/, then the XDG data folders.
  std::vector<std::filesystem::path> ResourceDirs() const;
  // The first resource whose relative path matches, each component compared
  // without regard to case ("Help/English.chm").
  std::optional<std::filesystem::path> FindResource(const std::string& relative) const;

private:
  std::filesystem::path appPath_;
  std::string exeBase_;
  std::filesystem::path dataPath_;
};

// The entry of dir named name, without regard to ASCII case; an exact match
// wins.
std::optional<std::filesystem::path> FindEntryNoCase(const std::filesystem::path& dir,
                                                     const std::string& name);

// A file name made from outside text, as SanitizeFileName makes it; an
// empty text stays empty.
std::string SanitiseFileName(const std::string& text);

// True when path lies below folder (not the folder itself), after resolving
// "..", symbolic links and, for stored Windows paths, "\" as "/".
bool IsInsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

// A stored path with "\" read as "/".
std::filesystem::path StoredPath(const std::string& text);
// A stored or typed file name; extension (".cfg") is added only to a name
// without one, so that the file chosen is the file used.
std::filesystem::path StoredPathWithExtension(const std::string& text, const char* extension);
