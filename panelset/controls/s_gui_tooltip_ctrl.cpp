/*
 * Shows a label in an optional skinned frame near the pointer, for the owner that asked. After
 * show, on_tick counts a delay, and the display time turns nonzero only once that delay has
 * passed. Only then do draw and take_dirty produce a box, until the display limit hides the
 * tooltip. place_box places the label and frame from the last pointer, clamped into the control,
 * and keeps that box while the label's layout stays current.
 */
#include "panelset/controls/s_gui_tooltip_ctrl.h"

#include <new>

namespace s_core::s_gui {

s_gui_tooltip_ctrl::s_gui_tooltip_ctrl() {
  m_label.set_size(200, 20);
  m_label.set_align_h(-1);
  m_label.set_align_v(1);
}

void s_gui_tooltip_ctrl::set_skin(s_graph::i_bitmap* skin, short left, short right, short top, short bottom,
                                  const s_rect* source) {
  m_frame.set_skin(skin, left, right, top, bottom, source);
  // The frame covers the whole control until place_box moves it onto the text box.
  m_frame.set_dest(get_rect());
}

void s_gui_tooltip_ctrl::set_pos(const s_point* pointer) {
  if (pointer)
    m_pointer = *pointer;
}

void s_gui_tooltip_ctrl::show(unsigned owner_id) {
  m_owner = owner_id;
  // Resetting both counters makes every show wait the full delay again.
  m_delay_ms = 0;
  m_display_ms = 0;
  set_visible(true);
  invalidate();
}

// Hiding a hidden tooltip changes nothing on screen and asks for no frame
// (the host closes it on every tick while the pointer is outside).
void s_gui_tooltip_ctrl::hide(unsigned owner_id) {
  if (owner_id != m_owner)
    return;
  const bool was_visible = is_visible();
  m_delay_ms = 0;
  m_display_ms = 0;
  set_visible(false);
  if (was_visible)
    invalidate();
}

void s_gui_tooltip_ctrl::close() {
  hide(m_owner);
}

void s_gui_tooltip_ctrl::set_font(s_graph::i_font* font) {
  m_label.set_font(font);
}

void s_gui_tooltip_ctrl::set_text(const wchar_t* text) {
  m_label.set_text(text);
}

void s_gui_tooltip_ctrl::set_text_color(const tpl_s_color<uint8_t>* color) {
  m_label.set_text_color(color, 0);
}

void s_gui_tooltip_ctrl::on_tick(unsigned elapsed_ms) {
  if (!is_visible())
    return;
  if (m_delay_ms < delay_ms) {
    m_delay_ms += elapsed_ms;
    // Crossing the delay starts the display count, which draw and draws_box read as shown, and
    // asks for one repaint.
    if (m_delay_ms >= delay_ms) {
      m_display_ms += elapsed_ms;
      invalidate();
    }
  } else if (m_display_ms > display_limit_ms) {
    set_visible(false);
    invalidate();
  } else {
    m_display_ms += elapsed_ms;
  }
}

s_rect s_gui_tooltip_ctrl::place_box() {
  if (m_label.is_layout_stale()) {
    m_label.layout_text();
    s_rect t;
    m_label.get_text_rect(&t);
    s_point p{m_pointer.x, m_pointer.y + t.height};
    const int w = get_width(), h = get_height();
    // With width 800, pointer x 750, and text at x 2 and 100 wide, 852 passes 800, so the label
    // moves to 698 and its text ends at the edge.
    if (p.x + t.x + t.width > w)
      p.x = w - t.x - t.width;
    else if (p.x + t.x < 0)
      p.x = -t.x;
    if (p.y + t.y + t.height > h)
      p.y = h - t.y - t.height;
    else if (p.y + t.y < 0)
      p.y = -t.y;
    m_label.set_pos(p.x, p.y);
    m_box = {p.x + t.x, p.y + t.y, t.width, t.height};
    m_frame.set_dest(&m_box);
  }
  return m_box;
}

bool s_gui_tooltip_ctrl::draws_box() {
  return is_visible() && has_size() && m_display_ms != 0;
}

// The tooltip asks for its box: where it was drawn and where it will be.
void s_gui_tooltip_ctrl::take_dirty(s_dirty_region* region) {
  const bool changed = m_invalidated.exchange(false, std::memory_order_acq_rel);
  s_gui_ctrl::take_dirty(region);
  if (!changed)
    return;
  const auto add = [&](const s_rect& box) {
    region->add({box.x + m_rect.x, box.y + m_rect.y, box.width, box.height});
  };
  // The old box is added even when nothing shows now, so a hidden tooltip's last spot is
  // repainted.
  add(m_drawn_box);
  if (draws_box())
    add(place_box());
  else
    m_drawn_box = {};
}

void s_gui_tooltip_ctrl::draw(i_double_buffer* surface) {
  if (m_display_ms == 0) {
    m_drawn_box = {};
    return;
  }
  m_drawn_box = place_box();
  if (m_frame.has_bitmap())
    m_frame.draw(surface);
  m_label.paint(surface);
}

void s_gui_tooltip_ctrl::on_size(int, int) {
  hide(m_owner);
}

i_gui_tooltip_ctrl* create_gui_tooltip_ctrl() {
  // The label's constructor throws std::bad_alloc when its text cannot be made, and a nothrow new
  // does not stop that, so it is caught here.
  try {
    return new (std::nothrow) s_gui_tooltip_ctrl();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

} // namespace s_core::s_gui
