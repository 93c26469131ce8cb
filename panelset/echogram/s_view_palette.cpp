/*
 * Holds one reference to each of a view's colour table and palette; the destructor releases both.
 */
#include "panelset/echogram/s_view_palette.h"

namespace s_core::s_gui {

s_view_palette::~s_view_palette() {
  safe_release(m_palette);
  safe_release(m_table);
}

s_echo_index_table s_view_palette::set(s_colors::i_dyn_color_tbl* table, s_graph::i_bitmap* palette) {
  // Taking the new references first keeps them alive when the ones already held are set again.
  if (table)
    table->add_ref();
  if (palette)
    palette->add_ref();
  safe_release(m_table);
  safe_release(m_palette);
  m_table = table;
  m_palette = palette;
  s_echo_index_table index;
  index.build(m_table, m_palette);
  return index;
}

} // namespace s_core::s_gui
