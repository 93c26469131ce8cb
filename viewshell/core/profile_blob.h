#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "viewshell/core/s_profile_settings.h"

// The profile blob: a 4-byte header (the version byte, then "SDP") followed
// by the settings record's archive form.
namespace s_core {

inline constexpr uint32_t profile_blob_header = 0x50445304;

// The blob of a record.
std::vector<uint8_t> write_profile_blob(const s_profile_settings& record);

// Reads a blob into `record`, which should hold the defaults: what a short
// blob lacks keeps them, and a value out of its range is put back to its
// default with a WARNING line. False, with `record` untouched, for a blob
// shorter than its header, a foreign header or another version.
bool read_profile_blob(const uint8_t* data, size_t size, s_profile_settings& record);

} // namespace s_core
