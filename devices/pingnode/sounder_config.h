#pragma once
#include <string>

#include "shared/config_records.h"
#include "shared/s_data_sounder.h"

namespace s_core::s_devices::s_ktrb_network {

// What a sounder device element configures: the transceiver record and the
// id of the link it talks through.
struct s_sounder_config {
  s_data::s_cfg_sounder_struct record;
  std::wstring link_id;
};

// Reads the device element: its "id", then the children "link", "config",
// "termosensor", "hf_freq", "lf_freq" and "info" in document order (a later
// child overwrites an earlier one). Missing numbers read as 0; a text that is
// not a number in its field's range reads as 0 too and is logged (WARNING)
// with the device, the attribute and the text; other children are ignored.
// Starts from the values already in `config`.
void read_sounder_config(const s_config_node& node, s_sounder_config& config);

} // namespace s_core::s_devices::s_ktrb_network
