#pragma once
#include <cstdint>
#include <string>

#include "platform/utf16.h"
#include "shared/id_trn_channel.h"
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

// A channel as the tests' journals write it: "<device>/<channel>".
inline std::string channel_name(const s_gui::i_id_trn_channel* channel) {
  return s_platform::to_utf8(channel->get_device_id()) + "/" + std::to_string(channel->get_channel());
}

} // namespace s_core::s_test
