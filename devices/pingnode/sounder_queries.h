#pragma once
#include "devices/pingnode/s_sounder_control.h"

namespace s_core::s_devices::s_ktrb_network {

// Answers the sounder device's byte and period queries from a snapshot; false
// with "Cannot find param" for any other name ("config" is the device's).
bool answer_query(const s_sounder_snapshot& state, const wchar_t* name, s_variant* value);

// The answer to "refused_transceiver": the address the refused transceiver
// answered from, then the configured serial number and type code, then the
// ones it answered with, separated by tabs.
std::wstring refused_transceiver_text(const std::wstring& address, const s_data::s_cfg_sounder_struct& record,
                                      const s_refused_transceiver& refused);

} // namespace s_core::s_devices::s_ktrb_network
