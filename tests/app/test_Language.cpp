#include "app/Language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct LanguageFile : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "vindrel-lng-XXXXXX").string();
    dir = mkdtemp(t.data());
  }
  void TearDown() override {
    SetMessageBoxHandler(nullptr);
    fs::remove_all(dir);
  }
  fs::path Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return dir / name;
  }
};

const std::string German =
    "[Main]\n"
    "IniID=Vindrel Language File\n"
    "Language=Deutsch\n"
    "HelpFile=Deutsch.chm\n"
    "[Common]\n"
    "OKBtn=OK\n"
    "CancelBtn=Abbrechen\n"
    "[PasswordDlg]\n"
    "PasswordDlg=Passwort\n"
    "CancelBtn=Zurück\n"
    "[Messages]\n"
    "NoData=Datei # enthält keine Daten!\n"
    "DevNotInit=Gerät # nicht initialisiert!\\nBitte zuerst suchen!\n"
    "Warning=Warnung\n";

}  // namespace

TEST_F(LanguageFile, LookupTakesTheSectionThenCommonThenTheDefault) {
  auto lng = OpenLanguageFile(Write("Deutsch.lng", German));
  ASSERT_TRUE(lng);
  EXPECT_EQ(LookupText(lng.get(), "PasswordDlg", "CancelBtn", "Cancel"), "Zurück");
  EXPECT_EQ(LookupText(lng.get(), "PasswordDlg", "OKBtn", "Ok"), "OK");
  EXPECT_EQ(LookupText(lng.get(), "PasswordDlg", "Label1", "Enter password:"), "Enter password:");
  EXPECT_EQ(LookupText(nullptr, "PasswordDlg", "CancelBtn", "Cancel"), "Cancel");
  // ReadText has no fallback to "Common".
  EXPECT_EQ(ReadText(lng.get(), "StarterDlg", "OKBtn", "Ok"), "Ok");
  EXPECT_EQ(LanguageName(lng.get()), "Deutsch");
  EXPECT_EQ(LanguageName(nullptr), "English");
}

TEST_F(LanguageFile, Windows1252FileIsRead) {
  auto lng = OpenLanguageFile(Write("Alt.lng",
                                    "[Main]\r\nIniID=Vindrel Language File\r\nLanguage=Fran\xe7" "ais\r\n"
                                    "[Common]\r\nTemp=Temp\xe9rature \xb0" "C\r\n"));
  ASSERT_TRUE(lng);
  EXPECT_EQ(LookupText(lng.get(), "X", "Temp", ""), "Température °C");
}

TEST_F(LanguageFile, MessageText) {
  auto lng = OpenLanguageFile(Write("Deutsch.lng", German));
  struct TCase {
    const TIniFile* lng;
    const char *key, *text, *param, *expected;
  } cases[] = {
      {nullptr, "NoData", "File # contains no Data!", "Run1", "File Run1 contains no Data!"},
      {nullptr, "MustBeLower", "Input must be lower than", " Hi-Warn(70.0)",
       "Input must be lower than Hi-Warn(70.0)"},
      {nullptr, "", "a # b # c", "X", "a X b # c"},
      {nullptr, "", "one\\ntwo\\n", "", "one\r\ntwo\r\n"},
      {lng.get(), "NoData", "File # contains no Data!", "Run1", "Datei Run1 enthält keine Daten!"},
      {lng.get(), "DevNotInit", "Device # not initialized!", "Kiln",
       "Gerät Kiln nicht initialisiert!\r\nBitte zuerst suchen!"},
      {lng.get(), "Missing", "Built-in # text", "", "Built-in # text"},
      {lng.get(), "", "No key", "", "No key"},
  };
  for (const TCase& c : cases) EXPECT_EQ(MessageText(c.lng, c.key, c.text, c.param), c.expected) << c.text;
  EXPECT_EQ(MessageTitle(nullptr, "Warning"), "Warning");
  EXPECT_EQ(MessageTitle(lng.get(), "Warning"), "Warnung");
  EXPECT_EQ(MessageTitle(lng.get(), "Confirmation"), "Confirmation");
}

TEST_F(LanguageFile, ShowMessageGoesToTheInstalledBox) {
  auto lng = OpenLanguageFile(Write("Deutsch.lng", German));
  std::string text, title;
  int buttons = -1;
  SetMessageBoxHandler([&](const std::string& t, const std::string& ti, int b) {
    text = t;
    title = ti;
    buttons = b;
    return idYes;
  });
  EXPECT_EQ(ShowMessage(lng.get(), "NoData", "File # contains no Data!", mbYesNo, "Warning", "a.trk"),
            idYes);
  EXPECT_EQ(text, "Datei a.trk enthält keine Daten!");
  EXPECT_EQ(title, "Warnung");
  EXPECT_EQ(buttons, mbYesNo);

  SetMessageBoxHandler(nullptr);  // headless: the cautious answer
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ShowMessage(nullptr, "", "Clear?", mbYesNo, "Confirmation"), idNo);
  EXPECT_EQ(ShowMessage(nullptr, "", "Save?", mbYesNoCancel, "Confirmation"), idCancel);
  EXPECT_EQ(ShowMessage(nullptr, "", "Note", mbOK, "Information"), idOK);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Confirmation: Clear?"), std::string::npos);
}

TEST_F(LanguageFile, OnlyFilesWithTheRightIdentificationAreOffered) {
  Write("Deutsch.LNG", German);
  Write("aaa.lng", "[Main]\nIniID=Vindrel Language File\nLanguage=Castellano\n");
  Write("Other.lng", "[Main]\nIniID=Vindrel Cfg File\nLanguage=Other\n");
  Write("Lower.lng", "[Main]\nIniID=vindrel language file\nLanguage=Lower\n");
  Write("Deutsch.txt", German);
  fs::create_directory(dir / "Dir.lng");
  std::vector<TLanguageEntry> found = FindLanguages(dir);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].Name, "Castellano");
  EXPECT_EQ(found[1].Name, "Deutsch");
  EXPECT_EQ(found[1].File, dir / "Deutsch.LNG");
  EXPECT_FALSE(OpenLanguageFile(dir / "Other.lng"));
  EXPECT_FALSE(OpenLanguageFile(dir / "Missing.lng"));
  EXPECT_TRUE(FindLanguages(dir / "nowhere").empty());
}

TEST_F(LanguageFile, HelpFileStaysInTheHelpFolder) {
  Write("deutsch.CHM", "x");
  Write("English.chm", "x");
  auto lngFile = [&](const std::string& help) {
    Write("h.lng", "[Main]\nIniID=Vindrel Language File\nHelpFile=" + help + "\n");
    return OpenLanguageFile(dir / "h.lng");
  };
  EXPECT_EQ(LanguageHelpFile(dir, lngFile("Deutsch.chm").get()), dir / "deutsch.CHM");
  EXPECT_EQ(LanguageHelpFile(dir, lngFile("Missing.chm").get()), dir / "English.chm");
  EXPECT_EQ(LanguageHelpFile(dir, lngFile("../../etc/passwd").get()), dir / "English.chm");
  EXPECT_EQ(LanguageHelpFile(dir, lngFile("/etc/passwd").get()), dir / "English.chm");
  EXPECT_EQ(LanguageHelpFile(dir, nullptr), dir / "English.chm");
  Write("t.lng", "[Main]\nIniID=Vindrel Language File\nLanguage=../../x\n");
  EXPECT_EQ(LanguageName(OpenLanguageFile(dir / "t.lng").get()), "____x");
}

TEST_F(LanguageFile, TextsAreWrittenIntoTheDataFolderOnly) {
  fs::create_directories(dir / "bin" / "Help");
  fs::path source = dir / "bin" / "Help" / "Deutsch.lng";
  std::ofstream(source) << German;
  const std::string before = German;

  std::unique_ptr<TIniFile> out = OpenLanguageForWriting(dir / "data", source);
  WriteText(out.get(), "StarterDlg", "OpenCfgBtn", "Öffnen");
  EXPECT_EQ(out->FileName(), (dir / "data" / "Help" / "Deutsch.lng").string());
  EXPECT_EQ(out->ReadString("Main", "Language"), "Deutsch");  // a copy of the source

  std::stringstream text;
  text << std::ifstream(source).rdbuf();
  EXPECT_EQ(text.str(), before);

  std::unique_ptr<TIniFile> fresh = OpenLanguageForWriting(dir / "data", dir / "nowhere" / "New.lng");
  EXPECT_TRUE(IsLanguageFile(*fresh));
  WriteText(nullptr, "X", "Y", "no file: nothing happens");
}
