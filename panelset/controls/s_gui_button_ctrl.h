#pragma once
#include <cstdint>
#include <string>

#include "panelset/controls/i_gui_button_ctrl.h"
#include "panelset/controls/s_gui_ctrl.h"
#include "panelset/controls/s_image_box.h"
#include "shared/export.h"

namespace s_core::s_gui {

// The skinned icon button. Its container presses it on a button-down and
// routes every move to it while it is pressed; the button follows the
// pointer while the left button is held (held): on it the pressed look, off
// it the normal one (a toggle shows its checked state instead). A plain
// button reports a click when released in the pressed look, a toggle when
// released on it, after flipping. Entering the button shows its tooltip
// (checked or normal text by the look), leaving or pressing it hides it.
// UI thread only.
class KVR_EXPORT s_gui_button_ctrl : public s_gui_ctrl<i_gui_button_ctrl> {
public:
  static constexpr int frames = 6;

  s_gui_button_ctrl() = default;
  ~s_gui_button_ctrl() override;

  void set_listener(i_btn_listener* listener) override { m_listener = listener; }
  void set_id(unsigned id) override { m_id = id; }
  unsigned get_id() override { return m_id; }
  void set_skin(s_graph::i_bitmap* skin, short left, short right, short top, short bottom,
                const s_rect* source) override;
  void set_icon(s_graph::i_bitmap* icons, const s_graph::s_sprite_cell* cell) override;
  void set_text_color(const tpl_s_color<uint8_t>* color, int state) override;
  void set_toggle(bool toggle) override { m_toggle = toggle; }
  bool is_checked() override { return m_checked; }
  void set_checked(bool checked) override;
  void set_tooltip_ctrl(i_gui_tooltip_ctrl* tooltip) override { m_tooltip = tooltip; }
  void set_tooltip_text(const wchar_t* text, int state) override;

  void enable() override;
  void disable() override;
  void on_size(int width, int height) override;
  void draw(i_double_buffer* surface) override;
  bool on_lbutton_down(const s_point* pt, unsigned keys) override;
  bool on_mouse_move(const s_point* pt, const s_point* prev_pt) override;
  bool on_lbutton_up(const s_point* pt, unsigned keys) override;

  int state() const { return m_state; }
  bool is_held() const { return m_held; }
  const s_image_box& skin(int frame) const { return m_skins[frame]; }

private:
  // On the button, edges included (the point in the parent's coordinates).
  bool inside(const s_point* pt) const;
  // Changes the look, asking for a redraw when it changed.
  void look(int state);
  void click();

  s_image_box m_skins[frames];
  tpl_s_color<uint8_t> m_tints[frames] = {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255},
                                          {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}};
  s_graph::s_sprite_cell m_cell;
  s_graph::i_bitmap* m_icons = nullptr;
  i_btn_listener* m_listener = nullptr;
  i_gui_tooltip_ctrl* m_tooltip = nullptr;
  std::wstring m_checked_text;
  std::wstring m_normal_text;
  int m_state = btn_normal;
  unsigned m_id = 0;
  bool m_toggle = false;
  bool m_checked = false;
  bool m_held = false; // the left button went down here and is not up yet
};

} // namespace s_core::s_gui
