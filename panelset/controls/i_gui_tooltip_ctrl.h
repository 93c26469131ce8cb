#pragma once
#include "panelset/controls/i_gui_ctrl.h"
#include "shared/export.h"
#include "shared/i_bitmap.h"
#include "shared/i_font.h"

namespace s_core::s_gui {

// The display's one tooltip: a framed text that shows near the pointer a
// second after a control calls show and goes six seconds later, when that
// control calls hide, or at close. It lies outside the control tree, sized to
// the whole window; its owner paints it after the tree and ticks it.
// Controls identify themselves by an owner id (a button passes its id).
class i_gui_tooltip_ctrl : public i_gui_ctrl {
public:
  using i_gui_ctrl::set_pos;

  // Borders in the order left, right, top, bottom; one reference to the skin.
  virtual void set_skin(s_graph::i_bitmap* skin, short left, short right, short top, short bottom,
                        const s_rect* source) = 0;
  // The pointer in window coordinates; the box takes it when its text is
  // next laid out, so it stays put while the pointer moves over one control.
  virtual void set_pos(const s_point* pointer) = 0;
  virtual void show(unsigned owner_id) = 0;
  // Only the control that showed the box last can hide it.
  virtual void hide(unsigned owner_id) = 0;
  // Hides the box whoever showed it (the pointer left the window).
  virtual void close() = 0;
  virtual void set_font(s_graph::i_font* font) = 0;
  virtual void set_text(const wchar_t* text) = 0;
  virtual void set_text_color(const tpl_s_color<uint8_t>* color) = 0;
};

// A hidden-waiting tooltip of size 0 x 0 with reference count 1; null when
// memory runs out.
KVR_EXPORT i_gui_tooltip_ctrl* create_gui_tooltip_ctrl();

} // namespace s_core::s_gui
