#pragma once
#include <cstdint>
#include <string>

#include "shared/s_archive.h"
#include "viewshell/core/s_profile_settings.h"

// The archive form of the settings record inside the profile blob.
namespace s_core {

// The only version of the record this program reads and writes.
inline constexpr uint8_t profile_version = 4;

// Narrow text: u32 character count, the 8-bit characters, one zero byte.
// A count or characters that run past the limit stop the reading and leave
// the target as it was.
void archive_write_narrow_string(const std::string& text, s_proto::s_archive& ar);
void archive_read_narrow_string(std::string& text, s_proto::s_archive& ar);

// One pass over the whole record (not the blob's header) in the archive's
// mode. False, touching nothing, unless the version is profile_version.
// Reading a short blob stops at the first field that does not fit: it and
// every field after it, texts too, keep their current values.
bool serialize_profile_settings(s_profile_settings& record, s_proto::s_archive& ar, uint8_t version);

} // namespace s_core
