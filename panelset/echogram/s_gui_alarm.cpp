/*
 * Places the alarm banner inside its panel and drives what it shows. Each change (raise, clear,
 * clear_all, a tick) first notes the shown entry, then applies the change to s_alarm_entries and
 * tells the listener which entries are newly shown. It asks for a redraw only when the shown entry
 * differs. Drawing takes the text from the entries on the UI thread, paints the ground when there
 * is text, and passes a changed text to the label.
 */
#include "panelset/echogram/s_gui_alarm.h"

#include <algorithm>

namespace s_core::s_gui {

namespace {

// The banner's size where there is room, and its place below the caption.
constexpr s_rect full_banner{10, 35, 150, 60};
// Kept from the panel's edges where it is narrower than the banner.
constexpr int narrow_margin = 2;

} // namespace

s_rect alarm_banner_rect(int panel_width, int panel_height) {
  const int width = std::max(0, panel_width), height = std::max(0, panel_height);
  s_rect r = full_banner;
  // The full banner needs 10 + 150 + 10 = 170 wide. At 100 wide it becomes min(150, 96) = 96 and
  // is centred at x = 2; at 3 wide its width falls to 0 at x = 1.
  if (width < full_banner.x + full_banner.width + full_banner.x) {
    r.width = std::max(0, std::min(full_banner.width, width - 2 * narrow_margin));
    r.x = (width - r.width) / 2;
  }
  // The full banner needs 95 tall. At 80 tall it keeps 60 and moves up to y = 20; at 50 tall it
  // becomes 50 tall at y = 0.
  if (height < full_banner.y + full_banner.height) {
    r.height = std::min(full_banner.height, height);
    r.y = std::max(0, std::min(full_banner.y, height - r.height));
  }
  return r;
}

s_gui_alarm::s_gui_alarm(i_alarm_listener* listener) : m_listener(listener) {
  set_align_h(0);
  set_align_v(-1);
  set_flag(0);
}

void s_gui_alarm::announce(const s_alarm_entries::s_shown& shown) {
  if (!m_listener)
    return;
  for (int k = 0; k < shown.count; ++k)
    m_listener->on_alarm_shown(shown.ids[k]);
}

void s_gui_alarm::redraw_unless(int before) {
  if (shown_id() != before)
    invalidate();
}

void s_gui_alarm::set_entry_text(int id, const wchar_t* text) {
  m_entries.set_text(id, text);
  // Only the text of the entry on show needs a redraw.
  if (id == shown_id())
    invalidate();
}

void s_gui_alarm::raise(int id) {
  const int before = shown_id();
  announce(m_entries.raise(id));
  redraw_unless(before);
}

void s_gui_alarm::clear(int id) {
  const int before = shown_id();
  announce(m_entries.clear(id));
  redraw_unless(before);
}

void s_gui_alarm::clear_all() {
  const int before = shown_id();
  m_entries.clear_all();
  redraw_unless(before);
}

void s_gui_alarm::on_tick(unsigned elapsed_ms) {
  const int before = shown_id();
  announce(m_entries.tick(elapsed_ms));
  redraw_unless(before);
}

void s_gui_alarm::on_size(int width, int height) {
  s_gui_static_ctrl::on_size(width, height);
  // Fit is on exactly while the control is narrower than the 150-wide banner.
  set_fit(width < full_banner.width);
}

void s_gui_alarm::draw(s_graph::i_double_buffer* surface) {
  bool changed = false;
  // The ground is painted only when take_text returns true, and the label's text is replaced only
  // when it reports a change.
  if (m_entries.take_text(m_text, changed)) {
    const s_rect ground{2, 2, std::max(1, get_width() - 5), 30};
    surface->fill_gradient_rect(&ground, &m_background, &m_background);
  }
  if (changed)
    set_text(m_text.c_str());
  s_gui_static_ctrl::draw(surface);
}

} // namespace s_core::s_gui
