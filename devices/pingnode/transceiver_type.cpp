/*
 * Maps a transceiver's type code and trawl word onto a configuration record. decode_type_code
 * stores the code, or stores 0 for a refused one, and raises the channel kinds; decode_trawl_type
 * reads the stored type_code, so it must run afterwards.
 */
#include "devices/pingnode/transceiver_type.h"

#include <algorithm>
#include <iterator>

namespace s_core::s_devices::s_ktrb_network {
namespace {

constexpr uint8_t refused_codes[] = {65, 128, 136, 192, 193, 194, 195, 197, 200, 201, 202, 203, 205};

void raise(uint32_t& kind, uint32_t to) {
  kind = std::max(kind, to);
}

} // namespace

bool decode_type_code(s_data::s_cfg_sounder_struct& config, uint32_t code) {
  if (code > 0xFF ||
      std::find(std::begin(refused_codes), std::end(refused_codes), code) != std::end(refused_codes)) {
    config.type_code = 0;
    return false;
  }
  config.type_code = uint8_t(code);
  if (code < 64)
    return true;
  // For 196 (0xC4), at least 192 selects both channels; 0xC4&0x43 is 0x40 and 0xC4&0x8C is 0x84,
  // so each kind is raised to 1. For 66 (0x42), only the LF channel is selected.
  const bool lf = code >= 192 || (code & 0x40);
  const bool hf = code >= 192 || !(code & 0x40);
  if (lf)
    raise(config.lf_channel_kind, (code & 0x43) == 0x43 ? 2 : 1);
  if (hf)
    raise(config.hf_channel_kind, (code & 0x8C) == 0x8C ? 2 : 1);
  return true;
}

void decode_trawl_type(s_data::s_cfg_sounder_struct& config, uint32_t trawl_type) {
  if (trawl_type <= 4)
    config.trawl_type = trawl_type;
  if ((config.type_code & 0x43) == 0x42 && config.trawl_type == 0)
    config.trawl_type = 1;
}

} // namespace s_core::s_devices::s_ktrb_network
