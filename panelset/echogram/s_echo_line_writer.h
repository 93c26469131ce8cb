#pragma once
#include <cstddef>
#include <cstdint>

#include "panelset/echogram/s_gui_snd_ch.h"
#include "shared/export.h"
#include "shared/s_table_restore_echodata.h"
#include "shared/tpl_buff_dynamic_resize.h"

namespace s_core::s_gui {

// One compressed echo line as its packet carries it.
struct s_echo_source {
  const s_sounder::s_table_restore_echodata* table = nullptr;
  const uint16_t* samples = nullptr;
  size_t sample_count = 0;
  uint32_t length = 0; // centimetres: the line's range x 100
};

// How a frequency panel restores an echo line to one value per centimetre
// and writes it into its echo views, by view mode, with the bottom depth
// known so far (metres, 0 = none). The window of a view is its grid's
// (view start S, range R), taken once per line.
//
// Main views (e_mode_view_main): 0 the window as it is; 1 white line: the
// band under the bottom and the bottom line, nothing without a bottom; 2
// bottom: the water above the bottom blanked, the whole column blank without
// a bottom or with the bottom at or below the window's end; 3 contour: only
// the bottom line. Extended views (e_mode_view_ext): 0 pelagic, the window
// as it is; 1 bottom, the window from R - S above the bottom to S below it,
// nothing without a bottom.
//
// A window holds the values a whole restore of the line puts at its
// positions: cut from the whole line when the panel restored it for its
// bottom search (so a line is restored once), otherwise restored by itself
// from the start of the sample before the window's first position.
//
// Holds its panel's two buffers, the whole line's reserved for 405000
// values and the window's for a 1000 m window, each only ever grown, so a
// line allocates nothing. Used by the thread that writes echo lines only.
class KVR_EXPORT s_echo_line_writer {
public:
  static constexpr uint32_t reserved_values = 405000;
  static constexpr uint32_t reserved_window = 100000 + 64;

  // Throws std::bad_alloc when the buffers cannot be reserved.
  s_echo_line_writer();
  s_echo_line_writer(const s_echo_line_writer&) = delete;
  s_echo_line_writer& operator=(const s_echo_line_writer&) = delete;

  // The whole line for the bottom search; valid until the next call. Null
  // when the buffer cannot grow to it.
  const uint16_t* restore_whole(const s_echo_source& line);
  // Each writes one column into the view and commits it; false when the
  // view's holder refused it. `whole` is what restore_whole gave for this
  // same line, or null.
  bool draw_main(s_gui_snd_ch& view, int mode, double bottom, const s_echo_source& line,
                 const uint16_t* whole = nullptr);
  bool draw_extended(s_gui_snd_ch& view, int mode, double bottom, const s_echo_source& line,
                     const uint16_t* whole = nullptr);

private:
  // Positions from .. to - 1 of the line, into the window's buffer; null
  // when it cannot hold them.
  uint16_t* window(const s_echo_source& line, const uint16_t* whole, int64_t from, int64_t to);

  tpl_buff_dynamic_resize<uint16_t> m_whole;
  tpl_buff_dynamic_resize<uint16_t> m_window;
};

} // namespace s_core::s_gui
