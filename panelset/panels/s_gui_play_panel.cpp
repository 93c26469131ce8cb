/*
 * Wraps a buttons panel in a captionless window and passes each button call of the play-panel
 * interface straight on to it. The constructor adds the buttons panel as a child and lays it out
 * as a row of 27-pixel buttons spaced 2 apart. on_size then stretches the row across the full
 * width.
 */
#include "panelset/panels/s_gui_play_panel.h"

#include "panelset/panels/make_panel.h"

namespace s_core::s_gui {

s_gui_play_panel::s_gui_play_panel() : m_buttons(new s_gui_buttons_panel()) {
  m_caption = false;
  add_ctrl(m_buttons);
  m_buttons->set_layout(buttons_row, button_size, button_spacing, buttons_centre);
}

// The children are detached first, so the window no longer lists the buttons panel when this panel
// drops its reference.
s_gui_play_panel::~s_gui_play_panel() {
  remove_all_ctrls();
  safe_release(m_buttons);
}

void s_gui_play_panel::set_button_skin(s_graph::i_bitmap* skin, short left, short right, short top,
                                       short bottom, const s_rect* source) {
  m_buttons->set_button_skin(skin, left, right, top, bottom, source);
}

// The interface takes the id last; the buttons panel takes it first, and set_toggle swaps its
// arguments the same way.
void s_gui_play_panel::add_button(s_graph::i_bitmap* icons, const s_graph::s_sprite_cell* cell, unsigned id) {
  m_buttons->add_button(id, icons, cell);
}

void s_gui_play_panel::set_button_text_color(const tpl_s_color<uint8_t>* color, int state) {
  m_buttons->set_text_color(color, state);
}

void s_gui_play_panel::set_toggle(bool toggle, unsigned id) {
  m_buttons->set_toggle(id, toggle);
}

void s_gui_play_panel::enable_button(unsigned id, bool enable) {
  m_buttons->enable_button(id, enable);
}

void s_gui_play_panel::set_button_checked(unsigned id, bool checked) {
  m_buttons->set_button_checked(id, checked);
}

bool s_gui_play_panel::is_button_checked(unsigned id) {
  return m_buttons->is_button_checked(id);
}

void s_gui_play_panel::set_listener(i_btn_listener* listener) {
  m_buttons->set_listener(listener);
}

void s_gui_play_panel::set_tooltip_text(unsigned id, const wchar_t* text, int state) {
  m_buttons->set_tooltip_text(id, text, state);
}

void s_gui_play_panel::set_tooltip_ctrl(i_gui_tooltip_ctrl* tooltip) {
  m_buttons->set_tooltip_ctrl(tooltip);
}

void s_gui_play_panel::on_size(int width, int height) {
  s_gui_window::on_size(width, height);
  // Example: at height 400 the row spans y 365 to 396, leaving 4 pixels below it.
  m_buttons->set_size(width, row_height);
  m_buttons->set_pos(0, height - row_from_bottom);
}

i_gui_play_panel* create_play_panel() {
  return make_panel<s_gui_play_panel>();
}

} // namespace s_core::s_gui
