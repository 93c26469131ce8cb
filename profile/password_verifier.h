#pragma once
#include <string>

// The password field of a profile never holds the password. It holds a
// verifier: "$pbkdf2-sha256$<iterations>$<salt hex>$<digest hex>", PBKDF2 with
// HMAC-SHA-256 over the password's UTF-8 form and a fresh random salt.
namespace s_core {

// The field for a password: empty for an empty password. False when no
// random salt could be had.
bool make_password_field(const std::wstring& password, std::wstring& field);

// Whether `password` opens a file whose field is `field`. An empty field
// opens with anything; a field that is not a verifier was written by an
// earlier version as the password itself and must equal it exactly. Both
// comparisons take the same time whatever the bytes.
bool password_matches(const std::wstring& password, const std::wstring& field);

} // namespace s_core
