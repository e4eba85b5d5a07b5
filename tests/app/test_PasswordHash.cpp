#include "app/AccessLock.h"
#include "app/PasswordHash.h"
#include "recording/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

TEST(PasswordHash, HashVerifiesOnlyTheSamePassword) {
  std::string h = TPasswordHash::Hash("Geheim-1", 1000);
  EXPECT_EQ(h.rfind("$pbkdf2-sha256$1000$", 0), 0u) << h;
  EXPECT_EQ(h.find("Geheim"), std::string::npos);
  EXPECT_TRUE(TPasswordHash::Verify(h, "Geheim-1"));
  for (const char* wrong : {"geheim-1", "Geheim-", "Geheim-1 ", "", "Geheim-2"})
    EXPECT_FALSE(TPasswordHash::Verify(h, wrong)) << wrong;
  EXPECT_NE(TPasswordHash::Hash("Geheim-1", 1000), h);  // fresh salt each time
}

TEST(PasswordHash, DefaultIterationCount) {
  std::string h = TPasswordHash::Hash("pw");
  EXPECT_EQ(h.rfind("$pbkdf2-sha256$" + std::to_string(TPasswordHash::DefaultIterations) + "$", 0), 0u);
  EXPECT_TRUE(TPasswordHash::Verify(h, "pw"));
}

TEST(PasswordHash, KnownVector) {
  // PBKDF2-HMAC-SHA256("password", "salt", 1 iteration), first 32 bytes, in
  // adapted base64; "salt" is "c2FsdA".
  const std::string stored =
      "$pbkdf2-sha256$1$c2FsdA$Eg.2z/z4syxD5yJSVsT4N6hlSMkszDVICAWYfLcL4Xs";
  EXPECT_TRUE(TPasswordHash::Verify(stored, "password"));
  EXPECT_FALSE(TPasswordHash::Verify(stored, "Password"));
}

TEST(PasswordHash, DamagedHashesNeverMatch) {
  std::string good = TPasswordHash::Hash("pw", 1000);
  std::string tail = good.substr(std::string("$pbkdf2-sha256$1000").size());
  for (const std::string& bad : {
           std::string("$pbkdf2-sha256$"),
           std::string("$pbkdf2-sha256$1000"),
           std::string("$pbkdf2-sha256$$") + tail.substr(1),
           std::string("$pbkdf2-sha256$0") + tail,
           std::string("$pbkdf2-sha256$99999999999") + tail,  // would freeze every check
           std::string("$pbkdf2-sha256$1x00") + tail,
           std::string("$pbkdf2-sha256$1000$!!$") + tail.substr(tail.rfind('$') + 1),
           good.substr(0, good.size() - 20),  // key cut short
       })
    EXPECT_FALSE(TPasswordHash::Verify(bad, "pw")) << bad;
}

TEST(PasswordHash, LegacyPlainValueIsComparedAndStoredHashed) {
  EXPECT_TRUE(TPasswordHash::Verify("oldpw", "oldpw"));
  EXPECT_FALSE(TPasswordHash::Verify("oldpw", "oldp"));
  EXPECT_FALSE(TPasswordHash::Verify("", ""));

  TAccessLock lock([] { return int64_t(0); }, 1000);
  EXPECT_TRUE(lock.LoadStoredPassword(1, "oldpw"));
  EXPECT_TRUE(TPasswordHash::IsHashed(lock.StoredPassword(1)));
  EXPECT_TRUE(TPasswordHash::Verify(lock.StoredPassword(1), "oldpw"));

  std::string hashed = lock.StoredPassword(1);
  EXPECT_FALSE(lock.LoadStoredPassword(2, hashed));
  EXPECT_EQ(lock.StoredPassword(2), hashed);  // kept as it is
  EXPECT_FALSE(lock.LoadStoredPassword(3, ""));
  EXPECT_FALSE(lock.HasPassword(3));
}

TEST(PasswordHash, PasswordEnteredOnceIsStoredHashedAndChecked) {
  TAccessLock lock([] { return int64_t(0); }, 1000);
  lock.SetPassword(0, "Admin");
  const std::string& stored = lock.StoredPassword(0);
  EXPECT_TRUE(TPasswordHash::IsHashed(stored));
  EXPECT_EQ(stored.find("Admin"), std::string::npos);

  std::string answer;
  lock.SetPrompt([&]() -> std::optional<std::string> { return answer; });
  answer = "admin";
  EXPECT_FALSE(lock.CheckAccess(arAdministrator));
  answer = "Admin";
  EXPECT_TRUE(lock.CheckAccess(arAdministrator));
  lock.SetPassword(0, "");
  EXPECT_FALSE(lock.HasPassword(0));
}

TEST(PasswordHash, SettingsFileKeepsOnlyHashes) {
  std::string t = (std::filesystem::temp_directory_path() / "vindrel-pw-XXXXXX").string();
  std::filesystem::path dir = mkdtemp(t.data());
  const std::string file = (dir / "zentavovindrel.ini").string();
  {
    std::ofstream(file) << "[Main]\nIniID=Vindrel Ini File\nHoldTime=5000\nPWM1=7\nPW0=Chef\nPW1=op1\n";
  }
  TAccessLock lock([] { return int64_t(0); }, 1000);
  {
    TIniFile ini(file);
    lock.LoadFromIni(ini);
    lock.SaveToIni(ini);
  }
  EXPECT_EQ(lock.Hold().HoldTime(), 5000);
  EXPECT_EQ(lock.Rights(1), 7);
  EXPECT_EQ(lock.Rights(2), 15);

  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  EXPECT_EQ(text.str().find("Chef"), std::string::npos) << text.str();
  EXPECT_EQ(text.str().find("=op1"), std::string::npos) << text.str();

  TIniFile reread(file);
  EXPECT_EQ(reread.ReadString("Main", "PW0").rfind("$pbkdf2-sha256$1000$", 0), 0u);
  EXPECT_EQ(reread.ReadString("Main", "PW2"), "");
  EXPECT_EQ(reread.ReadString("Main", "IniID"), "Vindrel Ini File");  // other keys untouched

  TAccessLock again([] { return int64_t(0); }, 1000);
  again.LoadFromIni(reread);
  again.SetPrompt([] { return std::optional<std::string>("Chef"); });
  EXPECT_TRUE(again.CheckAccess(arAdministrator));
  again.SetPrompt([] { return std::optional<std::string>("op1"); });
  EXPECT_TRUE(again.CheckAccess(arSensorSetup));  // mask 7
  std::filesystem::remove_all(dir);
}
