#pragma once
#include <cstdint>

namespace s_core::s_nmea {

// One sentence group of the NMEA device module, as the configuration utility
// lists it: a group name, its formatters and whether the device writes them
// out. The module's tuner answers the query "groups" with a byte block the
// size of a pointer holding the address of a null-terminated list of
// pointers to these records; the records stay valid while the module is
// loaded, and the asker frees nothing.
struct s_nmea_group {
  const wchar_t* name;
  const wchar_t* const* formatters; // null-terminated
  uint32_t is_output;               // 0 input, 1 output
};

using nmea_group_table = const s_nmea_group* const*;

} // namespace s_core::s_nmea
