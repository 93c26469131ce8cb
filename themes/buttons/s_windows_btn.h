#pragma once
#include <array>

#include "platform/gdi_bitmap.h"
#include "shared/graph_types.h"
#include "shared/nine_slice.h"

namespace s_core::s_resources {

class i_theme_mgr;

// The skinned push button of the native settings dialogs, without its
// window: what the button's window code asks when it paints and what it
// tells when focus, enabled state or the pressed look change. The skin
// picture "bmp_btn_small" holds six state images side by side; each is cut
// into nine pieces by borders of 9 pixels and stretched over the button so
// its corners keep their size. It is made for a manager that changes system
// colours: by that manager's creation hook (which reloads the skin at every
// variant change), or by the settings dialogs over the manager they are
// given (which reload it at every change of its palette). UI thread only.
class s_windows_btn {
public:
  enum e_state : int {
    state_normal,
    state_pressed,
    state_disabled_pressed,
    state_disabled,
    state_focused,
    state_default, // loaded with the skin, never chosen
    state_count,
  };

  static constexpr int border = 9;
  // The text keeps this far from the button's edges.
  static constexpr int text_margin = 5;

  // One piece of the skin copied to the button, unscaled (corners) or
  // stretched.
  struct s_blit {
    s_graph::s_rect source;
    s_graph::s_rect dest;
    bool stretch = false;
  };

  // What painting the button draws: the state's pieces in drawing order
  // (the four corners, then top edge, centre, bottom edge, left edge, right
  // edge), and its text centred in `text` in the state's colour.
  struct s_paint {
    e_state state = state_normal;
    std::array<s_blit, 9> blits{};
    s_graph::s_rect text;
    s_platform::colorref text_color = 0;
  };

  // `manager` is not counted and outlives the button.
  explicit s_windows_btn(i_theme_mgr* manager) : m_manager(manager) {}
  s_windows_btn(const s_windows_btn&) = delete;
  s_windows_btn& operator=(const s_windows_btn&) = delete;

  // Takes the skin picture and the six text colours of the current variant.
  // Without the picture nothing else changes, and the skin paints nothing.
  void load_skin();

  void set_focused(bool focused) { m_focused = focused; }
  void set_enabled(bool enabled) { m_enabled = enabled; }
  void set_pressed(bool pressed) { m_pressed = pressed; }
  // The mouse button released: the pressed look ends either way; true when
  // the release was inside the button, which is then clicked.
  bool release_mouse(bool inside) {
    m_pressed = false;
    return inside;
  }

  // Focus shows only while not pressed; then the enabled state picks.
  static e_state state_of(bool pressed, bool enabled, bool focused);
  e_state state() const { return state_of(m_pressed, m_enabled, m_focused); }

  // The painting of the client rectangle in the current state; false (and
  // nothing to draw: the window only validates itself) without a skin.
  bool paint(const s_graph::s_rect& client, s_paint& out) const;

  // The picture is borrowed from the theme manager, null until loaded.
  s_platform::h_bitmap skin() const { return m_skin; }
  const s_graph::s_nine_slice& source(e_state state) const { return m_sources[size_t(state)]; }
  s_platform::colorref text_color(e_state state) const { return m_text_colors[size_t(state)]; }

private:
  i_theme_mgr* m_manager;
  s_platform::h_bitmap m_skin = nullptr;
  std::array<s_graph::s_nine_slice, state_count> m_sources{};
  std::array<s_platform::colorref, state_count> m_text_colors{};
  bool m_pressed = false;
  bool m_enabled = true;
  bool m_focused = false;
};

// The theme colours of the button texts, by state.
extern const wchar_t* const button_text_colors[s_windows_btn::state_count];

} // namespace s_core::s_resources
