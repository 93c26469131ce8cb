#pragma once
#include <cstdint>
#include <vector>

#include "shared/s_data_sounder.h"
#include "viewshell/core/s_profile_settings.h"

namespace s_core {

// The data blocks a fresh set of settings shows: beside the navigation
// blocks, the water temperature when a transceiver has a thermistor, and
// the trawl's depth, temperature and catch when a transceiver has a trawl
// channel. A block whose data nobody sends stays hidden; one whose data
// arrive is not left off the side strip.
void show_configured_blocks(s_view_profile& view, const std::vector<s_data::s_cfg_sounder_struct>& sounders);

// The view tab a fresh set of settings takes: an index past the last tab,
// which leaves the tab the screen made its views with, the user tab showing
// them all.
inline constexpr uint8_t all_views_tab = 255;

} // namespace s_core
