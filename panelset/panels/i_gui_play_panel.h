#pragma once
#include <cstdint>

#include "panelset/controls/i_gui_tooltip_ctrl.h"
#include "panelset/controls/i_gui_window.h"
#include "shared/export.h"
#include "shared/i_bitmap.h"
#include "shared/i_btn_listener.h"

namespace s_core::s_gui {

// The window of the player's buttons during playback: one centred row of
// 27-pixel skinned buttons, 2 pixels apart, along its lower edge. It has no
// logic of its own: every operation reaches its buttons panel, and clicks
// go to the listener.
class i_gui_play_panel : public i_gui_window {
public:
  virtual void set_button_skin(s_graph::i_bitmap* skin, short left, short right, short top, short bottom,
                               const s_rect* source) = 0;
  virtual void add_button(s_graph::i_bitmap* icons, const s_graph::s_sprite_cell* cell, unsigned id) = 0;
  virtual void set_button_text_color(const tpl_s_color<uint8_t>* color, int state) = 0;
  virtual void set_toggle(bool toggle, unsigned id) = 0;
  virtual void enable_button(unsigned id, bool enable) = 0;
  virtual void set_button_checked(unsigned id, bool checked) = 0;
  virtual bool is_button_checked(unsigned id) = 0;
  virtual void set_listener(i_btn_listener* listener) = 0;
  virtual void set_tooltip_text(unsigned id, const wchar_t* text, int state) = 0;
  virtual void set_tooltip_ctrl(i_gui_tooltip_ctrl* tooltip) = 0;
};

// A play panel without buttons, with reference count 1; null when memory
// runs out.
KVR_EXPORT i_gui_play_panel* create_play_panel();

} // namespace s_core::s_gui
