#pragma once
#include "shared/s_nmea_group.h"

namespace s_core::s_nmea {

// The sentence groups the NMEA device reads and writes, in the order the
// configuration utility shows them; null-terminated.
extern const s_nmea_group* const nmea_groups[];

} // namespace s_core::s_nmea
