#pragma once
#include <string>

#include "viewshell/core/s_profile_settings.h"

// The demo installation's first operator profile, which the real-program
// tests on the simulator start from too.
namespace s_core::s_demo {

// Indices of the echo views' depth table.
inline constexpr uint8_t range_20_m = 3, range_100_m = 8;

// Echo views `range` deep (an index of the views' depth table) on both
// channels of a sounder, `range` up and 20 m down for a trawl sonar (its
// trawl mode up and down), pinging as fast as the ranges allow, all views
// on screen; everything else the defaults.
s_profile_settings demo_profile(uint8_t range = range_100_m);

// Writes `record` as the operator's profile file `path` (no password);
// false, with the reason, when it cannot.
bool save_profile(const s_profile_settings& record, const std::wstring& path, std::string& error);

} // namespace s_core::s_demo
