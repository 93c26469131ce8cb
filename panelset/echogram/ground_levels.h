#pragma once
#include <cstdint>

#include "shared/export.h"

namespace s_core::s_sounder {

// Search levels 0..60 dB below full scale (1023).
constexpr unsigned ground_level_max = 60;

// The amplitude of a search level: 1000 for 0 dB, else 1023 divided by 1.122
// (one decibel) once per step, truncated. Levels above 60 read as 60: they
// come from profiles and events.
KVR_EXPORT int ground_level_amplitude(unsigned level);

} // namespace s_core::s_sounder
