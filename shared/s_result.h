#pragma once
#include <cstdint>

namespace s_core {

// Result of a file operation: a four-letter code (0 = success) and a detail that
// each operation defines. Operations fill it only on failure; callers clear it first.
struct s_result {
  uint32_t code = 0;
  int32_t detail = 0;

  bool ok() const { return code == 0; }
  void clear() {
    code = 0;
    detail = 0;
  }
};

}  // namespace s_core
