#pragma once
// Section [MQTT] of the settings file and the broker password beside it.
// The password is kept in a file of its own in the data folder (mode 0600,
// named by "PasswordFile"), so the settings file, reports and logs never
// hold it.

#include <cstddef>
#include <filesystem>
#include <string>

#include "publish/MqttPublisher.h"

class TIniFile;

inline constexpr const char* MqttSection = "MQTT";

struct TMqttSettings {
  bool Enabled = false;
  std::string Url = "mqtt://localhost:1883";
  std::string ClientId;   // default <ExeBase>-<host name>
  std::string BaseTopic;  // default <ExeBase>
  int Qos = 1;
  bool PerSet = false;
  std::size_t MaxBuffered = 100000;
  std::string Username;
  std::string CaFile;
  std::string PasswordFile = "mqtt-password";
  bool operator==(const TMqttSettings&) const = default;
};

// Missing keys take their defaults; values out of range are brought into it.
TMqttSettings ReadMqttSettings(const TIniFile& ini, const std::string& exeBase);
void WriteMqttSettings(TIniFile& ini, const TMqttSettings& settings);

// The password file: PasswordFile as a name inside the data folder, whatever
// the settings file says.
std::filesystem::path MqttPasswordPath(const std::filesystem::path& dataFolder, const TMqttSettings& settings);
// Empty when there is no file. Throws EMqttError when it cannot be read.
std::string ReadMqttPassword(const std::filesystem::path& dataFolder, const TMqttSettings& settings);
// Replaces the file (mode 0600); an empty password removes it. Throws
// EMqttError naming the file.
void WriteMqttPassword(const std::filesystem::path& dataFolder, const TMqttSettings& settings,
                       const std::string& password);

// What the publisher needs.
TMqttOptions MqttOptionsOf(const TMqttSettings& settings, const std::string& password);
