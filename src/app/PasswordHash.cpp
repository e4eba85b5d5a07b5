#include "app/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

constexpr int SaltBytes = 16;
constexpr int KeyBytes = 32;
constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789./";

// Adapted base64: the standard alphabet with "." for "+", no padding.
std::string Encode(const std::vector<unsigned char>& bytes) {
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    for (int s = 18; s >= 0; s -= 6) out += Alphabet[(v >> s) & 63];
  }
  size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t v = bytes[i] << 16;
    if (rest == 2) v |= bytes[i + 1] << 8;
    out += Alphabet[(v >> 18) & 63];
    out += Alphabet[(v >> 12) & 63];
    if (rest == 2) out += Alphabet[(v >> 6) & 63];
  }
  return out;
}

bool Decode(const std::string& text, std::vector<unsigned char>& bytes) {
  if (text.size() % 4 == 1) return false;
  bytes.clear();
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    const void* p = c ? std::char_traits<char>::find(Alphabet, 64, c) : nullptr;
    if (!p) return false;
    acc = (acc << 6) | uint32_t(static_cast<const char*>(p) - Alphabet);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<unsigned char>((acc >> bits) & 0xFF));
    }
  }
  return true;
}

std::vector<unsigned char> Derive(const std::string& password, const std::vector<unsigned char>& salt,
                                  int iterations, size_t length) {
  std::vector<unsigned char> key(length);
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(),
                        static_cast<int>(key.size()), key.data()) != 1)
    throw std::runtime_error("Password key derivation failed");
  return key;
}

struct TParsed {
  long Iterations = 0;
  std::vector<unsigned char> Salt, Key;
};

bool Parse(const std::string& stored, TParsed& out) {
  const std::string prefix = TPasswordHash::Prefix;
  if (stored.compare(0, prefix.size(), prefix) != 0) return false;
  size_t a = prefix.size();
  size_t b = stored.find('$', a);
  if (b == std::string::npos || b == a || b - a > 9) return false;
  long n = 0;
  for (size_t i = a; i < b; ++i) {
    if (stored[i] < '0' || stored[i] > '9') return false;
    n = n * 10 + (stored[i] - '0');
  }
  if (n < TPasswordHash::MinIterations || n > TPasswordHash::MaxIterations) return false;
  size_t c = stored.find('$', b + 1);
  if (c == std::string::npos) return false;
  if (!Decode(stored.substr(b + 1, c - b - 1), out.Salt) || out.Salt.empty()) return false;
  if (!Decode(stored.substr(c + 1), out.Key) || out.Key.size() != KeyBytes)
    return false;
  out.Iterations = n;
  return true;
}

}  // namespace

std::string TPasswordHash::Hash(const std::string& password, int iterations) {
  if (iterations < MinIterations || iterations > MaxIterations)
    throw std::invalid_argument("Password hash iteration count out of range");
  std::vector<unsigned char> salt(SaltBytes);
  if (RAND_bytes(salt.data(), SaltBytes) != 1)
    throw std::runtime_error("No random bytes for the password salt");
  std::vector<unsigned char> key = Derive(password, salt, iterations, KeyBytes);
  return std::string(Prefix) + std::to_string(iterations) + "$" + Encode(salt) + "$" + Encode(key);
}

bool TPasswordHash::Verify(const std::string& stored, const std::string& password) {
  if (stored.empty()) return false;
  if (!IsHashed(stored)) {
    // Legacy plain text: compare digests so that the time depends on
    // neither the position of the first difference nor the length.
    unsigned char a[EVP_MAX_MD_SIZE], b[EVP_MAX_MD_SIZE];
    unsigned int la = 0, lb = 0;
    if (EVP_Digest(stored.data(), stored.size(), a, &la, EVP_sha256(), nullptr) != 1 ||
        EVP_Digest(password.data(), password.size(), b, &lb, EVP_sha256(), nullptr) != 1)
      return false;
    return CRYPTO_memcmp(a, b, la) == 0;
  }
  TParsed p;
  if (!Parse(stored, p)) return false;
  std::vector<unsigned char> key = Derive(password, p.Salt, static_cast<int>(p.Iterations), p.Key.size());
  return CRYPTO_memcmp(key.data(), p.Key.data(), key.size()) == 0;
}

bool TPasswordHash::IsHashed(const std::string& stored) {
  return stored.rfind(Prefix, 0) == 0;
}
