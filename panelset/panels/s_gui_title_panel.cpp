#include "panelset/panels/s_gui_title_panel.h"

#include "panelset/panels/make_panel.h"

namespace s_core::s_gui {

s_gui_title_panel::s_gui_title_panel() {
  m_caption = false;
  m_label.set_margins(2, 0, 2, 0);
  // A longer text (a station waiting for its sharing server says so here)
  // is drawn smaller rather than wrapped out of the panel.
  m_label.set_fit(true);
  add_ctrl(&m_label);
}

// The label leaves the client area before it goes as a member.
s_gui_title_panel::~s_gui_title_panel() {
  remove_all_ctrls();
}

void s_gui_title_panel::set_text_color(const tpl_s_color<uint8_t>* color, int index) {
  s_gui_window::set_text_color(color, index);
  m_label.set_text_color(color, index);
}

void s_gui_title_panel::on_size(int width, int height) {
  s_gui_window::on_size(width, height);
  m_label.set_size(client().get_width(), client().get_height());
}

i_gui_title_panel* create_title_panel() {
  return make_panel<s_gui_title_panel>();
}

} // namespace s_core::s_gui
