#pragma once
#include <cstdint>

#include "panelset/controls/i_gui_ctrl.h"
#include "panelset/controls/i_gui_tooltip_ctrl.h"
#include "shared/i_bitmap.h"
#include "shared/i_btn_listener.h"

namespace s_core::s_gui {

// The looks of a skinned button, which are also the frames of its skin strip
// and the indices of its tint colours.
enum e_button_state : int {
  btn_normal = 0,
  btn_pressed = 1,          // held with the pointer on it, or checked
  btn_disabled_pressed = 2, // disabled while pressed or checked
  btn_disabled = 3,
};

// An icon button: a skin strip of six equal frames side by side (frames 4
// and 5 are cut but never shown) with an icon cell on top, tinted by the
// look; optionally a toggle; a tooltip text for the normal and the checked
// look. A completed click (released on the button) is reported to the
// listener; a toggle has flipped its checked state by then.
class i_gui_button_ctrl : public i_gui_ctrl {
public:
  // Not owned; it must outlive the button.
  virtual void set_listener(i_btn_listener* listener) = 0;
  virtual void set_id(unsigned id) = 0;
  virtual unsigned get_id() = 0;
  // Borders in the order left, right, top, bottom; `source` is the whole
  // strip. One reference per frame.
  virtual void set_skin(s_graph::i_bitmap* skin, short left, short right, short top, short bottom,
                        const s_rect* source) = 0;
  // One reference to the sheet.
  virtual void set_icon(s_graph::i_bitmap* icons, const s_graph::s_sprite_cell* cell) = 0;
  // The icon's tint in a look (e_button_state, 0 to 5).
  virtual void set_text_color(const tpl_s_color<uint8_t>* color, int state) = 0;
  virtual void set_toggle(bool toggle) = 0;
  virtual bool is_checked() = 0;
  // Ignored while the button is disabled.
  virtual void set_checked(bool checked) = 0;
  // Not owned.
  virtual void set_tooltip_ctrl(i_gui_tooltip_ctrl* tooltip) = 0;
  // State 0 the normal text, any other the checked text.
  virtual void set_tooltip_text(const wchar_t* text, int state) = 0;
};

} // namespace s_core::s_gui
