#include "app/Folders.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct TTempDir {
  fs::path path;
  TTempDir() {
    std::string t = (fs::temp_directory_path() / "vindrel-folders-XXXXXX").string();
    path = mkdtemp(t.data());
  }
  ~TTempDir() { fs::remove_all(path); }
};

void Touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "x";
}

}  // namespace

TEST(Folders, ResourcesAreFoundWithoutRegardToCase) {
  TTempDir t;
  Touch(t.path / "bin" / "HELP" / "Deutsch.LNG");
  Touch(t.path / "share" / "zentavovindrel" / "Help" / "English.chm");
  Touch(t.path / "secret.txt");
  TFolders f(t.path / "bin", "zentavovindrel", t.path / "data");

  EXPECT_EQ(f.FindResource("Help/deutsch.lng"), t.path / "bin" / "HELP" / "Deutsch.LNG");
  EXPECT_EQ(f.FindResource("help\\DEUTSCH.lng"), t.path / "bin" / "HELP" / "Deutsch.LNG");
  EXPECT_EQ(f.FindResource("Help/english.CHM"),
            t.path / "share" / "zentavovindrel" / "Help" / "English.chm");
  EXPECT_FALSE(f.FindResource("Help/Missing.lng"));
  EXPECT_FALSE(f.FindResource("../secret.txt"));
  EXPECT_FALSE(f.FindResource("Help/../../secret.txt"));
}

TEST(Folders, DataPathFollowsTheDocumentsFolder) {
  const char* old = std::getenv("XDG_DOCUMENTS_DIR");
  std::string saved = old ? old : "";
  setenv("XDG_DOCUMENTS_DIR", "/srv/docs", 1);
  EXPECT_EQ(TFolders::DefaultDataPath("zentavovindrel"), fs::path("/srv/docs/zentavovindrel"));
  if (old)
    setenv("XDG_DOCUMENTS_DIR", saved.c_str(), 1);
  else
    unsetenv("XDG_DOCUMENTS_DIR");
}

// Without HOME the home folder comes from the user database, never from a
// shared temporary folder.
TEST(Folders, DataFolderWithoutHomeIsInTheUsersHome) {
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  const char* docs = std::getenv("XDG_DOCUMENTS_DIR");
  const std::string savedDocs = docs ? docs : "";
  unsetenv("HOME");
  unsetenv("XDG_DOCUMENTS_DIR");
  if (const passwd* pw = getpwuid(getuid())) {
    const fs::path data = TFolders::DefaultDataPath("zentavovindrel");
    EXPECT_EQ(data.string().rfind(pw->pw_dir, 0), 0u) << data;
    EXPECT_EQ(data.filename(), "zentavovindrel");
  } else {
    EXPECT_THROW(TFolders::DefaultDataPath("zentavovindrel"), std::runtime_error);  // no home at all
  }
  if (home) setenv("HOME", savedHome.c_str(), 1);
  if (docs) setenv("XDG_DOCUMENTS_DIR", savedDocs.c_str(), 1);
}

TEST(Folders, SanitiseFileName) {
  const std::pair<const char*, const char*> cases[] = {
      {"Loop 1", "Loop 1"},           {"../../etc/passwd", "____etc_passwd"},
      {"a\\b", "a_b"},                {"C:*?\"<>|", "C_______"},
      {"tab\there", "tab_here"},      {"..", "_"},
      {".", "_"},                     {"Ofen.Zone 2", "Ofen.Zone 2"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(SanitiseFileName(in), out) << in;
}

TEST(Folders, IsInsideFolder) {
  TTempDir t;
  fs::create_directories(t.path / "cfg" / "run_devices");
  fs::create_directories(t.path / "elsewhere");
  fs::create_symlink(t.path / "elsewhere", t.path / "cfg" / "link");
  const fs::path cfg = t.path / "cfg";
  EXPECT_TRUE(IsInsideFolder(cfg / "run_devices", cfg));
  EXPECT_TRUE(IsInsideFolder(cfg / "run_devices/", cfg / ""));
  EXPECT_TRUE(IsInsideFolder(cfg / "not-yet", cfg));
  EXPECT_FALSE(IsInsideFolder(cfg, cfg));
  EXPECT_FALSE(IsInsideFolder(cfg / "run_devices" / ".." / "..", cfg));
  EXPECT_FALSE(IsInsideFolder(cfg / "link", cfg));  // a link out of the folder
  EXPECT_FALSE(IsInsideFolder(t.path / "cfg-other", cfg));
  EXPECT_EQ(StoredPath("C:\\data\\x_devices\\"), fs::path("C:/data/x_devices/"));
}
