/*
 * Keeps a panel's buttons in a vector in the order they were added, finds them by id with a linear
 * scan, and applies per-id settings to the first match, while skin, text colour, listener and
 * tooltip control go to every button. The listener, tooltip control and button size are also
 * stored, so buttons added later receive them. Every layout or size change moves the buttons
 * through lay_out, and drawing paints only the background.
 */
#include "panelset/panels/s_gui_buttons_panel.h"

#include <new>

#include "panelset/controls/background.h"

namespace s_core::s_gui {

// Releases the reference the panel holds on each button, then the one on the background.
s_gui_buttons_panel::~s_gui_buttons_panel() {
  for (s_gui_button_ctrl*& button : m_buttons)
    safe_release(button);
  safe_release(m_background);
}

// Linear in the number of buttons; add_button looks each id up here first, so it never adds a
// second button with an id that is already present.
s_gui_button_ctrl* s_gui_buttons_panel::button(unsigned id) {
  for (s_gui_button_ctrl* button : m_buttons)
    if (button->get_id() == id)
      return button;
  return nullptr;
}

void s_gui_buttons_panel::set_background(s_graph::i_bitmap* bitmap, bool tiled) {
  // The new reference is taken before the old one is released, so setting the bitmap that is
  // already held does not free it in between.
  if (bitmap)
    bitmap->add_ref();
  safe_release(m_background);
  m_background = bitmap;
  m_tiled = tiled;
}

void s_gui_buttons_panel::set_button_skin(s_graph::i_bitmap* skin, short left, short right, short top,
                                          short bottom, const s_rect* source) {
  for (s_gui_button_ctrl* button : m_buttons)
    button->set_skin(skin, left, right, top, bottom, source);
}

void s_gui_buttons_panel::add_button(unsigned id, s_graph::i_bitmap* icons,
                                     const s_graph::s_sprite_cell* cell) {
  // An existing id only gets its icon replaced; its size, tooltip control and listener stay as
  // they were.
  if (s_gui_button_ctrl* known = button(id)) {
    known->set_icon(icons, cell);
    return;
  }
  auto* fresh = new (std::nothrow) s_gui_button_ctrl();
  // A failed allocation drops the button without any report.
  if (!fresh)
    return;
  fresh->set_id(id);
  fresh->set_icon(icons, cell);
  // Buttons are square and take the panel's current size.
  fresh->set_size(m_button_size, m_button_size);
  fresh->set_tooltip_ctrl(m_tooltip);
  fresh->set_listener(m_listener);
  add_ctrl(fresh);
  m_buttons.push_back(fresh);
}

void s_gui_buttons_panel::set_text_color(const tpl_s_color<uint8_t>* color, int state) {
  for (s_gui_button_ctrl* button : m_buttons)
    button->set_text_color(color, state);
}

void s_gui_buttons_panel::set_toggle(unsigned id, bool toggle) {
  if (s_gui_button_ctrl* b = button(id))
    b->set_toggle(toggle);
}

void s_gui_buttons_panel::set_button_checked(unsigned id, bool checked) {
  if (s_gui_button_ctrl* b = button(id))
    b->set_checked(checked);
}

bool s_gui_buttons_panel::is_button_checked(unsigned id) {
  s_gui_button_ctrl* b = button(id);
  return b && b->is_checked();
}

void s_gui_buttons_panel::enable_button(unsigned id, bool enable) {
  if (s_gui_button_ctrl* b = button(id)) {
    if (enable)
      b->enable();
    else
      b->disable();
  }
}

void s_gui_buttons_panel::set_listener(i_btn_listener* listener) {
  m_listener = listener;
  for (s_gui_button_ctrl* button : m_buttons)
    button->set_listener(listener);
}

void s_gui_buttons_panel::set_layout(int mode, int button_size, int spacing, int align) {
  m_mode = mode;
  m_button_size = button_size;
  m_spacing = spacing;
  m_align = align;
  // lay_out only moves buttons, so each one is given the new size first.
  for (s_gui_button_ctrl* button : m_buttons)
    button->set_size(button_size, button_size);
  lay_out();
}

void s_gui_buttons_panel::set_tooltip_text(unsigned id, const wchar_t* text, int state) {
  if (s_gui_button_ctrl* b = button(id))
    b->set_tooltip_text(text, state);
}

void s_gui_buttons_panel::set_tooltip_ctrl(i_gui_tooltip_ctrl* tooltip) {
  m_tooltip = tooltip;
  for (s_gui_button_ctrl* button : m_buttons)
    button->set_tooltip_ctrl(tooltip);
}

void s_gui_buttons_panel::on_size(int, int) {
  lay_out();
}

void s_gui_buttons_panel::lay_out() {
  const int w = get_width(), h = get_height(), s = m_button_size, g = m_spacing;
  const int n = int(m_buttons.size());
  const int pitch = s + g;
  // The first place along a row or column of `extent` by the alignment.
  const auto first = [&](int extent) {
    switch (m_align) {
    // With a width of 200, three buttons of 48 and spacing 1 (pitch 49), centre starts at (200 -
    // 147 - 1) / 2 = 26 and end at 52.
    case buttons_centre: return (extent - n * pitch - g) / 2;
    case buttons_end: return extent - n * pitch - g;
    default: return g;
    }
  };
  switch (m_mode) {
  case buttons_row: {
    const int y = (h - s) / 2;
    int x = first(w);
    for (s_gui_button_ctrl* button : m_buttons) {
      button->set_pos(x, y);
      x += pitch;
    }
    return;
  }
  case buttons_column: {
    const int x = (w - s) / 2;
    int y = first(h);
    for (s_gui_button_ctrl* button : m_buttons) {
      button->set_pos(x, y);
      y += pitch;
    }
    return;
  }
  case buttons_grid: {
    // This check also keeps the column count below from dividing by zero.
    if (pitch <= 0) // no grid of buttons that take no room
      return;
    // A width of 200 with pitch 49 gives 201 / 49 = 4 columns; 10 buttons then need 3 rows, and x0
    // = (201 - 196) / 2 = 2.
    const int columns = (w + g) / pitch;
    if (columns <= 0)
      return;
    const int rows = n / columns + (n % columns != 0 ? 1 : 0);
    const int x0 = (w + g - columns * pitch) / 2, y0 = (h + g - rows * pitch) / 2;
    for (int i = 0; i < n; ++i)
      m_buttons[size_t(i)]->set_pos(x0 + (i % columns) * pitch, y0 + (i / columns) * pitch);
    return;
  }
  default: return;
  }
}

void s_gui_buttons_panel::draw(i_double_buffer* surface) {
  draw_background(surface, m_background, get_width(), get_height(), m_tiled);
}

i_gui_buttons_panel* create_buttons_panel() {
  return new (std::nothrow) s_gui_buttons_panel();
}

} // namespace s_core::s_gui
