/*
 * Makes and checks password fields. A new field holds the marker, the round count, a random
 * 16-byte salt and the PBKDF2-HMAC-SHA256 digest of the UTF-8 password; salt and digest are in
 * lowercase hex, and '$' divides the parts. password_matches parses such a field and derives again
 * with its salt and rounds. A field not in that form is compared with the password byte for byte
 * as UTF-16LE, and an empty field matches any password.
 */
#include "profile/password_verifier.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/utf16.h"

namespace s_core {
namespace {

constexpr wchar_t marker[] = L"$pbkdf2-sha256$";
constexpr size_t salt_size = 16;
constexpr size_t digest_size = 32;

using t_salt = std::array<uint8_t, salt_size>;
using t_digest = std::array<uint8_t, digest_size>;

bool random_salt(t_salt& salt) {
  size_t got = 0;
  while (got < salt.size()) {
    // getrandom may return fewer bytes than asked, or fail with EINTR on a signal, so the loop
    // keeps going until the salt is full.
    const ssize_t n = ::getrandom(salt.data() + got, salt.size() - got, 0);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    got += size_t(n);
  }
  return true;
}

bool derive(const std::wstring& password, const t_salt& salt, uint32_t rounds, t_digest& out) {
  // The key is derived from the UTF-8 bytes of the password.
  const std::string utf8 = s_platform::to_utf8(password);
  return PKCS5_PBKDF2_HMAC(utf8.data(), int(utf8.size()), salt.data(), int(salt.size()), int(rounds),
                           EVP_sha256(), int(out.size()), out.data()) == 1;
}

std::wstring hex(const uint8_t* bytes, size_t size) {
  static constexpr wchar_t digits[] = L"0123456789abcdef";
  std::wstring out;
  for (size_t i = 0; i < size; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

bool unhex(const std::wstring& text, uint8_t* out, size_t size) {
  // Exactly two lowercase hex digits per byte; uppercase digits or any other length fail.
  if (text.size() != 2 * size)
    return false;
  const auto nibble = [](wchar_t c) -> int {
    if (c >= L'0' && c <= L'9')
      return c - L'0';
    if (c >= L'a' && c <= L'f')
      return c - L'a' + 10;
    return -1;
  };
  for (size_t i = 0; i < size; ++i) {
    const int hi = nibble(text[2 * i]), lo = nibble(text[2 * i + 1]);
    if (hi < 0 || lo < 0)
      return false;
    out[i] = uint8_t(hi << 4 | lo);
  }
  return true;
}

struct s_verifier {
  uint32_t rounds = 0;
  t_salt salt{};
  t_digest digest{};
};

// The parts of a field in verifier form that asks for at most `max_rounds`;
// false for any other text.
bool parse(const std::wstring& field, uint32_t max_rounds, s_verifier& v) {
  const std::wstring head = marker;
  if (field.compare(0, head.size(), head) != 0)
    return false;
  const size_t a = head.size();
  const size_t b = field.find(L'$', a);
  // At most seven digits, so the rounds parsed below stay under ten million and cannot overflow
  // uint32_t.
  if (b == std::wstring::npos || b == a || b - a > 7)
    return false;
  const size_t c = field.find(L'$', b + 1);
  if (c == std::wstring::npos)
    return false;
  uint32_t rounds = 0;
  for (size_t i = a; i < b; ++i) {
    if (field[i] < L'0' || field[i] > L'9')
      return false;
    rounds = rounds * 10 + uint32_t(field[i] - L'0');
  }
  // With rounds 1000 given to password_matches, fields asking for 1 to 2000 rounds are accepted.
  if (rounds == 0 || rounds > max_rounds)
    return false;
  v.rounds = rounds;
  return unhex(field.substr(b + 1, c - b - 1), v.salt.data(), v.salt.size()) &&
         unhex(field.substr(c + 1), v.digest.data(), v.digest.size());
}

// Equality of two byte strings in time that depends only on their lengths.
bool same_bytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  const size_t n = std::max(a.size(), b.size());
  // Unequal lengths already make the result false; the loop still runs over the longer length,
  // reading 0 past the end of the shorter one.
  uint8_t diff = a.size() == b.size() ? 0 : 1;
  for (size_t i = 0; i < n; ++i)
    diff |= uint8_t((i < a.size() ? a[i] : 0) ^ (i < b.size() ? b[i] : 0));
  return diff == 0;
}

} // namespace

bool make_password_field(const std::wstring& password, std::wstring& field, uint32_t rounds) {
  field.clear();
  // An empty password yields an empty field, which password_matches takes as matching anything.
  if (password.empty())
    return true;
  s_verifier v;
  v.rounds = rounds;
  if (!random_salt(v.salt) || !derive(password, v.salt, v.rounds, v.digest))
    return false;
  field = marker + std::to_wstring(v.rounds) + L"$" + hex(v.salt.data(), v.salt.size()) + L"$" +
          hex(v.digest.data(), v.digest.size());
  OPENSSL_cleanse(v.digest.data(), v.digest.size());
  return true;
}

bool password_matches(const std::wstring& password, const std::wstring& field, uint32_t rounds) {
  if (field.empty())
    return true;
  s_verifier v;
  // Doubling is capped at UINT32_MAX so that rounds above half of it do not wrap.
  if (parse(field, 2 * uint64_t(rounds) > UINT32_MAX ? UINT32_MAX : 2 * rounds, v)) {
    t_digest actual{};
    if (!derive(password, v.salt, v.rounds, actual))
      return false;
    const bool same = CRYPTO_memcmp(actual.data(), v.digest.data(), actual.size()) == 0;
    OPENSSL_cleanse(actual.data(), actual.size());
    return same;
  }
  // Text that does not parse, including a verifier asking for too many rounds, is compared as
  // plain text.
  std::vector<uint8_t> given, stored;
  s_platform::append_utf16le(given, password);
  s_platform::append_utf16le(stored, field);
  return same_bytes(given, stored);
}

} // namespace s_core
