#pragma once
#include <exception>

#include "shared/export.h"

namespace s_core::s_devices {

// A broken invariant of the device controller: a module whose factory gives
// nothing, a tuner asked of a module that is not loaded, a device still held
// elsewhere when the controller goes.
class KVR_EXPORT s_unitmaster_exeption : public std::exception {
public:
  // `text` is a constant text: it is kept, not copied.
  explicit s_unitmaster_exeption(const char* text) noexcept : m_text(text) {}
  const char* what() const noexcept override;

private:
  const char* m_text;
};

} // namespace s_core::s_devices
