/*
 * Rebuilds both lookups from scratch on each call, so a missing table or palette leaves them
 * empty.
 */
#include "panelset/echogram/s_echo_index_table.h"

namespace s_core::s_gui {

void s_echo_index_table::build(s_colors::i_dyn_color_tbl* table, s_graph::i_bitmap* palette) {
  m_index.clear();
  m_level.clear();
  m_scale = 0;
  if (!table || !palette)
    return;
  const float range = float(table->range());
  // With height 256 and a 64 dB range, scale is 4 and level 10 gives index 40. A range of 0 or
  // below keeps every index 0.
  if (range > 0)
    m_scale = float(double(unsigned(palette->texture_height())) / double(range));
  const int size = table->size() > 0 ? table->size() : 0;
  m_index.resize(size_t(size));
  m_level.resize(size_t(size));
  for (int amplitude = 0; amplitude < size; ++amplitude) {
    const int level = table->index2_at(unsigned(amplitude));
    m_level[size_t(amplitude)] = uint8_t(level);
    m_index[size_t(amplitude)] = index_of(level, m_scale);
  }
}

} // namespace s_core::s_gui
