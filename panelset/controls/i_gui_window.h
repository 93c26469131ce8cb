#pragma once
#include "panelset/controls/i_gui_container.h"
#include "shared/i_bitmap.h"

namespace s_core::s_gui {

// A container with a client area that holds its children, a nine-piece
// frame skin and the colours that the panels built on it draw with.
class i_gui_window : public i_gui_container {
public:
  virtual void set_gradient_colors(const tpl_s_color<uint8_t>* bottom, const tpl_s_color<uint8_t>* top) = 0;
  virtual void set_border_color(const tpl_s_color<uint8_t>* color) = 0;
  // Borders in the order left, right, top, bottom; `source` is the skin's
  // rectangle within the bitmap. The window holds one reference to the skin.
  virtual void set_frame_skin(s_graph::i_bitmap* skin, short left, short right, short top, short bottom,
                              const s_rect* source) = 0;
  // Index 0 normal text, 1 inactive text.
  virtual void set_text_color(const tpl_s_color<uint8_t>* color, int index) = 0;
};

} // namespace s_core::s_gui
