#include "publish/MqttSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "recording/FileIo.h"
#include "recording/FileNames.h"
#include "recording/IniFile.h"

TMqttSettings ReadMqttSettings(const TIniFile& ini, const std::string& exeBase) {
  TMqttSettings s;
  s.Enabled = ini.ReadBool(MqttSection, "Enabled", s.Enabled);
  s.Url = ini.ReadString(MqttSection, "Url", s.Url);
  s.ClientId = ini.ReadString(MqttSection, "ClientId", exeBase + "-" + MqttHostName());
  s.BaseTopic = ini.ReadString(MqttSection, "BaseTopic", exeBase);
  s.Qos = std::clamp(ini.ReadInteger(MqttSection, "Qos", s.Qos), 0, 1);
  s.PerSet = ini.ReadBool(MqttSection, "PerSet", s.PerSet);
  s.MaxBuffered = static_cast<std::size_t>(
      std::max(1, ini.ReadInteger(MqttSection, "MaxBuffered", static_cast<int>(s.MaxBuffered))));
  s.Username = ini.ReadString(MqttSection, "Username", s.Username);
  s.CaFile = ini.ReadString(MqttSection, "CaFile", s.CaFile);
  s.PasswordFile = ini.ReadString(MqttSection, "PasswordFile", s.PasswordFile);
  return s;
}

void WriteMqttSettings(TIniFile& ini, const TMqttSettings& s) {
  ini.WriteBool(MqttSection, "Enabled", s.Enabled);
  ini.WriteString(MqttSection, "Url", s.Url);
  ini.WriteString(MqttSection, "ClientId", s.ClientId);
  ini.WriteString(MqttSection, "BaseTopic", s.BaseTopic);
  ini.WriteInteger(MqttSection, "Qos", s.Qos);
  ini.WriteBool(MqttSection, "PerSet", s.PerSet);
  ini.WriteInteger(MqttSection, "MaxBuffered", static_cast<int>(s.MaxBuffered));
  ini.WriteString(MqttSection, "Username", s.Username);
  ini.WriteString(MqttSection, "CaFile", s.CaFile);
  ini.WriteString(MqttSection, "PasswordFile", s.PasswordFile);
}

std::filesystem::path MqttPasswordPath(const std::filesystem::path& dataFolder, const TMqttSettings& s) {
  return dataFolder / SanitizeFileName(s.PasswordFile);
}

std::string ReadMqttPassword(const std::filesystem::path& dataFolder, const TMqttSettings& s) {
  const std::filesystem::path file = MqttPasswordPath(dataFolder, s);
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) return {};
    throw EMqttError("MQTT password file " + file.string() + ": " + std::strerror(errno));
  }
  std::string text;
  char buf[512];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      throw EMqttError("MQTT password file " + file.string() + ": " + std::strerror(e));
    }
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

void WriteMqttPassword(const std::filesystem::path& dataFolder, const TMqttSettings& s, const std::string& password) {
  const std::filesystem::path file = MqttPasswordPath(dataFolder, s);
  const auto fail = [&](int e) { throw EMqttError("MQTT password file " + file.string() + ": " + std::strerror(e)); };
  if (password.empty()) {
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) fail(errno);
    return;
  }
  // Written beside it and renamed: the file is whole or untouched, and
  // never readable by others, not even for a moment.
  const std::filesystem::path temp = file.string() + ".tmp";
  ::unlink(temp.c_str());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) fail(errno);
  const bool ok = WriteAll(fd, password.data(), password.size()) && ::fsync(fd) == 0;
  const int e = errno;
  ::close(fd);
  if (!ok || ::rename(temp.c_str(), file.c_str()) != 0) {
    const int err = ok ? errno : e;
    ::unlink(temp.c_str());
    fail(err);
  }
}

TMqttOptions MqttOptionsOf(const TMqttSettings& s, const std::string& password) {
  TMqttOptions o;
  o.Url = s.Url;
  o.ClientId = s.ClientId;
  o.BaseTopic = s.BaseTopic;
  o.Qos = s.Qos;
  o.MaxBuffered = s.MaxBuffered;
  o.Username = s.Username;
  o.Password = password;
  o.CaFile = s.CaFile;
  return o;
}
