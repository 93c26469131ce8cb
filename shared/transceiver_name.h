#pragma once
#include <cstdint>
#include <string>

namespace s_core {

// A transceiver as the operator tells it from the others on the screen: its
// serial number as the configuration writes it ("1001"), the same in the
// echogram's views and tabs and in the settings pages' transceiver tabs.
inline std::wstring transceiver_name(uint32_t serial_number) {
  return std::to_wstring(serial_number);
}

// A caption with the name first ("1001: TS"): a caption cut short for want
// of room keeps what tells it from the others. No name: the caption.
inline std::wstring named_caption(const std::wstring& name, const std::wstring& caption) {
  return name.empty() || caption.empty() ? caption : name + L": " + caption;
}

} // namespace s_core
