#pragma once

namespace s_core::s_data {

// Empty base of the reply and message payloads.
struct copy_obj {};

} // namespace s_core::s_data
