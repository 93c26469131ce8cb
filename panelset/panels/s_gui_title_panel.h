#pragma once
#include "panelset/controls/s_gui_static_ctrl.h"
#include "panelset/controls/s_gui_window.h"
#include "panelset/panels/i_gui_title_panel.h"
#include "panelset/panels/s_move_wnd_panel.h"
#include "shared/export.h"

namespace s_core::s_gui {

// The title panel: no caption band, one label (margins 2, 0, 2, 0, centred,
// drawn smaller when too wide) over the client area. It shows no value, so
// the player switch and the status messages leave it as it is.
class KVR_EXPORT s_gui_title_panel final : public s_gui_window<i_gui_title_panel>, public s_move_wnd_panel {
public:
  s_gui_title_panel();
  ~s_gui_title_panel() override;

  void set_font(s_graph::i_font* font) override { m_label.set_font(font); }
  void set_text(const wchar_t* text) override { m_label.set_text(text); }
  void set_text_color(const tpl_s_color<uint8_t>* color, int index) override;
  void connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* control) override {
    connect(control, sounder);
  }
  void disconnect_delegates(s_gui_sounder_delegates*, s_gui_ctrl_delegates*) override { disconnect(); }
  void on_size(int width, int height) override;
  bool on_lbutton_down(const s_point*, unsigned) override { return move_window(true); }
  bool on_lbutton_up(const s_point*, unsigned) override { return move_window(false); }

  void reset() override {}

  s_gui_static_ctrl<i_gui_static_ctrl>& label() { return m_label; }

private:
  s_gui_static_ctrl<i_gui_static_ctrl> m_label;
};

} // namespace s_core::s_gui
