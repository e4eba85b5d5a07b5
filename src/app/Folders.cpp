#include "app/Folders.h"

#include "recording/FileNames.h"
#include "recording/NameCompare.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// $HOME, else this user's home in the user database; empty when neither
// names one. Never a shared folder: another user could make it first.
std::string HomeFolder() {
  if (std::string home = Env("HOME"); !home.empty()) return home;
  struct passwd pw {};
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return "";
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" from the user-dirs file.
std::string UserDirsDocuments(const std::string& home) {
  std::string config = Env("XDG_CONFIG_HOME");
  if (config.empty()) config = home + "/.config";
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_DOCUMENTS_DIR=";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0) continue;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
    if (!v.empty() && v[0] == '/') return v;
  }
  return "";
}

}  // namespace

TFolders::TFolders(fs::path appPath, std::string exeBase, fs::path dataPath)
    : appPath_(std::move(appPath)), exeBase_(std::move(exeBase)), dataPath_(std::move(dataPath)) {}

TFolders TFolders::FromExecutable() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) exe = fs::current_path() / "zentavovindrel";
  std::string base = exe.stem().string();
  return TFolders(exe.parent_path(), base, DefaultDataPath(base));
}

fs::path TFolders::DefaultDataPath(const std::string& exeBase) {
  std::string docs = Env("XDG_DOCUMENTS_DIR");
  if (docs.empty()) {
    const std::string home = HomeFolder();
    if (home.empty())
      throw std::runtime_error("No home folder for the data: HOME is not set and the user database names none");
    docs = UserDirsDocuments(home);
    if (docs.empty()) docs = home + "/Documents";
  }
  return fs::path(docs) / exeBase;
}

std::vector<fs::path> TFolders::ResourceDirs() const {
  std::vector<fs::path> dirs{appPath_, appPath_.parent_path() / "share" / Lower(exeBase_)};
  std::string dataHome = Env("XDG_DATA_HOME");
  if (const std::string home = HomeFolder(); dataHome.empty() && !home.empty()) dataHome = home + "/.local/share";
  if (!dataHome.empty()) dirs.push_back(fs::path(dataHome) / Lower(exeBase_));
  std::string dataDirs = Env("XDG_DATA_DIRS");
  if (dataDirs.empty()) dataDirs = "/usr/local/share:/usr/share";
  size_t start = 0;
  while (start <= dataDirs.size()) {
    size_t end = dataDirs.find(':', start);
    if (end == std::string::npos) end = dataDirs.size();
    if (end > start) dirs.push_back(fs::path(dataDirs.substr(start, end - start)) / Lower(exeBase_));
    start = end + 1;
  }
  return dirs;
}

std::optional<fs::path> TFolders::FindResource(const std::string& relative) const {
  for (const fs::path& root : ResourceDirs()) {
    std::optional<fs::path> at = root;
    for (const fs::path& part : StoredPath(relative)) {
      if (part.empty() || part == "/" || part == ".") continue;
      if (part == "..") {
        at.reset();  // resources never reach out of their folder
        break;
      }
      at = FindEntryNoCase(*at, part.string());
      if (!at) break;
    }
    if (at && *at != root) return at;
  }
  return std::nullopt;
}

std::optional<fs::path> FindEntryNoCase(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  if (fs::exists(dir / name, ec)) return dir / name;
  std::optional<fs::path> found;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    // The smallest matching name, so that the choice does not depend on
    // the order of the directory.
    if (SameName(entry, name) && (!found || entry < found->filename().string()))
      found = it->path();
  }
  return found;
}

std::string SanitiseFileName(const std::string& text) {
  // Empty stays empty: callers put their default name in its place.
  return text.empty() ? std::string() : SanitizeFileName(text);
}

fs::path StoredPath(const std::string& text) {
  std::string s = text;
  std::replace(s.begin(), s.end(), '\\', '/');
  return fs::path(s);
}

fs::path StoredPathWithExtension(const std::string& text, const char* extension) {
  fs::path p = StoredPath(text);
  if (!p.has_extension()) p += extension;
  return p;
}

bool IsInsideFolder(const fs::path& path, const fs::path& folder) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) return false;
  fs::path f = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  if (ec) return false;
  auto [fi, pi] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
  // Trailing "/" of a folder shows as an empty last component.
  bool folderConsumed = fi == f.end() || (std::next(fi) == f.end() && fi->empty());
  if (!folderConsumed) return false;
  for (; pi != p.end(); ++pi)
    if (!pi->empty()) return true;
  return false;
}
