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
// Reading first empties the target; a count or characters that run past the
// limit leave it empty.
void archive_write_narrow_string(const std::string& text, s_proto::s_archive& ar);
void archive_read_narrow_string(std::string& text, s_proto::s_archive& ar);

// One pass over the whole record (not the blob's header) in the archive's
// mode. False, touching nothing, unless the version is profile_version.
// Reading a short blob keeps the current value of every numeric field that
// no longer fits; texts that do not fit become empty.
bool serialize_profile_settings(s_profile_settings& record, s_proto::s_archive& ar, uint8_t version);

} // namespace s_core
