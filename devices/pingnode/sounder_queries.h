#pragma once
#include "devices/pingnode/s_sounder_control.h"

namespace s_core::s_devices::s_ktrb_network {

// Answers the sounder device's byte and period queries from a snapshot; false
// with "Cannot find param" for any other name ("config" is the device's).
bool answer_query(const s_sounder_snapshot& state, const wchar_t* name, s_variant* value);

} // namespace s_core::s_devices::s_ktrb_network
