#pragma once
#include "panelset/controls/i_gui_ctrl.h"

namespace s_core::s_gui {

// A control with children: it paints and ticks them and routes the mouse to
// them. How it holds them: see s_gui_container.h.
class i_gui_container : public i_gui_ctrl {
public:
  virtual void add_ctrl(i_gui_ctrl* ctrl) = 0;
  virtual void remove_ctrl(i_gui_ctrl* ctrl) = 0;
  virtual int get_ctrls_count() = 0;
  virtual bool is_contains(i_gui_ctrl* ctrl) = 0;
  // The modal control takes every mouse and key event while it is visible
  // and is painted above the children.
  virtual void set_modal_ctrl(i_gui_ctrl* ctrl) = 0;
  virtual void reset_modal_ctrl() = 0;
  // Releases and deactivates the captured child, if any, and forgets it.
  virtual void reset_capture() = 0;
};

} // namespace s_core::s_gui
