/*
 * Turns the theme manager's skin picture and colours into per-state source slices and text
 * colours, picks a state from the pressed, enabled and focused flags, and maps that state to the
 * nine blits and text rectangle a window draws. load_skin has to find the picture before paint
 * yields anything.
 */
#include "themes/buttons/s_windows_btn.h"

#include "shared/i_theme_mgr.h"

namespace s_core::s_resources {

using s_graph::nine_slice;
using s_graph::s_rect;

// Indexed by e_state, so the order must follow the enum: entry 0 is state_normal, entry 5
// state_default.
const wchar_t* const button_text_colors[s_windows_btn::state_count] = {
    L"pushbutton_text_normal",   L"pushbutton_text_pressed", L"pushbutton_text_disabled_pressed",
    L"pushbutton_text_disabled", L"pushbutton_text_focused", L"pushbutton_text_default",
};

void s_windows_btn::load_skin() {
  int width = 0;
  int height = 0;
  // A null manager leaves m_skin null, so paint keeps returning false.
  m_skin = m_manager ? m_manager->get_hbitmap(L"bmp_btn_small", &width, &height) : nullptr;
  if (!m_skin)
    return;
  for (int i = 0; i < state_count; ++i) {
    const auto c = m_manager->get_color(button_text_colors[i]);
    m_text_colors[size_t(i)] = s_platform::rgb(c.r, c.g, c.b);
    // Each state owns an equal column: a 120-pixel-wide picture gives cells of 20, state 2
    // starting at x 40.
    const int cell = width / state_count;
    m_sources[size_t(i)] = nine_slice(s_rect{i * cell, 0, cell, height}, border, border, border, border);
  }
}

s_windows_btn::e_state s_windows_btn::state_of(bool pressed, bool enabled, bool focused) {
  // A pressed, disabled, focused button gives state_disabled_pressed.
  if (focused && !pressed)
    return state_focused;
  if (enabled)
    return pressed ? state_pressed : state_normal;
  return pressed ? state_disabled_pressed : state_disabled;
}

bool s_windows_btn::paint(const s_rect& client, s_paint& out) const {
  if (!m_skin)
    return false;
  using namespace s_graph;
  static constexpr e_slice order[9] = {slice_top_left,     slice_top_right, slice_bottom_left,
                                       slice_bottom_right, slice_top,       slice_centre,
                                       slice_bottom,       slice_left,      slice_right};
  out.state = state();
  const s_nine_slice& source = m_sources[size_t(out.state)];
  const s_nine_slice dest = nine_slice(client, border, border, border, border);
  // The first four entries of order are the corners, copied at size; i >= 4 stretches the rest.
  for (size_t i = 0; i < 9; ++i)
    out.blits[i] = {source[size_t(order[i])], dest[size_t(order[i])], i >= 4};
  // A pressed button's text sinks by a pixel.
  const int sink = out.state == state_pressed || out.state == state_disabled_pressed ? 1 : 0;
  // A pressed 100x30 client at 0,0 gives text at 6,6, sized 90x20: the sink moves the text without
  // shrinking it.
  out.text = {client.x + sink + text_margin, client.y + sink + text_margin, client.width - 2 * text_margin,
              client.height - 2 * text_margin};
  out.text_color = m_text_colors[size_t(out.state)];
  return true;
}

} // namespace s_core::s_resources
