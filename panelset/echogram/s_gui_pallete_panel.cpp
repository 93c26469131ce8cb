/*
 * Builds and owns the palette of a channel view: a colour table, and a 2 x 128 BGRA texture that
 * is derived from it and that the bar shows. Changing the step or the filter calls rebuild, which
 * refills m_pixels in memory and sets m_dirty. The pixels reach the bitmap only later, in
 * update_texture or draw. The gain changes only the stored factor, never the texels.
 */
#include "panelset/echogram/s_gui_pallete_panel.h"

#include <algorithm>
#include <cmath>

#include "panelset/echogram/i_gui_draw_texture_data.h"
#include "shared/s_logger.h"

namespace s_core::s_gui {
using namespace s_graph;
using namespace s_logger;

namespace {

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
double luminance(const tpl_s_color<uint8_t>& c) {
  const auto linear = [](uint8_t v) {
    const double x = v / 255.0;
    return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// The ratio of the lighter luminance to the darker, each plus 0.05. It runs from 1 for equal
// colours to 21 for black against white.
double contrast(const tpl_s_color<uint8_t>& a, const tpl_s_color<uint8_t>& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

s_gui_pallete_panel::s_gui_pallete_panel(const s_texture_factory& textures) {
  m_table = s_colors::create_dyn_color_tbl();
  if (!m_table)
    throw s_gui_pallete_panel_exeption("not allocated 'p_col_tbl'");
  m_table->set_gradient_mode(1);
  m_table->set_range(60.206);
  m_palette = textures.create_bitmap();
  if (!m_palette) {
    // The table is already held at this point, so it is released before the throw. The destructor
    // never runs for a constructor that throws.
    safe_release(m_table);
    throw s_gui_pallete_panel_exeption("not allocated 'p_bmp_palette_linear'");
  }
  m_palette->create(true, 2, palette_rows, false, false, false);
  rebuild();
}

s_gui_pallete_panel::~s_gui_pallete_panel() {
  safe_release(m_palette);
  safe_release(m_table);
}

void s_gui_pallete_panel::set_gain(int8_t gain) {
  m_gain = gain;
  const int distinct = m_table->distinct_levels();
  // With no distinct levels, the previous factor is kept. Example: 32 distinct levels, gain 8,
  // step 2 gives 128 / 32 x 8 / 256 + 1 = 1.125.
  if (distinct > 0)
    m_gain_factor = 128.0f / float(distinct) * float(gain) / float(int(m_step) * 128) + 1.0f;
  invalidate();
}

bool s_gui_pallete_panel::set_filter(int filter) {
  // Example: with 10 distinct levels, a filter of 12 is held at 9 and -1 is held at 0.
  const int held = std::clamp(filter, 0, std::max(m_table->distinct_levels() - 1, 0));
  if (held == m_filter)
    return false;
  m_filter = uint16_t(held);
  rebuild();
  return true;
}

bool s_gui_pallete_panel::set_step(uint8_t step) {
  if (step == 0) {
    log_s(L"Colour scale step of 0 dB refused", L"", 0, WARNING);
    return false;
  }
  if (step == m_step)
    return false;
  m_step = step;
  m_table->rebuild(double(step));
  // The old filter counted levels of the old table, so it starts again at 0.
  m_filter = 0;
  rebuild();
  return true;
}

void s_gui_pallete_panel::set_texel(int column, int row, const tpl_s_color<uint8_t>& color) {
  // The bytes go in blue, green, red, alpha order, to match the pf_bgra upload.
  uint8_t* texel = &m_pixels[(size_t(row) * 2 + column) * 4];
  texel[0] = color.b;
  texel[1] = color.g;
  texel[2] = color.r;
  texel[3] = color.a;
}

void s_gui_pallete_panel::rebuild() {
  // The distinct levels from the strongest down; the weakest `filter` of
  // them show as level 0.
  const int distinct = m_table->distinct_levels();
  const int* table = m_table->table();
  int taken = 0, last = 0;
  for (int amplitude = m_table->size() - 1; amplitude >= 0 && taken < palette_rows; --amplitude) {
    const int level = table[amplitude];
    // Amplitudes that map to the level just taken are skipped, so each entry is a new level.
    if (taken > 0 && level == last)
      continue;
    last = level;
    // Example: with 10 distinct levels and filter 3, entries 7, 8 and 9 (the weakest three) become
    // level 0.
    m_levels[taken] = distinct - taken <= m_filter ? 0 : uint8_t(level);
    ++taken;
  }
  std::fill(std::begin(m_pixels), std::end(m_pixels), 0);
  for (int row = 0; row < palette_rows && taken > 0; ++row) {
    // Spreads the distinct levels over the 128 rows. Example: with 10 levels, row 64 takes entry
    // 64 x 9 / 128 = 4.
    const int j = std::min({row * (distinct - 1) / palette_rows, distinct - 1, taken - 1});
    tpl_s_color<uint8_t> color{0, 0, 0, 0};
    m_table->color_at(&color, m_levels[std::max(j, 0)]);
    set_texel(0, row, color);
  }
  tpl_s_color<uint8_t> special{0, 0, 0, 0};
  m_table->color_at(&special, 0);
  set_texel(1, 0, special);
  const wchar_t* const graphs[] = {L"graph_1", L"graph_2", L"graph_3"};
  for (int k = 0; k < 3; ++k) {
    tpl_s_color<uint8_t> color{0, 0, 0, 0};
    m_table->named_color(graphs[k], &color);
    set_texel(1, k + 1, color);
  }
  // The mark of a jump in time: of the scheme's caption colours, its fill
  // and its outline, the one that stands out more from the colour of level 0.
  tpl_s_color<uint8_t> fill = special, outline = special;
  m_table->named_color(L"text", &fill);
  m_table->named_color(L"conture_text", &outline);
  // Both candidates take the alpha of level 0, so the mark is as opaque as the colours around it.
  fill.a = outline.a = special.a;
  const int mark_row = i_gui_draw_texture_data::jump_mark_level;
  set_texel(1, mark_row, contrast(fill, special) >= contrast(outline, special) ? fill : outline);
  // No echo value reaches the rest of the column; it repeats the special
  // colour so that a palette of opaque colours is opaque throughout, and
  // echograms are drawn without blending.
  for (int row = mark_row + 1; row < palette_rows; ++row)
    set_texel(1, row, special);
  m_dirty = true;
  invalidate();
}

void s_gui_pallete_panel::update_texture() {
  if (!m_dirty)
    return;
  // Skipped when nothing changed since the last upload. Only rebuild sets m_dirty.
  m_palette->upload(0, 0, 2, palette_rows, m_pixels, pf_bgra);
  m_dirty = false;
}

void s_gui_pallete_panel::draw(i_double_buffer* surface) {
  update_texture();
  const tpl_s_color<uint8_t> white{255, 255, 255, 255};
  const s_rect dst{0, 0, get_width(), get_height()};
  // A source one texel wide shows only column 0, stretched over the bar. The white tint leaves the
  // colours as they are.
  const s_rect src{0, 0, 1, m_palette->texture_height()};
  surface->draw_bitmap(m_palette, &dst, &src, &white);
}

bool s_gui_pallete_panel::on_mouse_wheel(const s_point*, int delta, unsigned) {
  // Any positive delta raises the filter and any other delta lowers it. set_filter holds it within
  // range, so a step past either end changes nothing.
  set_filter(int(m_filter) + (delta >= 1 ? 1 : -1));
  return true;
}

} // namespace s_core::s_gui
