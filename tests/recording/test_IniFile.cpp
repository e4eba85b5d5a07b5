#include "recording/IniFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "recording/FileIo.h"
#include "recording/FormatProfile.h"

namespace fs = std::filesystem;

namespace {

class IniFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vindrel-ini-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    path_ = (dir_ / "test.ini").string();
    TFormatProfile::SetCurrent(TFormatProfile::Pinned());
  }
  void TearDown() override {
    TFormatProfile::SetCurrent(TFormatProfile::Pinned());
    fs::remove_all(dir_);
  }

  void put(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  std::string contents() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Everything in the folder but the file itself: leftover temporary files.
  std::vector<std::string> strays() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path() != path_ && !fs::is_symlink(e.path())) out.push_back(e.path().filename().string());
    return out;
  }

  fs::path dir_;
  std::string path_;
};

}  // namespace

TEST_F(IniFileTest, NamesIgnoreCaseAndOrderIsKept) {
  put("; settings\n[Main]\nIniID=Vindrel Ini "
      "File\nLeft=10\n\n[ConfigFiles]\nCfgFile0=/a.cfg\nCfgFile1=/b.cfg\n");
  TIniFile ini(path_);
  EXPECT_EQ(ini.ReadString("MAIN", "iniid"), "Vindrel Ini File");
  EXPECT_EQ(ini.ReadInteger("main", "LEFT", 0), 10);
  EXPECT_EQ(ini.ReadString("Main", "Missing", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("Nowhere", "Left", "dflt"), "dflt");
  EXPECT_TRUE(ini.SectionExists("configfiles"));
  EXPECT_TRUE(ini.ValueExists("CONFIGFILES", "cfgfile1"));
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Main", "ConfigFiles"}));
  EXPECT_EQ(ini.ReadSection("configFiles"), (std::vector<std::string>{"CfgFile0", "CfgFile1"}));

  // Writing under another spelling replaces the value in place.
  ini.WriteString("MAIN", "LEFT", "20");
  EXPECT_EQ(contents(),
            "; settings\n[Main]\nIniID=Vindrel Ini "
            "File\nLeft=20\n\n[ConfigFiles]\nCfgFile0=/a.cfg\nCfgFile1=/b.cfg\n");
}

TEST_F(IniFileTest, NewKeyEndsItsSectionAndNewSectionEndsTheFile) {
  put("[A]\nx=1\n\n; about B\n[B]\ny=2\n");
  TIniFile ini(path_);
  ini.WriteString("A", "z", "3");
  ini.WriteString("C", "w", "4");
  ini.WriteString("b", "v", "5");
  EXPECT_EQ(contents(), "[A]\nx=1\nz=3\n\n; about B\n[B]\ny=2\nv=5\n[C]\nw=4\n");
  EXPECT_EQ(TIniFile(path_).ReadSection("A"), (std::vector<std::string>{"x", "z"}));
}

TEST_F(IniFileTest, ValuesKeepEqualsAndSemicolons) {
  put("[S]\nKey = a=b ; c\nPath=C:\\x;y\n");
  TIniFile ini(path_);
  EXPECT_EQ(ini.ReadString("S", "Key"), "a=b ; c");
  EXPECT_EQ(ini.ReadString("S", "Path"), "C:\\x;y");
  ini.WriteString("S", "New", "p=q;r");
  EXPECT_EQ(TIniFile(path_).ReadString("S", "New"), "p=q;r");
  // A line break in a value must not start a key or section of its own.
  ini.WriteString("S", "Caption", "one\n[Main]\r\nIniID=x");
  TIniFile again(path_);
  EXPECT_EQ(again.ReadString("S", "Caption"), "one [Main]  IniID=x");
  EXPECT_FALSE(again.SectionExists("Main"));
}

TEST_F(IniFileTest, LineEndsAndEncodings) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string scale;      // value of [S] Scale as read
    std::string rewritten;  // the file after writing [S] N=1
  } cases[] = {
      {"LF", "[S]\nScale=C\n", "C", "[S]\nScale=C\nN=1\n"},
      {"CRLF", "[S]\r\nScale=C\r\n", "C", "[S]\r\nScale=C\r\nN=1\r\n"},
      {"no final line end", "[S]\nScale=C", "C", "[S]\nScale=C\nN=1\n"},
      {"Windows-1252",
       "[S]\r\nScale=\xB0"
       "C\r\n",
       "\xC2\xB0"
       "C",
       "[S]\r\nScale=\xC2\xB0"
       "C\r\nN=1\r\n"},
      {"CR CR LF", "[S]\r\r\nScale=C\r\r\n", "C", "[S]\r\nScale=C\r\nN=1\r\n"},
      {"one Windows-1252 line among UTF-8 ones",
       "[S]\nScale=\xC2\xB0"
       "C\nOld=\xB0"
       "F\n",
       "\xC2\xB0"
       "C",
       "[S]\nScale=\xC2\xB0"
       "C\nOld=\xC2\xB0"
       "F\nN=1\n"},
      {"UTF-8 with BOM",
       "\xEF\xBB\xBF[S]\nScale=\xC2\xB0"
       "C\n",
       "\xC2\xB0"
       "C",
       "[S]\nScale=\xC2\xB0"
       "C\nN=1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(c.bytes);
    TIniFile ini(path_);
    EXPECT_EQ(ini.ReadString("S", "Scale"), c.scale);
    ini.WriteInteger("S", "N", 1);
    EXPECT_EQ(contents(), c.rewritten);
  }
}

TEST_F(IniFileTest, TypedValues) {
  put("[T]\nI1=42\nI2=-7\nI3=+5\nI4=4x\nI5=\nI6=99999999999\nB1=1\nB2=0\nB3=2\nB4=yes\n"
      "F1=1.5\nF2=1,5\nF3=-2e3\nF4=abc\nF5=1.2.3\nF6=nan\nF7=inf\nF8=-Infinity\nF9=1e999\n");
  TIniFile ini(path_);
  struct IntCase {
    const char* key;
    int expected;
  } ints[] = {{"I1", 42}, {"I2", -7}, {"I3", 5}, {"I4", -1}, {"I5", -1}, {"I6", -1}, {"None", -1}};
  for (const IntCase& c : ints) EXPECT_EQ(ini.ReadInteger("T", c.key, -1), c.expected) << c.key;

  EXPECT_TRUE(ini.ReadBool("T", "B1", false));
  EXPECT_FALSE(ini.ReadBool("T", "B2", true));
  EXPECT_TRUE(ini.ReadBool("T", "B3", false));
  EXPECT_TRUE(ini.ReadBool("T", "B4", true));  // not an integer: the default
  EXPECT_FALSE(ini.ReadBool("T", "B4", false));

  struct FloatCase {
    const char* key;
    double expected;
  } floats[] = {{"F1", 1.5}, {"F2", 1.5}, {"F3", -2000.0}, {"F4", 9.0}, {"F5", 9.0},
                {"F6", 9.0}, {"F7", 9.0},    {"F8", 9.0},     {"F9", 9.0}};
  for (const FloatCase& c : floats) EXPECT_EQ(ini.ReadFloat("T", c.key, 9.0), c.expected) << c.key;

  TFormatProfile comma = TFormatProfile::Pinned();
  comma.DecimalSeparator = ",";
  TFormatProfile::SetCurrent(comma);
  ini.WriteBool("W", "On", true);
  ini.WriteBool("W", "Off", false);
  ini.WriteFloat("W", "Single", 0.1f);
  ini.WriteFloat("W", "Double", 2147483648.25);
  ini.WriteFloat("W", "Limit", 20.0f);
  EXPECT_NE(contents().find("[W]\nOn=1\nOff=0\nSingle=0,1\nDouble=2147483648,25\nLimit=20\n"),
            std::string::npos);
  TFormatProfile::SetCurrent(TFormatProfile::Pinned());
  TIniFile again(path_);
  EXPECT_EQ(static_cast<float>(again.ReadFloat("W", "Single")), 0.1f);
  EXPECT_EQ(again.ReadFloat("W", "Double"), 2147483648.25);
}

TEST_F(IniFileTest, EraseSectionAndDeleteKey) {
  put("[A]\nx=1\ny=2\nX=dup\n[B]\nz=3\n[C]\n");
  TIniFile ini(path_);
  EXPECT_EQ(ini.ReadString("A", "x"), "1");  // the first of a repeated key counts
  ini.DeleteKey("A", "X");
  ini.EraseSection("b");
  EXPECT_EQ(contents(), "[A]\ny=2\n[C]\n");
  EXPECT_FALSE(ini.ValueExists("A", "x"));
  EXPECT_FALSE(ini.SectionExists("B"));
  ini.WriteString("B", "z", "4");  // comes back at the end
  EXPECT_EQ(contents(), "[A]\ny=2\n[C]\n[B]\nz=4\n");
}

TEST_F(IniFileTest, WriteReplacesAtomicallyAndKeepsMode) {
  put("[A]\nx=1\n");
  ASSERT_EQ(chmod(path_.c_str(), 0640), 0);
  struct stat before {
  }, after{};
  ASSERT_EQ(stat(path_.c_str(), &before), 0);
  TIniFile ini(path_);
  ini.WriteString("A", "x", "2");
  ASSERT_EQ(stat(path_.c_str(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino);  // a new file renamed over the old one
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_TRUE(strays().empty());

  // The settings file is private, whether new or found open to others.
  const std::string settings = (dir_ / "settings.ini").string();
  for (const bool existed : {false, true}) {
    if (existed) {
      ASSERT_EQ(chmod(settings.c_str(), 0644), 0);
    }
    TIniFile created(settings);
    created.SetFileMode(0600);
    created.WriteString("Main", "Left", existed ? "2" : "1");
    ASSERT_EQ(stat(settings.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0600u) << existed;
  }

  // Through a symbolic link the target is replaced and the link stays.
  const fs::path link = dir_ / "link.ini";
  fs::create_symlink(path_, link);
  TIniFile viaLink(link.string());
  viaLink.WriteString("A", "x", "3");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(TIniFile(path_).ReadString("A", "x"), "3");
}

TEST_F(IniFileTest, BatchedWritesReachTheFileAtEndUpdate) {
  TIniFile ini(path_);
  ini.BeginUpdate();
  ini.BeginUpdate();
  for (int i = 0; i < 100; ++i) ini.WriteInteger("S", std::string("K").append(std::to_string(i)), i);
  ini.EndUpdate();
  EXPECT_FALSE(fs::exists(path_));
  ini.EndUpdate();
  TIniFile again(path_);
  EXPECT_EQ(again.ReadSection("S").size(), 100u);
  EXPECT_EQ(again.ReadInteger("S", "K99"), 99);
}

TEST_F(IniFileTest, FailedWriteKeepsTheOldFile) {
  const std::string old = "[A]\nx=1\n";
  put(old);
  TIniFile ini(path_);

  // A file-size limit makes the write fail even for root.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string message;
  try {
    ini.WriteString("A", "x", std::string(200, 'v'));
  } catch (const EIniFileError& e) {
    message = e.what();
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_NE(message.find(path_), std::string::npos) << message;
  EXPECT_EQ(contents(), old);
  EXPECT_TRUE(strays().empty());

  // A folder that does not exist.
  TIniFile nowhere((dir_ / "missing" / "x.ini").string());
  EXPECT_THROW(nowhere.WriteString("A", "x", "1"), EIniFileError);
}

// What a save cut off by a crash leaves is removed at the next start; a
// save of a process still running keeps its file.
TEST_F(IniFileTest, TemporaryFilesOfACutOffSaveAreRemoved) {
  const pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string dead = "." + std::string("test.ini.") + std::to_string(gone) + ".3.tmp";
  const std::string alive = ".test.ini." + std::to_string(getpid()) + ".0.tmp";
  for (const std::string& name : {dead, alive, std::string(".x.tmp"), std::string("notes.1.2.tmp")})
    std::ofstream(dir_ / name) << "partial";
  EXPECT_EQ(RemoveStaleTemps(dir_.string()), 1);
  EXPECT_FALSE(fs::exists(dir_ / dead));
  EXPECT_TRUE(fs::exists(dir_ / alive));
  EXPECT_TRUE(fs::exists(dir_ / ".x.tmp"));
  EXPECT_TRUE(fs::exists(dir_ / "notes.1.2.tmp"));
}

TEST_F(IniFileTest, MissingFileIsEmptyUnreadableFileThrows) {
  TIniFile missing(path_);
  EXPECT_TRUE(missing.ReadSections().empty());
  EXPECT_FALSE(fs::exists(path_));                       // reading creates nothing
  EXPECT_THROW(TIniFile(dir_.string()), EIniFileError);  // a folder cannot be read

  // Neither blocks nor reads without end.
  const fs::path fifo = dir_ / "fifo.ini", zero = dir_ / "zero.ini", big = dir_ / "big.ini";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", zero);
  std::ofstream(big) << "[A]\n" << std::string(TIniFile::MaxFileSize, ';') << "\n";
  for (const fs::path& p : {fifo, zero, big}) {
    SCOPED_TRACE(p.filename().string());
    const auto start = std::chrono::steady_clock::now();
    try {
      TIniFile special(p.string());
      ADD_FAILURE() << "read";
    } catch (const EIniFileError& e) {
      EXPECT_NE(std::string(e.what()).find(p == big ? "File too large" : "not a regular file"), std::string::npos)
          << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  }
}

TEST(TextEncoding, Windows1252RoundTrip) {
  // Every byte maps to a character and back.
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = Cp1252ToUtf8(all);
  EXPECT_TRUE(IsValidUtf8(utf8));
  EXPECT_EQ(Utf8ToCp1252(utf8), all);
  EXPECT_EQ(Cp1252ToUtf8("\x80\xB0"), "\xE2\x82\xAC\xC2\xB0");  // euro, degree
  EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC\xC2\xB0"
                         "C"),
            "\x80\xB0"
            "C");
  EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");  // not in Windows-1252

  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));      // overlong
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // surrogate
  EXPECT_FALSE(IsValidUtf8("\xC2"));          // cut short
  EXPECT_EQ(DecodeText("25\xB0"
                       "C"),
            "25\xC2\xB0"
            "C");
}
