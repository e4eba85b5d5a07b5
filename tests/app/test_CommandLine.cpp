#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

const std::filesystem::path Configs = "/data/Configurations";

struct TCase {
  const char* Name;
  std::vector<std::string> Args;
  std::function<void(TCommandLine&)> Expect;  // what differs from an empty command line
};

const TCase Cases[] = {
    {"nothing", {}, [](TCommandLine&) {}},
    {"bare configuration name goes to the configuration folder", {"/C:plant"},
     [](TCommandLine& c) { c.CfgFile = "/data/Configurations/plant.cfg"; }},
    {"configuration with folder and extension is kept", {"/c:/home/op/Line A.CFG"},
     [](TCommandLine& c) { c.CfgFile = "/home/op/Line A.CFG"; }},
    {"configuration with a folder gets only the extension", {"/C:cfgs/plant"},
     [](TCommandLine& c) { c.CfgFile = "cfgs/plant.cfg"; }},
    {"settings file gets its extension, case kept", {"/i:/tmp/My"},
     [](TCommandLine& c) { c.IniFile = "/tmp/My.ini"; }},
    {"settings file with an extension", {"/I:other.conf"}, [](TCommandLine& c) { c.IniFile = "other.conf"; }},
    {"log level", {"/D:5"}, [](TCommandLine& c) { c.LogLevel = 5; }},
    {"a log level that is no number is ignored", {"/D:five"}, [](TCommandLine&) {}},
    {"a log level with trailing text is ignored", {"/D:5x"}, [](TCommandLine&) {}},
    {"later options override earlier ones", {"/D:2", "/C:a", "/D:7", "/C:b"},
     [](TCommandLine& c) {
       c.CfgFile = "/data/Configurations/b.cfg";
       c.LogLevel = 7;
     }},
    {"options are prefixes of their argument", {"/MULTI", "/NTRx", "/DIAGNOSE"},
     [](TCommandLine& c) { c.MultiSensor = c.NoRetries = c.Diagnostic = true; }},
    {"an option counts only at the start", {"x/M", " /NTR", "-/DIAG"}, [](TCommandLine&) {}},
    {"/DIAG is no log level", {"/DIAG"}, [](TCommandLine& c) { c.Diagnostic = true; }},
    {"language without regard to case", {"/lgerman.lng"}, [](TCommandLine& c) { c.LanguageFile = "german.lng"; }},
    {"language with a colon like the other file options", {"/L:French.LNG"},
     [](TCommandLine& c) { c.LanguageFile = "French.LNG"; }},
    {"no retries and multi-sensor", {"/ntr", "/m"}, [](TCommandLine& c) { c.NoRetries = c.MultiSensor = true; }},
    {"unknown arguments are ignored", {"plant.cfg", "/X"}, [](TCommandLine&) {}},
};

}  // namespace

TEST(CommandLine, Table) {
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    TCommandLine e;
    c.Expect(e);
    const TCommandLine r = ParseCommandLine(c.Args, Configs);
    EXPECT_EQ(r.IniFile, e.IniFile);
    EXPECT_EQ(r.CfgFile, e.CfgFile);
    EXPECT_EQ(r.LogLevel, e.LogLevel);
    EXPECT_EQ(r.MultiSensor, e.MultiSensor);
    EXPECT_EQ(r.Diagnostic, e.Diagnostic);
    EXPECT_EQ(r.NoRetries, e.NoRetries);
    EXPECT_EQ(r.LanguageFile, e.LanguageFile);
  }
}

// The file manager hands over a configuration as a plain path (absolute, or
// relative to the working folder), which beats any option it may look like.
TEST(CommandLine, AnExistingFileIsTheConfiguration) {
  std::string t = (std::filesystem::temp_directory_path() / "vindrel-cmdline-XXXXXX").string();
  const std::filesystem::path dir = mkdtemp(t.data());
  const std::filesystem::path file = dir / "Mill 2.cfg";
  std::ofstream(file) << "[Main]\n";
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  const TCommandLine relative = ParseCommandLine({"Mill 2.cfg", "/NTR"}, Configs);
  std::filesystem::current_path(before);
  EXPECT_EQ(relative.CfgFile, file.string());
  EXPECT_TRUE(relative.NoRetries);

  const TCommandLine absolute = ParseCommandLine({"/C:other", file.string()}, Configs);
  EXPECT_EQ(absolute.CfgFile, file.string());
  EXPECT_FALSE(absolute.MultiSensor);
  // A folder is no configuration.
  EXPECT_EQ(ParseCommandLine({dir.string()}, Configs).CfgFile, std::nullopt);
  std::filesystem::remove_all(dir);
}
