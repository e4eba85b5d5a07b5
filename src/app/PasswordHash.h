#pragma once
// Password storage. A stored password is "$pbkdf2-sha256$<iterations>$<salt>$<key>"
// with salt and key in adapted base64 (the standard alphabet with "." for "+",
// no padding, as the common crypt tools write it), so the settings file never
// holds a password in clear. Anything else in a password key is a
// value written by older versions in plain text.

#include <string>

class TPasswordHash {
public:
  static constexpr const char* Prefix = "$pbkdf2-sha256$";
  static constexpr int DefaultIterations = 600000;
  // Stored values outside this range are refused as damaged or hostile (a
  // huge count would freeze the program at every password check).
  static constexpr long MinIterations = 1;
  static constexpr long MaxIterations = 10000000;

  // A new random salt each call; throws std::runtime_error when the system
  // cannot supply random bytes or the key derivation fails.
  static std::string Hash(const std::string& password, int iterations = DefaultIterations);

  // True when password matches stored. A hashed value is checked by key
  // derivation; a plain legacy value by comparing the texts. Both compare
  // in constant time. An empty stored value or a damaged hash never matches.
  static bool Verify(const std::string& stored, const std::string& password);

  // True when stored carries the hash prefix (it may still be damaged).
  static bool IsHashed(const std::string& stored);
};
