#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "panelset/panels/i_gui_sounder_panel.h"

namespace s_core::s_gui {

// Gives each transceiver channel a fixed row of the sounder panel: the first
// channel looked up takes row 1, the next new one row 2, and so on for six
// rows. A channel keeps its row while the entries are kept; clear_first_group
// frees them all (when the frequency views are made again). Twelve entries
// in two groups of six; only the first group is ever filled, lookups search
// both.
class s_echosounder_panels_mapper {
public:
  static constexpr size_t group_size = 6;

  // The channel's place. A channel without an entry takes the first free one;
  // when all six are taken it gets none and `place` keeps what it held, as a
  // caller passes the place it used last.
  void place_of(const std::wstring& device_id, uint8_t channel, s_freq_panel_place& place);

  // Frees the first group's entries.
  void clear_first_group();

private:
  struct s_entry {
    std::wstring device_id; // empty: free
    uint8_t channel = 0;
    s_freq_panel_place place;
  };
  std::array<s_entry, 2 * group_size> m_entries;
};

} // namespace s_core::s_gui
