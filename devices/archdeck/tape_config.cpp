/*
 * Reads the tape player's forcing from a device's configuration node: each prop_trn child replaces
 * the whole forcing, so only the last one counts.
 */
#include "devices/archdeck/tape_config.h"

#include <cwchar>

namespace s_core::s_devices::s_tape_deck {

namespace {

// The usual decimal conversion: no digits give 0.
uint8_t byte_of(const std::wstring& text) {
  const long v = std::wcstol(text.c_str(), nullptr, 10);
  // A value outside a byte, such as 300 or -1, also reads as 0, the same as none.
  return v >= 0 && v <= 255 ? uint8_t(v) : 0;
}

} // namespace

s_tape_forcing read_tape_config(const s_config_node& device) {
  s_tape_forcing forcing;
  for (const s_config_node& child : device.children)
    if (child.name == L"prop_trn")
      forcing = {byte_of(child.get_prop(L"forced_id_trn")), byte_of(child.get_prop(L"forced_trawl"))};
  return forcing;
}

} // namespace s_core::s_devices::s_tape_deck
