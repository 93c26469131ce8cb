#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/config_records.h"
#include "shared/s_data_sounder.h"

namespace s_core::s_devices::s_ktrb_network {

// A number of the element that could not be taken and reads as 0: where it
// stands (`element` and `attribute`) and the text the file gives.
struct s_refused_number {
  std::wstring element;
  std::wstring attribute;
  std::wstring text;
};

// What a sounder device element configures: the transceiver record, the id
// of the link it talks through, the address and MAC address a search last
// reported (the "info" element), and the numbers it refused.
struct s_sounder_config {
  s_data::s_cfg_sounder_struct record;
  std::wstring link_id;
  std::array<uint8_t, 4> ip{};
  std::array<uint8_t, 6> mac{};
  std::vector<s_refused_number> refused;
};

// Reads the device element: its "id", then the children "link", "config",
// "termosensor", "hf_freq", "lf_freq" and "info" in document order (a later
// child overwrites an earlier one). Missing numbers read as 0; a text that is
// not a number in its field's range reads as 0 too, is logged (WARNING) with
// the device, the attribute and the text, and is added to `refused`; other
// children are ignored. Starts from the values already in `config`.
void read_sounder_config(const s_config_node& node, s_sounder_config& config);

// The refused numbers one a line, as the file has them:
// `lf_freq freq="4294967297"` (texts longer than 24 characters cut, "...").
std::wstring refused_numbers_text(const std::vector<s_refused_number>& refused);

} // namespace s_core::s_devices::s_ktrb_network
