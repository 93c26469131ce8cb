#include "unitmaster/s_unitmaster_exeption.h"

namespace s_core::s_devices {

// Out of line, so that the type's identity lives in this library and every
// module that catches it sees the same type.
const char* s_unitmaster_exeption::what() const noexcept {
  return m_text;
}

} // namespace s_core::s_devices
