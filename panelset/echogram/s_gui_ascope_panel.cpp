/*
 * Draws the a-scope. The writer thread turns each echo line into an 8-bit index image under
 * m_lock, one row per sample with a bar whose length follows its level and the gain, and marks it
 * dirty. The UI thread copies a dirty image out under the lock and uploads it to the bitmap
 * outside the lock. It then draws the bitmap twice, once mirrored, through the palette, and the
 * middle line over both. The constructor needs a bitmap from the texture factory and registers the
 * panel as a paint cover; the destructor unregisters it before releasing the bitmap.
 */
#include "panelset/echogram/s_gui_ascope_panel.h"

#include <algorithm>
#include <cstring>

#include "panelset/echogram/palette_draw.h"

namespace s_core::s_gui {
using namespace s_graph;

s_gui_ascope_panel::s_gui_ascope_panel(const s_texture_factory& textures) {
  m_bitmap = textures.create_bitmap();
  if (!m_bitmap)
    throw s_gui_ascope_panel_exeption("not allocated 'p_ascope_bmp'");
  m_bitmap->create(true, columns, rows, false, false, true);
  add_paint_cover(this);
}

s_gui_ascope_panel::~s_gui_ascope_panel() {
  remove_paint_cover(this);
  safe_release(m_bitmap);
}

// The two halves span the control exactly (draw), coloured opaquely; with
// the left neighbour's cover when it meets the a-scope edge to edge.
bool s_gui_ascope_panel::opaque_rect(i_gui_ctrl* root, i_double_buffer* surface, s_rect* rect) {
  // The panel claims to cover only at exactly 60 wide (two 30-column halves) and when painted
  // through an opaque palette; otherwise it returns false and the frame paints under it.
  if (get_width() != 2 * columns || !painted_with(this, root) ||
      !draws_opaque_through_palette(surface, m_palette.palette()))
    return false;
  *rect = window_rect();
  s_rect left{};
  // The left cover is taken in only when it has the same top and height and its right edge meets
  // this one's left edge: left {0,0,400,300} with this {400,0,60,300} gives {0,0,460,300}.
  if (m_left && m_left->opaque_rect(root, surface, &left) && left.y == rect->y &&
      left.height == rect->height && left.x + left.width == rect->x)
    *rect = {left.x, rect->y, left.width + rect->width, rect->height};
  return true;
}

void s_gui_ascope_panel::set_palette(s_colors::i_dyn_color_tbl* table, i_bitmap* palette) {
  // The new table is built outside the lock and swapped in under it; the old one, now in index, is
  // destroyed after the lock is released.
  s_echo_index_table index = m_palette.set(table, palette);
  std::lock_guard lock(m_lock);
  std::swap(m_index, index);
}

void s_gui_ascope_panel::set_line(const uint16_t* values, int count) {
  const float half_gain = m_gain.load(std::memory_order_relaxed) * 0.5f;
  const int given = values ? std::clamp(count, 0, rows) : 0;
  std::lock_guard lock(m_lock);
  for (int row = 0; row < rows; ++row) {
    uint8_t* out = &m_pixels[row * columns];
    // Rows past the given count get level 0, so a bar of 0 and a row of zeros.
    const uint8_t level = row < given ? m_index.level(values[row]) : 0;
    // At gain 1 the half gain is 0.5: level 40 gives a bar of 20, and level 100 gives 50, clamped
    // to 29, so the last column always stays empty.
    const int bar = std::clamp(int(float(level) * half_gain), 0, columns - 1);
    std::memset(out, s_echo_index_table::index_of(level, m_index.scale()), size_t(bar));
    std::memset(out + bar, 0, size_t(columns - bar));
  }
  m_dirty = true;
}

void s_gui_ascope_panel::clear() {
  std::lock_guard lock(m_lock);
  std::memset(m_pixels, 0, sizeof m_pixels);
  m_dirty = true;
}

void s_gui_ascope_panel::draw(i_double_buffer* surface) {
  bool changed = false;
  {
    std::lock_guard lock(m_lock);
    if (m_dirty) {
      // Copying under the lock and uploading outside it keeps the writer from waiting on the
      // texture upload.
      std::memcpy(m_upload, m_pixels, sizeof m_upload);
      m_dirty = false;
      changed = true;
    }
  }
  if (changed)
    m_bitmap->upload(0, 0, columns, rows, m_upload, pf_luminance);
  const int width = get_width(), height = get_height();
  const tpl_s_color<uint8_t> white{255, 255, 255, 255};
  draw_through_palette(surface, m_palette.palette(), m_bitmap, m_gain.load(std::memory_order_relaxed), [&] {
    const s_rect src{0, 0, columns, rows};
    const s_rect right{columns, 0, columns, height};
    // Both halves start at x = 30; the negative width draws the left half back to x = 0.
    const s_rect left{columns, 0, -columns, height}; // mirrored
    surface->draw_bitmap(m_bitmap, &right, &src, &white);
    surface->draw_bitmap(m_bitmap, &left, &src, &white);
  });
  const s_point top{width / 2, 0}, bottom{width / 2, height};
  surface->draw_line(&top, &bottom, &m_line_color, 1, false);
}

} // namespace s_core::s_gui
