#pragma once
#include "panelset/echogram/s_echo_index_table.h"

namespace s_core::s_gui {

// The colour table and palette texture of a channel view as the pieces that
// draw through them hold them: a reference to each. UI thread.
class s_view_palette {
public:
  s_view_palette() = default;
  ~s_view_palette();
  s_view_palette(const s_view_palette&) = delete;
  s_view_palette& operator=(const s_view_palette&) = delete;

  // Holds the new ones (either may be null) and lets the old ones go;
  // returns the index table they give.
  s_echo_index_table set(s_colors::i_dyn_color_tbl* table, s_graph::i_bitmap* palette);
  s_graph::i_bitmap* palette() const { return m_palette; }

private:
  s_colors::i_dyn_color_tbl* m_table = nullptr;
  s_graph::i_bitmap* m_palette = nullptr;
};

} // namespace s_core::s_gui
