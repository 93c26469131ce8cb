#pragma once
#include "panelset/controls/i_gui_ctrl.h"
#include "shared/i_font.h"

namespace s_core::s_gui {

// A text label: a wide text in a bitmap font, aligned within margins, in a
// normal or a disabled colour, optionally outlined.
class i_gui_static_ctrl : public i_gui_ctrl {
public:
  // The label holds a reference to the font through its text object; a null
  // font keeps the one it has.
  virtual void set_font(s_graph::i_font* font) = 0;
  virtual void set_text(const wchar_t* text) = 0;
  // Index 0 while enabled, 1 while disabled; the outline colour likewise.
  virtual void set_text_color(const tpl_s_color<uint8_t>* color, int index) = 0;
  virtual void set_outline_color(const tpl_s_color<uint8_t>* color, int index) = 0;
  // Switches outlined drawing on for good; the argument is not used.
  virtual void set_flag(int) = 0;
  // The bounds of the text as last laid out, in the label's coordinates.
  virtual void get_text_rect(s_rect* out) = 0;
};

} // namespace s_core::s_gui
