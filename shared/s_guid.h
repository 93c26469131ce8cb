#pragma once
#include <cstdint>

namespace s_core {

// A 16-byte identifier laid out like the platform GUID: one 32-bit, two
// 16-bit fields and eight bytes, written 3CFD54F0-F4D0-4B1F-86C4-0C5596930920.
struct s_guid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];

  bool operator==(const s_guid&) const = default;
};

} // namespace s_core
