#pragma once
#include <cstdint>

#include "shared/s_result.h"

namespace s_core {

// Keeps the first code of an operation: later damage does not hide what was
// met first.
inline void note_code(s_result& result, uint32_t code) {
  if (result.code == 0 && code != 0) {
    result.code = code;
    result.detail = 0;
  }
}

} // namespace s_core
