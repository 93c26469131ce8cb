#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace s_core::s_gui {

// One frequency panel as the operator reads it: its transceiver, and every
// caption it shows (its tab's, each of its views').
struct s_panel_captions {
  std::wstring device;
  uint32_t serial = 0; // 0 while the transceiver has not reported
  std::vector<std::wstring> captions;
};

// The name each panel puts before its captions: empty where no other
// transceiver's panel shows one of its captions, else its transceiver's name
// (transceiver_name of its serial), or its number among the transceivers (in
// the order of the panels, from 1) where the serial is not known or another
// transceiver reports the same.
std::vector<std::wstring> panel_names(const std::vector<s_panel_captions>& panels);

} // namespace s_core::s_gui
