#pragma once
#include <cstdint>

#include "panelset/controls/i_gui_ctrl.h"
#include "shared/export.h"
#include "shared/i_bitmap.h"
#include "shared/i_font.h"

namespace s_core::s_gui {

// Pages in a framed body with a row of tabs hanging from its lower edge; a
// click on a tab shows its page. Tabs are found by name; the caption is the
// text shown. Pages stay their creators' (the control shows, hides, sizes and
// places them).
class i_gui_tab_ctrl : public i_gui_ctrl {
public:
  // Borders in the order left, right, top, bottom; the borders also inset
  // the pages. One reference to the skin.
  virtual void set_frame_skin(s_graph::i_bitmap* skin, short left, short right, short top, short bottom,
                              const s_rect* source) = 0;
  // The source's left half is the look of the other tabs, its right half
  // that of the selected tab; each a strip of three pieces along the bottom.
  virtual void set_tab_skin(s_graph::i_bitmap* skin, short left, short right, short top, short bottom,
                            const s_rect* source) = 0;
  virtual void set_font(s_graph::i_font* font) = 0;
  virtual void set_tab_caption(const wchar_t* name, const wchar_t* caption) = 0;
  // False, with nothing changed, when a tab of the name exists. The first tab
  // is selected; later pages start hidden. The page may be null.
  virtual bool add_tab(const wchar_t* name, const wchar_t* caption, i_gui_ctrl* page) = 0;
  virtual void select_tab(const wchar_t* name) = 0;
  virtual bool is_tab_selected(const wchar_t* name) = 0;
  virtual void remove_all_tabs() = 0;
  virtual void set_gradient_top_color(const tpl_s_color<uint8_t>* color) = 0;
  virtual void set_gradient_bottom_color(const tpl_s_color<uint8_t>* color) = 0;
  virtual void set_border_color(const tpl_s_color<uint8_t>* color) = 0;
  virtual void set_text_colors(const tpl_s_color<uint8_t>* active, const tpl_s_color<uint8_t>* inactive) = 0;
};

// An empty tab control with reference count 1; null when memory runs out.
KVR_EXPORT i_gui_tab_ctrl* create_gui_tab_ctrl();

} // namespace s_core::s_gui
