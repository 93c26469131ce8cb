#pragma once
#include <cstdint>

#include "panelset/controls/i_gui_ctrl.h"
#include "panelset/controls/i_gui_tooltip_ctrl.h"
#include "shared/export.h"
#include "shared/i_bitmap.h"
#include "shared/i_btn_listener.h"

namespace s_core::s_gui {

// How a buttons panel places its buttons.
enum e_buttons_layout : int {
  buttons_row = 0,
  buttons_column = 1,
  buttons_grid = 2, // centred, row by row
};

// Where a row or a column of buttons starts.
enum e_buttons_align : int {
  buttons_start = 0,
  buttons_centre = 1,
  buttons_end = 2,
};

// A set of square icon buttons (skinned buttons) addressed by id, laid out
// as a row, a column or a centred grid. Clicks go to the panel's listener.
// Skin and tint colours reach the buttons present at the call; the listener
// and the tooltip control also reach buttons added later; adding a button
// does not lay the panel out. Operations by id act on the first button with
// that id and ignore ids no button has.
class i_gui_buttons_panel : public i_gui_ctrl {
public:
  // Drawn over the whole panel under the buttons, tiled or stretched; one
  // reference held, null clears it.
  virtual void set_background(s_graph::i_bitmap* bitmap, bool tiled) = 0;
  virtual void set_button_skin(s_graph::i_bitmap* skin, short left, short right, short top, short bottom,
                               const s_rect* source) = 0;
  // A new button of the panel's button size, or a new icon for the button
  // that has the id.
  virtual void add_button(unsigned id, s_graph::i_bitmap* icons, const s_graph::s_sprite_cell* cell) = 0;
  // The icons' tint in a look (e_button_state).
  virtual void set_text_color(const tpl_s_color<uint8_t>* color, int state) = 0;
  virtual void set_toggle(unsigned id, bool toggle) = 0;
  virtual void set_button_checked(unsigned id, bool checked) = 0;
  // False when no button has the id.
  virtual bool is_button_checked(unsigned id) = 0;
  virtual void enable_button(unsigned id, bool enable) = 0;
  // Not owned; it must outlive the buttons.
  virtual void set_listener(i_btn_listener* listener) = 0;
  // Mode (e_buttons_layout), the side of each button, the pixels between
  // buttons (and before the first), the alignment of a row or column
  // (e_buttons_align); resizes and lays out every button.
  virtual void set_layout(int mode, int button_size, int spacing, int align) = 0;
  virtual void set_tooltip_text(unsigned id, const wchar_t* text, int state) = 0;
  // Not owned.
  virtual void set_tooltip_ctrl(i_gui_tooltip_ctrl* tooltip) = 0;
};

// An empty panel with reference count 1 (a grid of 48-pixel buttons 1 pixel
// apart); null when memory runs out.
KVR_EXPORT i_gui_buttons_panel* create_buttons_panel();

} // namespace s_core::s_gui
