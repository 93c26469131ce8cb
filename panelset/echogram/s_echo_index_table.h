#pragma once
#include <cstdint>
#include <vector>

#include "shared/export.h"
#include "shared/i_bitmap.h"
#include "shared/i_dyn_color_tbl.h"

namespace s_core::s_gui {

// Echo amplitudes to what an echogram stores: the 1-dB level of a colour
// table and the palette index trunc(level x scale), scale being the palette
// texture's height over the table's range in dB (as single-precision
// floats), kept as a byte. Both depend only on the table's range and the
// palette's height, so they are looked up once, on the thread that owns the
// table, and the thread that writes echo lines reads this copy and never the
// table, which its owner changes meanwhile (steps, schemes). Amplitudes
// above the table's last one (a line may carry up to 65535) take its
// strongest entry, so they are drawn as the strongest echo, as the bottom
// search counts them; an empty table gives 0.
class KVR_EXPORT s_echo_index_table {
public:
  // Empty (everything 0) without a table or a palette.
  void build(s_colors::i_dyn_color_tbl* table, s_graph::i_bitmap* palette);

  uint8_t index(uint16_t amplitude) const { return held(m_index, amplitude); }
  uint8_t level(uint16_t amplitude) const { return held(m_level, amplitude); }
  float scale() const { return m_scale; }
  // trunc(level x scale) as a byte, the way every index is made.
  static uint8_t index_of(int level, float scale) { return uint8_t(int(float(level) * scale)); }

private:
  static uint8_t held(const std::vector<uint8_t>& table, uint16_t amplitude) {
    if (amplitude < table.size())
      return table[amplitude];
    return table.empty() ? 0 : table.back();
  }

  std::vector<uint8_t> m_index;
  std::vector<uint8_t> m_level;
  float m_scale = 0;
};

} // namespace s_core::s_gui
