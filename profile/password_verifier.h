#pragma once
#include <cstdint>
#include <string>

#include "shared/export.h"

// The password field of a profile never holds the password. It holds a
// verifier: "$pbkdf2-sha256$<iterations>$<salt hex>$<digest hex>", PBKDF2 with
// HMAC-SHA-256 over the password's UTF-8 form and a fresh random salt.
namespace s_core {

// The work factor of new verifiers. A field keeps the factor it was made
// with; one that asks for more than twice the reader's factor is not taken
// as a verifier, so a forged file cannot make every check take seconds.
// Tests pass a small factor of their own.
constexpr uint32_t default_password_rounds = 310000;

// The field for a password: empty for an empty password. False when no
// random salt could be had.
KVR_EXPORT bool make_password_field(const std::wstring& password, std::wstring& field,
                                    uint32_t rounds = default_password_rounds);

// Whether `password` opens a file whose field is `field`. An empty field
// opens with anything; a field that is not a verifier was written by an
// earlier version as the password itself and must equal it exactly. Both
// comparisons take the same time whatever the bytes.
KVR_EXPORT bool password_matches(const std::wstring& password, const std::wstring& field,
                                 uint32_t rounds = default_password_rounds);

} // namespace s_core
