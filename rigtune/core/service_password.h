#pragma once
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "profile/md5_file.h"

// The service password that the configuration utility and the display
// program's settings dialogs share, kept in "sp.dat" in the program folder:
// the digest container (magic "SPS\x01") around a 100-byte payload that
// holds the password, scrambled. While no file exists, or a damaged one, the
// factory default applies; a file that is there but cannot be read accepts
// no password at all. The file is readable by the group of the program
// folder, so every account of the installation reads it. Passwords are never
// logged.
namespace s_core::s_rigtune {

// UTF-16 units, in the file, the dialogs and everywhere else.
constexpr size_t service_password_max_length = 12;
// The file's permission bits; its group is the program folder's.
constexpr mode_t service_password_mode = 0640;
constexpr size_t service_password_payload_size = 100;

// The default of the factory service password setting.
inline constexpr wchar_t factory_service_password[] = L"quorle";

struct s_password_store {
  t_md5_magic magic = service_password_magic;
  std::wstring password;
  std::wstring file_path;
  // 1 while the password in memory is the one in the file; a store at 0 is
  // written at exit.
  uint8_t in_step = 0;
  // Why the file, which is there, cannot be read; empty when it can. While
  // it is set no password is accepted and the file is never written over.
  std::wstring read_error;
};

// Where the payload's filler bytes come from: any 32-bit random values.
using t_random_source = std::function<uint32_t()>;
// Random bytes of the system.
uint32_t system_random();

// The password of the file at `file_path`, or `factory_password` when the
// file is missing, short, foreign, damaged or of another payload size. A
// file that is there but cannot be read sets read_error (an ERROR line).
void password_store_load(const std::wstring& file_path, const std::wstring& factory_password,
                         s_password_store& store);
// Writes the file (safely, 0640 with the group of the folder that holds it);
// true when written, and the store is then in step. A failure is logged and
// `error` (when given) says why.
bool password_store_save(s_password_store& store, const t_random_source& random = system_random,
                         std::wstring* error = nullptr);
// Takes a new password (cut to 12 units) and writes it at once, so a crash
// cannot lose it. False when the file could not be written: the store is
// then as it was, the old password in force.
bool password_store_change(s_password_store& store, const std::wstring& password,
                           const t_random_source& random = system_random, std::wstring* error = nullptr);

// The payload's plain form and back. Reading takes at most 12 units and
// stops at the first zero unit.
std::array<uint8_t, service_password_payload_size> password_payload(const std::wstring& password,
                                                                    const t_random_source& random);
std::wstring password_from_payload(const std::array<uint8_t, service_password_payload_size>& payload);

// XORs byte i with key byte i modulo 12; the same call undoes it.
void xor_scramble(uint8_t* buffer, const uint8_t* key, size_t length);
extern const uint8_t service_password_key[12];

} // namespace s_core::s_rigtune
