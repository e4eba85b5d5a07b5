// Section [MQTT] and the password file beside the settings file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "publish/MqttSettings.h"
#include "recording/IniFile.h"

namespace {

class MqttSettings : public ::testing::Test {
protected:
  void SetUp() override {
    char templ[] = "/tmp/vindrel-mqtt-settings-XXXXXX";
    ASSERT_TRUE(::mkdtemp(templ));
    folder_ = templ;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

}  // namespace

TEST_F(MqttSettings, DefaultsAndARoundTrip) {
  TIniFile empty((folder_ / "none.ini").string());
  const TMqttSettings d = ReadMqttSettings(empty, "zentavovindrel");
  EXPECT_FALSE(d.Enabled);
  EXPECT_EQ(d.ClientId, "zentavovindrel-" + MqttHostName());
  EXPECT_EQ(d.BaseTopic, "zentavovindrel");
  EXPECT_EQ(d.Qos, 1);
  EXPECT_EQ(d.MaxBuffered, 100000u);

  TMqttSettings s = d;
  s.Enabled = true;
  s.Url = "mqtts://broker:8883";
  s.Qos = 0;
  s.PerSet = true;
  s.MaxBuffered = 500;
  s.Username = "plant";
  s.CaFile = "/etc/ssl/plant.pem";
  {
    TIniFile ini((folder_ / "s.ini").string());
    WriteMqttSettings(ini, s);
    ini.UpdateFile();
  }
  TIniFile back((folder_ / "s.ini").string());
  EXPECT_EQ(ReadMqttSettings(back, "zentavovindrel"), s);

  // Out of range is brought into it.
  std::ofstream(folder_ / "bad.ini") << "[MQTT]\nQos=2\nMaxBuffered=-5\n";
  TIniFile bad((folder_ / "bad.ini").string());
  EXPECT_EQ(ReadMqttSettings(bad, "x").Qos, 1);
  EXPECT_EQ(ReadMqttSettings(bad, "x").MaxBuffered, 1u);
}

TEST_F(MqttSettings, ThePasswordLivesInItsOwnPrivateFileInTheDataFolder) {
  TMqttSettings s;
  s.PasswordFile = "../../outside";  // cannot leave the data folder
  EXPECT_EQ(MqttPasswordPath(folder_, s).parent_path(), folder_);
  EXPECT_EQ(ReadMqttPassword(folder_, s), "");
  WriteMqttPassword(folder_, s, "se cret");
  struct stat st {};
  ASSERT_EQ(::stat(MqttPasswordPath(folder_, s).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadMqttPassword(folder_, s), "se cret");
  WriteMqttPassword(folder_, s, "");
  EXPECT_FALSE(std::filesystem::exists(MqttPasswordPath(folder_, s)));
  // Nothing of it in the settings file.
  TIniFile ini((folder_ / "s.ini").string());
  WriteMqttSettings(ini, s);
  ini.UpdateFile();
  std::ifstream in(folder_ / "s.ini");
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text.find("se cret"), std::string::npos);
}
