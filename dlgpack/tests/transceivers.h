#pragma once
#include <string>

#include "shared/s_data_sounder.h"

namespace s_core::s_test {

// A transceiver's configuration as the application announces it: both
// channels present, the low one a sounder channel unless `trawl_type`
// says otherwise.
inline s_data::s_cfg_sounder_struct transceiver(const wchar_t* id, uint32_t serial, uint32_t trawl_type = 0) {
  s_data::s_cfg_sounder_struct cfg;
  cfg.source_id = id;
  cfg.serial_number = serial;
  cfg.lf_channel_kind = 1;
  cfg.hf_channel_kind = 1;
  cfg.trawl_type = trawl_type;
  return cfg;
}

inline std::string narrow(const std::wstring& text) {
  return std::string(text.begin(), text.end());
}

} // namespace s_core::s_test
