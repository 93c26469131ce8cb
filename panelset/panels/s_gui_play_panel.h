#pragma once
#include "panelset/controls/s_gui_window.h"
#include "panelset/panels/i_gui_play_panel.h"
#include "panelset/panels/s_gui_buttons_panel.h"

namespace s_core::s_gui {

// The play panel: a window without caption band around a buttons panel that
// it owns, placed 31 pixels high across the whole width, its top 35 pixels
// above the window's bottom. UI thread only.
class s_gui_play_panel : public s_gui_window<i_gui_play_panel> {
public:
  static constexpr int button_size = 27;
  static constexpr int button_spacing = 2;
  static constexpr int row_height = 31;
  static constexpr int row_from_bottom = 35;

  // Throws std::bad_alloc when its buttons panel cannot be made.
  s_gui_play_panel();
  ~s_gui_play_panel() override;

  void set_button_skin(s_graph::i_bitmap* skin, short left, short right, short top, short bottom,
                       const s_rect* source) override;
  void add_button(s_graph::i_bitmap* icons, const s_graph::s_sprite_cell* cell, unsigned id) override;
  void set_button_text_color(const tpl_s_color<uint8_t>* color, int state) override;
  void set_toggle(bool toggle, unsigned id) override;
  void enable_button(unsigned id, bool enable) override;
  void set_button_checked(unsigned id, bool checked) override;
  bool is_button_checked(unsigned id) override;
  void set_listener(i_btn_listener* listener) override;
  void set_tooltip_text(unsigned id, const wchar_t* text, int state) override;
  void set_tooltip_ctrl(i_gui_tooltip_ctrl* tooltip) override;

  void on_size(int width, int height) override;

  s_gui_buttons_panel& buttons() { return *m_buttons; }

private:
  s_gui_buttons_panel* m_buttons; // one reference
};

} // namespace s_core::s_gui
