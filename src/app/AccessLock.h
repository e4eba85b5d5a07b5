#pragma once
// The access check of the main window's commands: four password levels, each
// with a rights mask, the rights granted by the last password and the hold
// that keeps them granted for a while.

#include "app/HoldTimer.h"
#include "app/PasswordHash.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class TIniFile;

// Rights: one bit each of one byte; a command asks for one of them.
enum : uint8_t {
  arViews = 1,            // view windows and window layout
  arConfigFiles = 2,      // load, save, create and delete configurations
  arSensorSetup = 4,      // instrument setup and maintenance
  arUserButtons = 8,      // user configuration buttons
  arCloseProgram = 16,
  arPollData = 32,
  arSystemSetup = 64,
  arAdministrator = 128,  // printer setup and the protected page of the system setup
};

struct TPasswordEntry {
  std::string Password;  // stored (hashed) form; empty = no password
  uint16_t Rights = 0;   // only the low 8 bits are rights
};

// Asks the operator for a password; nullopt when cancelled.
using TPasswordPrompt = std::function<std::optional<std::string>()>;

class TAccessLock {
public:
  static constexpr int LevelCount = 4;
  static constexpr uint16_t DefaultRights[LevelCount] = {0xFF, 3, 15, 63};

  explicit TAccessLock(TMsClock clock = SteadyMilliseconds,
                       int hashIterations = TPasswordHash::DefaultIterations);

  void SetPrompt(TPasswordPrompt prompt) { prompt_ = std::move(prompt); }

  // True when the command guarded by right may run. Asks through the prompt
  // when a password is needed; without a prompt the answer is no.
  bool CheckAccess(uint8_t right);

  // A password typed by the operator (empty removes it); stored hashed.
  void SetPassword(int level, const std::string& plain);
  bool HasPassword(int level) const;
  // A value from the settings file: a hash is kept as it is, a plain value of
  // older versions is hashed now, so that the next save stores the hash.
  // Returns true when such a plain value was converted.
  bool LoadStoredPassword(int level, const std::string& stored);
  // The value to write to the settings file: hashed, or empty.
  const std::string& StoredPassword(int level) const;

  // Level 0 always holds every right; its mask cannot be changed.
  void SetRights(int level, uint16_t mask);
  uint16_t Rights(int level) const;

  // The rights granted by the last password while the hold runs, else none.
  uint8_t GrantedRights() const;
  // Grants rights until Revoke, whatever the hold time (0 included): for a
  // call made on the operator's behalf, as the start-up wizard's Finish
  // building the default views.
  void Grant(uint8_t rights);
  // Takes every granted right back and stops the hold.
  void Revoke();

  // The password settings in section of the settings file: "HoldTime",
  // then for each level "PWM" + i (levels 1 to 3) and "PW" + i. True when a
  // plain password found there was hashed (the caller stores it so).
  bool LoadFromIni(const TIniFile& ini, const std::string& section = "Main");
  void SaveToIni(TIniFile& ini, const std::string& section = "Main") const;

  THoldTimer& Hold() { return hold_; }
  const THoldTimer& Hold() const { return hold_; }

private:
  std::array<TPasswordEntry, LevelCount> entries_;
  uint8_t granted_ = 0;
  uint8_t callGrant_ = 0;  // Grant: until Revoke
  THoldTimer hold_;
  TPasswordPrompt prompt_;
  int iterations_;
};
