#include "app/ProgramSettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ConfigTestSupport.h"
#include "app/AccessLock.h"
#include "app/PasswordHash.h"
#include "serial/SerialPortMap.h"

using namespace cfgtest;

namespace {

const fs::path ShippedTemplate = fs::path(__FILE__).parent_path() / "../../resources/zentavovindrel.ini";

mode_t ModeOf(const fs::path& p) {
  struct stat st {};
  stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

struct TSettingsFixture : ::testing::Test {
  TTempDir temp;
  fs::path iniFile = temp.path / "zentavovindrel.ini";
  TTestHost host;
  TAccessLock lock{[] { return int64_t(0); }, 1000};
  TProgramSettings settings{lock};

  void TearDown() override { TSerialPortMap::Clear(); }

  TSettingsFormat LoadText(const std::string& text, TProgramSettings& into, TTestHost& h) {
    WriteFile(iniFile, text);
    return into.LoadFromIniFile(*OpenSettingsFile(iniFile.string()), h);
  }
};

}  // namespace

TEST_F(TSettingsFixture, SettingsRoundTripInTheirOrderWithPasswordsHashed) {
  host.WindowBounds = {1, 2, 1280, 1000};
  host.Error = true;
  host.ToolBar = false;
  host.ToolLeft = 11;
  host.ToolTop = 3;
  host.Language = (temp.path / "Help" / "Deutsch.lng").string();
  settings.ProtocolName = "HART";
  settings.ComNumber = 4;
  settings.MultiSensor = true;
  settings.BaudRateIdx = 5;
  WriteFile(temp.path / "a.cfg", "");
  WriteFile(temp.path / "B.cfg", "");
  settings.RecentFiles = {(temp.path / "a.cfg").string(), (temp.path / "B.cfg").string()};
  lock.Hold().SetHoldTime(5000);
  lock.SetPassword(0, "Admin secret");
  lock.SetPassword(2, "op2");
  lock.SetRights(1, 7);
  TSerialPortMap::Assign(3, "/dev/serial/by-id/usb-adapter-if00");

  settings.SaveToIniFile(*OpenSettingsFile(iniFile.string()), host);

  EXPECT_EQ(ModeOf(iniFile), 0600u);
  const std::string text = ReadFile(iniFile);
  EXPECT_EQ(text.find("Admin secret"), std::string::npos);
  EXPECT_EQ(text.find("=op2"), std::string::npos);
  TIniFile ini(iniFile.string());
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Main", "ConfigFiles", "SerialPorts"}));
  EXPECT_EQ(ini.ReadSection("Main"),
            (std::vector<std::string>{"IniID", "Left", "Top", "Width", "Height", "ErrorPopup", "AlarmPopup",
                                      "ProtocolName", "ComNumber", "Vindrel", "BaudRateIdx", "ToolBarVisible",
                                      "ToolBarLeft", "ToolBarTop", "LanguageFile", "HoldTime", "PW0", "PWM1", "PW1",
                                      "PWM2", "PW2", "PWM3", "PW3"}));
  EXPECT_EQ(ini.ReadString("Main", "IniID"), SettingsIniID);
  EXPECT_TRUE(TPasswordHash::IsHashed(ini.ReadString("Main", "PW0")));
  EXPECT_EQ(ini.ReadString("Main", "PW1"), "");
  EXPECT_EQ(ini.ReadSection("ConfigFiles"), (std::vector<std::string>{"CfgFile0", "CfgFile1"}));

  TTestHost other;
  other.Error = false;
  TAccessLock otherLock{[] { return int64_t(0); }, 1000};
  TProgramSettings read(otherLock);
  TSerialPortMap::Clear();
  EXPECT_TRUE(LoadSerialPorts(ini).empty());
  ASSERT_EQ(read.LoadFromIniFile(ini, other), TSettingsFormat::Current);

  EXPECT_EQ(other.WindowBounds, host.WindowBounds);
  EXPECT_TRUE(other.Error);
  EXPECT_FALSE(other.Alarm);
  EXPECT_FALSE(other.ToolBar);
  EXPECT_EQ(other.ShowToolbarRuns, 1);  // through its command
  EXPECT_EQ(other.ToolLeft, 11);
  EXPECT_EQ(other.ToolTop, 3);
  EXPECT_EQ(other.Language, host.Language);
  EXPECT_EQ(other.LanguageMenus, 1);
  EXPECT_EQ(other.Clears, 1);
  EXPECT_EQ(read.ProtocolName, "HART");
  EXPECT_EQ(read.ComNumber, 4);
  EXPECT_TRUE(read.MultiSensor);
  EXPECT_EQ(read.BaudRateIdx, 5);
  EXPECT_EQ(read.RecentFiles, settings.RecentFiles);  // case kept
  EXPECT_FALSE(read.OldFormat);
  EXPECT_EQ(otherLock.Hold().HoldTime(), 5000);
  EXPECT_TRUE(TPasswordHash::Verify(otherLock.StoredPassword(0), "Admin secret"));
  EXPECT_TRUE(TPasswordHash::Verify(otherLock.StoredPassword(2), "op2"));
  EXPECT_FALSE(otherLock.HasPassword(1));
  EXPECT_EQ(otherLock.Rights(1), 7);
  EXPECT_EQ(otherLock.Rights(3), 63);
  EXPECT_EQ(TSerialPortMap::DevicePath(3), "/dev/serial/by-id/usb-adapter-if00");

  // Saving what was read gives the same file.
  read.SaveToIniFile(ini, other);
  EXPECT_EQ(ReadFile(iniFile), text);
}

TEST_F(TSettingsFixture, RecentFilesThatNoLongerExistAreDropped) {
  WriteFile(temp.path / "Configs" / "First.cfg", "");
  WriteFile(temp.path / "Configs" / "third.cfg", "");
  const std::string dir = temp.path.string();
  ASSERT_EQ(LoadText("[Main]\nIniID=Vindrel Ini File\n[ConfigFiles]\n"
                     "CfgFile0=" + dir + "/Configs/First.cfg\n"
                     "CfgFile1=" + dir + "/Configs/gone.cfg\n"
                     "CfgFile2=" + dir + "\\Configs\\third.cfg\n"
                     "CfgFile3=\n"
                     "Other=" + dir + "/Configs/First.cfg\n"
                     "cfgfile9=" + dir + "/Configs\n",
                     settings, host),
            TSettingsFormat::Current);
  EXPECT_EQ(settings.RecentFiles,
            (std::vector<std::string>{dir + "/Configs/First.cfg", dir + "/Configs/third.cfg"}));
}

TEST_F(TSettingsFixture, RecentListKeepsTheNewestTwenty) {
  for (int i = 0; i < 25; ++i) settings.AddRecentFile("/c/" + std::to_string(i) + ".cfg");
  settings.AddRecentFile("/c/10.cfg");
  ASSERT_EQ(settings.RecentFiles.size(), 20u);
  EXPECT_EQ(settings.RecentFiles[0], "/c/10.cfg");
  EXPECT_EQ(settings.RecentFiles[1], "/c/24.cfg");
  EXPECT_EQ(std::count(settings.RecentFiles.begin(), settings.RecentFiles.end(), "/c/10.cfg"), 1);
  EXPECT_EQ(settings.RecentFiles.back(), "/c/5.cfg");
}

TEST_F(TSettingsFixture, IdentificationDecidesWhatIsRead) {
  struct TCase {
    const char* id;
    TSettingsFormat format;
  };
  const TCase cases[] = {
      {"Vindrel Ini File", TSettingsFormat::Current},
      {"Zentavo-Vindrel-IniFile", TSettingsFormat::Old},
      {"vindrel ini file", TSettingsFormat::Unknown},  // case counts
      {"Vindrel Cfg File", TSettingsFormat::Unknown},
      {"", TSettingsFormat::Unknown},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.id);
    TTestHost h;
    TProgramSettings s(lock);
    EXPECT_EQ(LoadText(std::string("[Main]\nIniID=") + c.id + "\nLeft=77\nComNumber=9\n", s, h), c.format);
    const bool read = c.format != TSettingsFormat::Unknown;
    EXPECT_EQ(s.OldFormat, c.format == TSettingsFormat::Old);
    EXPECT_EQ(h.Clears, read ? 1 : 0);
    EXPECT_EQ(h.WindowBounds.Left, read ? 77 : 5);
    EXPECT_EQ(s.ComNumber, read ? 9 : 1);
    EXPECT_EQ(h.LanguageMenus, read ? 1 : 0);
  }
}

TEST_F(TSettingsFixture, AFileOfAnotherKindIsOverwrittenByTheNextSave) {
  ASSERT_EQ(LoadText("[Main]\nIniID=Vindrel Cfg File\n[Creation]\nCS0=ComSocket1\n[ComSocket1]\nCaption=x\n",
                     settings, host),
            TSettingsFormat::Unknown);
  settings.SaveToIniFile(*OpenSettingsFile(iniFile.string()), host);
  TIniFile ini(iniFile.string());
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Main"}));
  EXPECT_EQ(ini.ReadString("Main", "IniID"), SettingsIniID);
}

TEST_F(TSettingsFixture, AnOldFileKeepsItsIdentificationUntilItIsConverted) {
  ASSERT_EQ(LoadText("[Main]\nIniID=Zentavo-Vindrel-IniFile\n", settings, host), TSettingsFormat::Old);
  auto ini = OpenSettingsFile(iniFile.string());
  settings.SaveToIniFile(*ini, host);
  EXPECT_EQ(TIniFile(iniFile.string()).ReadString("Main", "IniID"), OldSettingsIniID);
  settings.OldFormat = false;
  settings.SaveToIniFile(*ini, host);
  EXPECT_EQ(TIniFile(iniFile.string()).ReadString("Main", "IniID"), SettingsIniID);
}

// At start, before anything else is saved: a file others can read becomes
// private and a plain password of an older version is hashed on disk.
TEST_F(TSettingsFixture, PlainPasswordsOfOlderVersionsAreStoredHashedAtOnceAndKeysKeepTheirPlace) {
  WriteFile(iniFile, "[Main]\nIniID=Vindrel Ini File\nPW0=admin\nHoldTime=0\nLeft=3\nPW1=oper1\n");
  ASSERT_EQ(chmod(iniFile.c_str(), 0644), 0);
  ASSERT_EQ(settings.LoadFromIniFile(*OpenSettingsFile(iniFile.string()), host), TSettingsFormat::Current);
  EXPECT_EQ(lock.Hold().HoldTime(), 0);
  EXPECT_EQ(ModeOf(iniFile), 0600u);
  TIniFile ini(iniFile.string());
  EXPECT_EQ(ini.ReadString("Main", "PW1").rfind("$pbkdf2-sha256$", 0), 0u) << ini.ReadString("Main", "PW1");
  EXPECT_TRUE(TPasswordHash::Verify(ini.ReadString("Main", "PW1"), "oper1"));
  EXPECT_TRUE(TPasswordHash::Verify(ini.ReadString("Main", "PW0"), "admin"));
  EXPECT_EQ(ReadFile(iniFile).find("oper1"), std::string::npos);
  // An existing key is replaced where it stands.
  const std::vector<std::string> keys = ini.ReadSection("Main");
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 4),
            (std::vector<std::string>{"IniID", "PW0", "HoldTime", "Left"}));
}

TEST_F(TSettingsFixture, ProposalsOutsideWhatThisProgramKnowsKeepTheCurrentOnes) {
  ASSERT_EQ(LoadText("[Main]\nIniID=Vindrel Ini File\nProtocolName=Morse\nBaudRateIdx=6\n", settings, host),
            TSettingsFormat::Current);
  EXPECT_EQ(settings.ProtocolName, "ASCII");
  EXPECT_EQ(settings.BaudRateIdx, 0);
  ASSERT_EQ(host.Log.size(), 1u);
  EXPECT_NE(host.Log[0].find("Morse"), std::string::npos);
}

TEST_F(TSettingsFixture, TemplateIsCopiedOnTheFirstStartOnly) {
  ASSERT_TRUE(fs::exists(ShippedTemplate));
  ASSERT_TRUE(CopySettingsTemplate(ShippedTemplate, iniFile));
  EXPECT_EQ(ReadFile(iniFile), ReadFile(ShippedTemplate));
  EXPECT_EQ(ModeOf(iniFile), 0600u);

  TIniFile copied(iniFile.string());
  EXPECT_EQ(settings.LoadFromIniFile(copied, host), TSettingsFormat::Current);
  EXPECT_FALSE(lock.HasPassword(0));
  const TProgramTitles titles = ReadProgramTitles(&copied);
  EXPECT_EQ(titles.Title, "Zentavo Vindrel");
  EXPECT_EQ(titles.Subtitle, "Vindrel PC-Software");
  EXPECT_EQ(ReadProgramTitles(nullptr).Title, "Zentavo Vindrel");

  WriteFile(iniFile, "[Main]\nIniID=Vindrel Ini File\nLeft=1\n");
  EXPECT_FALSE(CopySettingsTemplate(ShippedTemplate, iniFile));
  EXPECT_EQ(ReadFile(iniFile), "[Main]\nIniID=Vindrel Ini File\nLeft=1\n");
  EXPECT_FALSE(CopySettingsTemplate(temp.path / "missing.ini", temp.path / "new.ini"));
  EXPECT_FALSE(fs::exists(temp.path / "new.ini"));
}

TEST_F(TSettingsFixture, ATemplateGivesNoInstallationItsPasswords) {
  const fs::path templ = temp.path / "bin" / "zentavovindrel.ini";
  WriteFile(templ, "[Main]\nIniID=Vindrel Ini File\nPW0=factory\nPWM1=3\nPW1=op\nPgmName=Kiln Watch\n");
  ASSERT_TRUE(CopySettingsTemplate(templ, iniFile));
  EXPECT_EQ(ReadFile(iniFile), "[Main]\nIniID=Vindrel Ini File\nPWM1=3\nPgmName=Kiln Watch\n");
  EXPECT_EQ(ModeOf(iniFile), 0600u);
}

TEST_F(TSettingsFixture, SerialPortKeysThatAreNoPortNumbersAreReported) {
  WriteFile(iniFile, "[SerialPorts]\n1=/dev/ttyS0\nCOM2=/dev/ttyS1\n300=/dev/ttyUSB0\n4=ttyUSB1\n");
  const std::vector<std::string> problems = LoadSerialPorts(TIniFile(iniFile.string()));
  EXPECT_EQ(problems.size(), 3u);
  EXPECT_EQ(TSerialPortMap::DevicePath(1), "/dev/ttyS0");
  EXPECT_EQ(TSerialPortMap::DevicePath(4), "");
}
