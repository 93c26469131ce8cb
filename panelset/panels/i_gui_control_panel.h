#pragma once
#include <cstdint>

#include "panelset/controls/i_gui_tooltip_ctrl.h"
#include "panelset/controls/i_gui_window.h"
#include "shared/control_delegates.h"
#include "shared/export.h"
#include "shared/i_bitmap.h"
#include "shared/i_btn_listener.h"
#include "shared/i_font.h"
#include "shared/i_lang_controller.h"
#include "shared/sounder_delegates.h"

namespace s_core::s_gui {

// The small window through which the operator steps one setting of the
// active echogram channel at a time (power, gain, shift, range, TVG, colour
// filter, pulse filter, view mode): a caption, the value and five step
// buttons, ids 100 (to the minimum), 101 (one down), 102 (close, handed to
// the application's listener), 103 (one up) and 104 (to the maximum). A
// step fires the matching event of the sounder bundle or steps the active
// channel; the panel keeps each transceiver's last configuration, power,
// gain and TVG as the bundle's events told it. UI thread, but for the
// installed event (see s_gui_control_panel).
class i_gui_control_panel : public i_gui_window {
public:
  // Passed to the step row; reaches only buttons already added.
  virtual void set_button_skin(s_graph::i_bitmap* skin, short left, short right, short top, short bottom,
                               const s_rect* source) = 0;
  // A step button, disabled until a value shows.
  virtual void add_button(s_graph::i_bitmap* icons, const s_graph::s_sprite_cell* cell, unsigned id) = 0;
  // The buttons' tint in a look (e_button_state); the normal look (0) also
  // colours the labels, the disabled look (3) their disabled text. This is
  // the window's set_text_color: its second argument is the button look.
  void set_text_color(const tpl_s_color<uint8_t>* color, int state) override = 0;
  virtual void set_font(s_graph::i_font* font) = 0;
  virtual void set_toggle(bool toggle, unsigned id) = 0;
  // Receives the close button; until it is set, presses reach nobody.
  virtual void set_listener(i_btn_listener* listener) = 0;
  // The sounder bundle's events the panel follows; the control bundle is
  // not used. The application disconnects before it releases the panel.
  virtual void connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* control) = 0;
  virtual void disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* control) = 0;
  // Captions, value names and tooltips; the labels change at the next page
  // or value.
  virtual void update_texts(s_resources::i_language* language) = 0;
  // Each false when its page is already shown; otherwise shows it.
  virtual bool show_page_power() = 0;
  virtual bool show_page_gain() = 0;
  virtual bool show_page_shift() = 0;
  virtual bool show_page_range() = 0;
  virtual bool show_page_tvg() = 0;
  virtual bool show_page_color_filter() = 0;
  virtual bool show_page_pulse_filter() = 0;
  virtual bool show_page_view_mode() = 0;
  virtual void set_tooltip_ctrl(i_gui_tooltip_ctrl* tooltip) = 0;
};

// A control panel with no page and no buttons, reference count 1: false the
// vertical panel of the side strip, true the horizontal one of the top
// strip; null when memory runs out.
KVR_EXPORT i_gui_control_panel* create_control_panel(bool horizontal);

} // namespace s_core::s_gui
