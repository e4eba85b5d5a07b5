#include "app/AccessLock.h"

#include "recording/IniFile.h"

#include <openssl/crypto.h>

#include <stdexcept>

namespace {

void CheckLevel(int level) {
  if (level < 0 || level >= TAccessLock::LevelCount)
    throw std::out_of_range("Password level " + std::to_string(level) + " out of range");
}

}  // namespace

TAccessLock::TAccessLock(TMsClock clock, int hashIterations)
    : hold_(std::move(clock)), iterations_(hashIterations) {
  for (int i = 0; i < LevelCount; ++i) entries_[i].Rights = DefaultRights[i];
}

bool TAccessLock::CheckAccess(uint8_t right) {
  if (!HasPassword(0)) return true;  // no protection configured
  if (callGrant_ & right) return true;
  if (hold_.HoldRunning() && (granted_ & right)) {
    hold_.RestartHold();
    return true;
  }
  granted_ = 0;
  // With an administrator password every right needs a password: a right
  // that no operator level holds is the administrator's alone.
  std::optional<std::string> entered = prompt_ ? prompt_() : std::nullopt;
  bool allowed = false;
  if (entered && !entered->empty()) {
    for (const TPasswordEntry& e : entries_) {
      if ((e.Rights & right) && TPasswordHash::Verify(e.Password, *entered)) {
        granted_ = static_cast<uint8_t>(e.Rights & 0xFF);
        allowed = true;
        break;
      }
    }
  }
  if (entered && !entered->empty()) OPENSSL_cleanse(entered->data(), entered->size());
  if (allowed)
    hold_.RestartHold();
  else
    hold_.StopHold();
  return allowed;
}

void TAccessLock::SetPassword(int level, const std::string& plain) {
  CheckLevel(level);
  entries_[level].Password = plain.empty() ? std::string() : TPasswordHash::Hash(plain, iterations_);
}

bool TAccessLock::HasPassword(int level) const {
  CheckLevel(level);
  return !entries_[level].Password.empty();
}

bool TAccessLock::LoadStoredPassword(int level, const std::string& stored) {
  CheckLevel(level);
  if (stored.empty() || TPasswordHash::IsHashed(stored)) {
    entries_[level].Password = stored;
    return false;
  }
  SetPassword(level, stored);
  return true;
}

const std::string& TAccessLock::StoredPassword(int level) const {
  CheckLevel(level);
  return entries_[level].Password;
}

void TAccessLock::SetRights(int level, uint16_t mask) {
  CheckLevel(level);
  if (level > 0) entries_[level].Rights = mask;
}

uint16_t TAccessLock::Rights(int level) const {
  CheckLevel(level);
  return entries_[level].Rights;
}

uint8_t TAccessLock::GrantedRights() const {
  return static_cast<uint8_t>(callGrant_ | (hold_.HoldRunning() ? granted_ : 0));
}

void TAccessLock::Grant(uint8_t rights) { callGrant_ = rights; }

void TAccessLock::Revoke() {
  callGrant_ = 0;
  granted_ = 0;
  hold_.StopHold();
}

bool TAccessLock::LoadFromIni(const TIniFile& ini, const std::string& section) {
  hold_.SetHoldTime(ini.ReadInteger(section, "HoldTime", static_cast<int>(THoldTimer::DefaultHoldTime)));
  bool converted = false;
  for (int i = 0; i < LevelCount; ++i) {
    const std::string n = std::to_string(i);
    if (i > 0) SetRights(i, static_cast<uint16_t>(ini.ReadInteger(section, "PWM" + n, DefaultRights[i])));
    converted = LoadStoredPassword(i, ini.ReadString(section, "PW" + n)) || converted;
  }
  return converted;
}

void TAccessLock::SaveToIni(TIniFile& ini, const std::string& section) const {
  ini.BeginUpdate();
  ini.WriteInteger(section, "HoldTime", static_cast<int>(hold_.HoldTime()));
  for (int i = 0; i < LevelCount; ++i) {
    const std::string n = std::to_string(i);
    if (i > 0) ini.WriteInteger(section, "PWM" + n, entries_[i].Rights);
    ini.WriteString(section, "PW" + n, entries_[i].Password);
  }
  ini.EndUpdate();
}
