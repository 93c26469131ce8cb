#pragma once
#include <cstdint>
#include <cwchar>
#include <string>

namespace s_core {

// A transceiver as the operator tells it from the others on the screen:
// "3", the number the configuration gives it, the digits that end its device
// id ("KTRB3", "DEV3"); an id that does not end in digits is its own name.
// The echogram's views and tabs and the settings pages' transceiver tabs
// name it alike.
inline std::wstring transceiver_name(const std::wstring& device_id) {
  size_t digits = device_id.size();
  while (digits > 0 && device_id[digits - 1] >= L'0' && device_id[digits - 1] <= L'9')
    --digits;
  return digits < device_id.size() ? device_id.substr(digits) : device_id;
}

// A caption with the name first ("3. TS"): a caption cut short for want of
// room keeps what tells it from the others. No name: the caption. (The
// echogram's caption font holds digits, points and the captions' letters,
// no number sign, colon or bracket.)
inline std::wstring named_caption(const std::wstring& name, const std::wstring& caption) {
  return name.empty() || caption.empty() ? caption : name + L". " + caption;
}

// A transceiver's serial number as the screens and the configuration
// utility show it, and its log names it: its four bytes, lowest first, each
// as a decimal of at least two digits (2101 is "53080000").
inline std::wstring serial_label(uint32_t serial) {
  wchar_t text[16];
  std::swprintf(text, 16, L"%.2d%.2d%.2d%.2d", int(serial & 0xFF), int((serial >> 8) & 0xFF),
                int((serial >> 16) & 0xFF), int(serial >> 24));
  return text;
}

} // namespace s_core
