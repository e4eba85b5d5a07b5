#include "app/HistoryDelete.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A device setup file as the device base writes it: the 48-byte header and
// the blocks.
std::string SetupFile(const std::string& family, std::vector<uint32_t> blocks, uint32_t version = 1) {
  std::string id = family + "-Device Structure File" + std::string("\x1a\0", 2);
  std::string h(48, '\0');
  h[0] = static_cast<char>(id.size());
  h.replace(1, id.size(), id);
  auto put = [&](size_t off, uint32_t v) {
    for (int i = 0; i < 4; ++i) h[off + i] = static_cast<char>(v >> (8 * i));
  };
  put(28, version);
  std::string body;
  for (size_t i = 0; i < blocks.size(); ++i) {
    put(32 + 4 * i, blocks[i]);
    body += std::string(blocks[i], 'b');
  }
  return h + body;
}

struct HistoryDelete : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "vindrel-hdel-XXXXXX").string();
    dir = mkdtemp(t.data());
    fs::create_directories(dir / "data" / "Configurations");
    fs::create_directories(dir / "outside");
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path Write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  fs::path Config(const std::string& name, const std::string& devSetupPath) {
    return Write(dir / "data" / "Configurations" / name,
                 "[Main]\nIniID=Vindrel Cfg File\n[ComSocket1]\nCaption=Loop 1\nDevSetupPath=" +
                     devSetupPath + "\n");
  }
  THistoryDelete Deleter(std::vector<fs::path> files) {
    std::vector<std::string> names;
    for (const fs::path& f : files) names.push_back(f.string());
    return THistoryDelete(names);
  }
};

}  // namespace

TEST(DeviceSetupHeader, OnlyTrueSetupFilesAreRecognised) {
  fs::path d = fs::temp_directory_path() / ("vindrel-hdr-" + std::to_string(getpid()));
  fs::create_directories(d);
  std::string good = SetupFile("QJ", {10, 0, 4});
  struct TCase {
    const char* name;
    std::string bytes;
    bool expected;
  } cases[] = {
      {"qj", good, true},
      {"zkv", SetupFile("ZKV", {3}), true},
      {"header only", SetupFile("WQ", {}), true},
      {"trailing bytes", good + "x", true},  // read like that too
      {"cut short", good.substr(0, good.size() - 1), false},
      {"header cut", good.substr(0, 40), false},
      {"version 2", SetupFile("QJ", {10}, 2), false},
      {"no family", SetupFile("", {1}), false},
      {"base text", SetupFile("??", {1}), false},
      {"text file", std::string(60, 'a'), false},
      {"config", "[Main]\nIniID=Vindrel Cfg File\n[ComSocket1]\nDevSetupPath=x\n", false},
  };
  for (const TCase& c : cases) {
    fs::path f = d / c.name;
    std::ofstream(f, std::ios::binary) << c.bytes;
    EXPECT_EQ(IsDeviceSetupFile(f), c.expected) << c.name;
  }
  fs::create_symlink(d / "qj", d / "link");
  EXPECT_FALSE(IsDeviceSetupFile(d / "link"));
  fs::remove_all(d);
}

TEST_F(HistoryDelete, DeletesOnlyDeviceSetupFilesAndAnEmptyFolder) {
  fs::path devs = dir / "data" / "Configurations" / "run_devices";
  fs::path cfgA = Config("run.cfg", "run_devices\\");  // relative, Windows separators
  Write(devs / "Loop 1_Kiln.dsqj", SetupFile("QJ", {8}));
  Write(devs / "Loop 1_Oven.dszkv", SetupFile("ZKV", {2, 2}));
  Write(devs / "notes.txt", "keep me");

  fs::path own = dir / "data" / "Configurations" / "two.5_devices";
  fs::path cfgB = Config("two.5.cfg", own.string() + "/");  // absolute
  Write(own / "Loop 2_A.dsqj", SetupFile("QJ", {8}));

  THistoryDelete del = Deleter({cfgA, cfgB});
  EXPECT_EQ(del.WhatGoes({0, 1}), (std::vector<std::string>{cfgB.string(), own.string(), cfgA.string(),
                                                             devs.string()}));
  del.Delete({0, 1});
  EXPECT_TRUE(del.Entries().empty());
  EXPECT_FALSE(fs::exists(cfgA));
  EXPECT_FALSE(fs::exists(cfgB));
  EXPECT_FALSE(fs::exists(devs / "Loop 1_Kiln.dsqj"));
  EXPECT_FALSE(fs::exists(devs / "Loop 1_Oven.dszkv"));
  EXPECT_TRUE(fs::exists(devs / "notes.txt"));  // so the folder stays
  EXPECT_FALSE(fs::exists(own));                // emptied, so removed
}

// Only a configuration's own folder ("<name>_devices" beside it) can go,
// whatever the file names, and never through a link.
TEST_F(HistoryDelete, ConfigurationCannotSteerTheDeletionElsewhere) {
  fs::path victim = Write(dir / "outside" / "precious.dsqj", SetupFile("QJ", {8}));
  fs::path victim2 = Write(dir / "data" / "Configurations" / "other.dsqj", SetupFile("QJ", {8}));
  fs::create_directory_symlink(dir / "outside", dir / "data" / "Configurations" / "link_devices");
  const std::string paths[] = {
      (dir / "outside").string(),
      "../../outside",
      "run_devices",
      "link_devices",
      ".",  // the configuration folder itself
      (dir / "data").string(),
  };
  std::vector<fs::path> cfgs;
  for (size_t i = 0; i < std::size(paths); ++i)
    cfgs.push_back(Config("c" + std::to_string(i) + ".cfg", paths[i]));
  cfgs.push_back(Config("link.cfg", "link_devices"));
  fs::path devs = dir / "data" / "Configurations" / "run_devices";
  Write(devs / "x.dsqj", SetupFile("QJ", {8}));

  THistoryDelete del = Deleter(cfgs);
  std::vector<size_t> all;
  for (size_t i = 0; i < cfgs.size(); ++i) all.push_back(i);
  del.Delete(all);
  EXPECT_TRUE(del.Entries().empty());
  for (const fs::path& c : cfgs) EXPECT_FALSE(fs::exists(c)) << c;
  EXPECT_TRUE(fs::exists(victim));
  EXPECT_TRUE(fs::exists(victim2));
  EXPECT_TRUE(fs::exists(devs / "x.dsqj"));
  EXPECT_TRUE(fs::exists(dir / "outside"));
}

// A hand-made copy names its original's folder as its own does.
TEST_F(HistoryDelete, AFolderAnotherConfigurationNamesStays) {
  fs::path devs = dir / "data" / "Configurations" / "orig_devices";
  fs::path setup = Write(devs / "Loop 1_Kiln.dsqj", SetupFile("QJ", {8}));
  fs::path orig = Config("orig.cfg", devs.string() + "/");
  fs::path copy = Config("orig.5", devs.string() + "/");  // its own folder is orig_devices too

  // The original loaded, not in the list: deleting the copy leaves the folder.
  THistoryDelete loaded({copy.string()}, {devs.string() + "/"});
  EXPECT_EQ(loaded.WhatGoes({0}), std::vector<std::string>{copy.string()});
  loaded.Delete({0});
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_TRUE(fs::exists(setup));

  // The original only in the list: the same; once it goes itself, the folder goes.
  copy = Config("orig.5", "orig_devices");
  THistoryDelete listed = Deleter({orig, copy});
  listed.Delete({1});
  EXPECT_TRUE(fs::exists(setup));
  listed.Delete({0});
  EXPECT_FALSE(fs::exists(devs));
}

TEST_F(HistoryDelete, SelectedEntriesGoTheOthersStay) {
  fs::path a = Config("a.cfg", ""), b = Config("b.cfg", ""), c = Config("c.cfg", "");
  fs::path gone = dir / "data" / "Configurations" / "gone.cfg";  // deleted meanwhile
  THistoryDelete del = Deleter({a, b, gone, c});
  del.Delete({3, 0, 2, 2, 17});
  ASSERT_EQ(del.Entries().size(), 1u);
  EXPECT_EQ(del.Entries()[0], b.string());
  EXPECT_TRUE(fs::exists(b));
  EXPECT_FALSE(fs::exists(a));
  EXPECT_FALSE(fs::exists(c));
}

TEST_F(HistoryDelete, SetupFilesStayWhenTheConfigurationCannotBeDeleted) {
  fs::path cfg = Config("locked.cfg", "locked_devices");
  fs::path setup = Write(dir / "data" / "Configurations" / "locked_devices" / "a.dsqj",
                         SetupFile("QJ", {8}));
  // Root ignores folder permissions; the immutable flag stops it too.
  bool locked = false;
  int fd = open(cfg.c_str(), O_RDONLY);
  int flags = 0;
  if (geteuid() == 0) {
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      int f = flags | FS_IMMUTABLE_FL;
      locked = ioctl(fd, FS_IOC_SETFLAGS, &f) == 0;
    }
  } else {
    locked = chmod(cfg.parent_path().c_str(), 0555) == 0;
  }
  if (!locked) {
    if (fd >= 0) close(fd);
    GTEST_SKIP() << "cannot make a file undeletable here";
  }

  THistoryDelete del = Deleter({cfg});
  std::vector<std::string> refused;
  del.OnCantDelete = [&](const std::string& f) { refused.push_back(f); };
  del.Delete({0});

  if (geteuid() == 0)
    ioctl(fd, FS_IOC_SETFLAGS, &flags);
  else
    chmod(cfg.parent_path().c_str(), 0755);
  close(fd);

  EXPECT_EQ(refused, std::vector<std::string>{cfg.string()});
  ASSERT_EQ(del.Entries().size(), 1u);
  EXPECT_TRUE(fs::exists(cfg));
  EXPECT_TRUE(fs::exists(setup));
}
