#pragma once
#include <cstdint>
#include <string>

#include "devices/echodeck/reader/s_kvr700_file.h"

// What the player tells of the damaged places a file's records were read
// past: in the log, a line for each of the first few places (the file is
// outside input), and for the application's notice, the first place and
// how much was skipped in all.
namespace s_core::s_devices {

struct s_damage_report {
  uint32_t places = 0;
  uint32_t offset = 0;  // byte of the file where the first damaged place begins
  uint32_t seconds = 0; // how far into the recording it lies
  uint32_t skipped = 0; // bytes skipped at all places (at most UINT32_MAX)
};

// Places logged one by one; the others are counted in a closing line.
constexpr uint32_t damage_lines = 8;

s_damage_report damage_of(const s_kvr700_file& reader);
void log_damage(const s_kvr700_file& reader, const std::wstring& file, const std::wstring& device);

} // namespace s_core::s_devices
