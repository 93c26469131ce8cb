#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_io.h"

// The digest container: a four-byte magic, the MD5 digest of the whole file
// (taken with the digest field zeroed) and the payload, which runs to the end
// of the file.
namespace s_core {

using t_md5_magic = std::array<uint8_t, 4>;
using t_md5_digest = std::array<uint8_t, 16>;

// Profiles and the service-password file are a few kilobytes; larger files
// are neither written nor read.
constexpr uint64_t max_md5_file_size = 16u << 20;

constexpr t_md5_magic profile_magic = {'S', 'P', 'U', 0x02};
constexpr t_md5_magic service_password_magic = {'S', 'P', 'S', 0x01};

// Results of read_md5_file and write_md5_file.
enum e_md5_file : int {
  md5_cannot_open = 0, // cannot open (read) or create (write)
  md5_too_short = 1,   // 19 bytes or less
  md5_bad_form = 2,    // not read whole, too large, or another magic
  md5_bad_digest = 3,
  md5_valid = 4,
};

// The largest payload a container may carry.
constexpr uint64_t max_md5_payload_size = max_md5_file_size - 20;

// MD5 (RFC 1321) of a buffer; empty where the crypto library offers no MD5
// (an installation restricted to FIPS algorithms).
std::optional<t_md5_digest> md5_of_buffer(const void* bytes, size_t size);

// Replaces the file safely (temporary file, flush, rename); the file is
// private to its owner since profiles and the service password hold secrets.
// md5_cannot_open when the file cannot be written, would be too large or no
// digest can be computed.
int write_md5_file(const void* payload, size_t size, const wchar_t* path, const t_md5_magic& magic);
// The same with the file's group and permission bits given exactly; `error`
// says why a write failed.
int write_md5_file(const void* payload, size_t size, const wchar_t* path, const t_md5_magic& magic,
                   const s_platform::s_file_access& access, std::wstring& error);

// On md5_valid `payload` holds everything after the digest. A file whose
// digest cannot be computed cannot be opened either.
int read_md5_file(const wchar_t* path, const t_md5_magic& magic, std::vector<uint8_t>& payload);

// The checks of read_md5_file on the bytes of a whole file (which the digest
// check changes).
int check_md5_container(std::vector<uint8_t>& file, const t_md5_magic& magic, std::vector<uint8_t>& payload);

} // namespace s_core
