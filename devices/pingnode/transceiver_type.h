#pragma once
#include <cstdint>

#include "shared/s_data_sounder.h"

// How a transceiver's type code and trawl word become the channel kinds and
// trawl type of its configuration record. The configuration file, the
// transceiver's connect reply and the search replies all go through here.
namespace s_core::s_devices::s_ktrb_network {

// Stores the code and raises the channel kinds it names; a refused code
// stores 0 and gives false. Channel kinds are never lowered.
bool decode_type_code(s_data::s_cfg_sounder_struct& config, uint32_t code);

// Takes a trawl type 0..4 (other values keep the stored one); a type code
// that names a trawl transceiver makes type 0 into 1.
void decode_trawl_type(s_data::s_cfg_sounder_struct& config, uint32_t trawl_type);

inline bool has_trawl(const s_data::s_cfg_sounder_struct& config) {
  return config.trawl_type != 0;
}

} // namespace s_core::s_devices::s_ktrb_network
