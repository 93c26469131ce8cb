#pragma once
#include <cstdint>
#include <vector>

#include "panelset/controls/s_gui_button_ctrl.h"
#include "panelset/controls/s_gui_container.h"
#include "panelset/panels/i_gui_buttons_panel.h"
#include "shared/export.h"

namespace s_core::s_gui {

// The buttons panel: a plain container of skinned buttons, each also held by
// the panel in the order they were added. Layout, with W x H the panel, s the
// button size, g the spacing and n buttons (halvings truncate toward zero,
// so a row wider than the panel starts left of it and stays centred):
//   row:    y = (H - s) / 2; x from g, (W - n(s + g) - g) / 2 or
//           W - n(s + g) - g by the alignment, then every s + g;
//   column: the same across, x = (W - s) / 2;
//   grid:   c = (W + g) / (s + g) columns, as many rows as n needs, the
//           block centred: x0 = (W + g - c(s + g)) / 2, likewise y0; when not
//           one column fits (or s + g is not positive) nothing moves.
// UI thread only.
class KVR_EXPORT s_gui_buttons_panel : public s_gui_container<i_gui_buttons_panel> {
public:
  s_gui_buttons_panel() = default;
  ~s_gui_buttons_panel() override;

  void set_background(s_graph::i_bitmap* bitmap, bool tiled) override;
  void set_button_skin(s_graph::i_bitmap* skin, short left, short right, short top, short bottom,
                       const s_rect* source) override;
  void add_button(unsigned id, s_graph::i_bitmap* icons, const s_graph::s_sprite_cell* cell) override;
  void set_text_color(const tpl_s_color<uint8_t>* color, int state) override;
  void set_toggle(unsigned id, bool toggle) override;
  void set_button_checked(unsigned id, bool checked) override;
  bool is_button_checked(unsigned id) override;
  void enable_button(unsigned id, bool enable) override;
  void set_listener(i_btn_listener* listener) override;
  void set_layout(int mode, int button_size, int spacing, int align) override;
  void set_tooltip_text(unsigned id, const wchar_t* text, int state) override;
  void set_tooltip_ctrl(i_gui_tooltip_ctrl* tooltip) override;

  void on_size(int width, int height) override;
  void draw(i_double_buffer* surface) override;

  // In the order added.
  const std::vector<s_gui_button_ctrl*>& buttons() const { return m_buttons; }
  // The first button with the id, or null.
  s_gui_button_ctrl* button(unsigned id);

private:
  void lay_out();

  std::vector<s_gui_button_ctrl*> m_buttons; // one reference each
  int m_button_size = 48;
  int m_spacing = 1;
  int m_mode = buttons_grid;
  int m_align = buttons_start;
  s_graph::i_bitmap* m_background = nullptr;
  bool m_tiled = false;
  i_gui_tooltip_ctrl* m_tooltip = nullptr; // not owned
  i_btn_listener* m_listener = nullptr;    // not owned
};

} // namespace s_core::s_gui
