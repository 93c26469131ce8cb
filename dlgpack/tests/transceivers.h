#pragma once
#include <cstdint>

#include "shared/s_data_sounder.h"

namespace s_core::s_test {

// A transceiver's configuration as the application announces it; a channel
// kind of 0 for a channel it lacks.
inline s_data::s_cfg_sounder_struct transceiver(const wchar_t* device, uint32_t serial, uint32_t hf_kind = 1,
                                                uint32_t lf_kind = 1, uint32_t trawl_type = 0) {
  s_data::s_cfg_sounder_struct cfg;
  cfg.source_id = device;
  cfg.serial_number = serial;
  cfg.hf_channel_kind = hf_kind;
  cfg.lf_channel_kind = lf_kind;
  cfg.trawl_type = trawl_type;
  return cfg;
}

} // namespace s_core::s_test
