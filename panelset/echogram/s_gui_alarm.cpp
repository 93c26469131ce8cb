#include "panelset/echogram/s_gui_alarm.h"

namespace s_core::s_gui {

s_gui_alarm::s_gui_alarm(i_alarm_listener* listener) : m_listener(listener) {
  set_align_h(0);
  set_align_v(-1);
  set_flag(0);
}

void s_gui_alarm::redraw_if_changed() {
  if (m_entries.text_changed())
    invalidate();
}

void s_gui_alarm::announce(const s_alarm_entries::s_shown& shown) {
  redraw_if_changed();
  if (!m_listener)
    return;
  for (int k = 0; k < shown.count; ++k)
    m_listener->on_alarm_shown(shown.ids[k]);
}

void s_gui_alarm::on_tick(unsigned elapsed_ms) {
  announce(m_entries.tick(elapsed_ms));
}

void s_gui_alarm::draw(s_graph::i_double_buffer* surface) {
  bool changed = false;
  if (m_entries.take_text(m_text, changed)) {
    const s_rect ground{2, 2, get_width() - 5, 30};
    surface->fill_gradient_rect(&ground, &m_background, &m_background);
  }
  if (changed)
    set_text(m_text.c_str());
  s_gui_static_ctrl::draw(surface);
}

} // namespace s_core::s_gui
