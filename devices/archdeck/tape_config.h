#pragma once
#include <cstdint>

#include "shared/config_records.h"

// What the tape player's configuration says: how to take the tapes of an
// installation whose transceiver the tapes do not tell right,
//
//   <prop_trn forced_id_trn forced_trawl/>
//
// a transceiver type that replaces the one a tape gives (0 none), and a
// trawl setting (1, 2, 3 force trawl modes 1, 2, 4 on types with a trawl
// channel; 255 switches trawl mode off; 0 none).
namespace s_core::s_devices::s_tape_deck {

struct s_tape_forcing {
  uint8_t type = 0;
  uint8_t trawl = 0;
};

// The last prop_trn element decides; values that are not bytes read as 0.
s_tape_forcing read_tape_config(const s_config_node& device);

} // namespace s_core::s_devices::s_tape_deck
