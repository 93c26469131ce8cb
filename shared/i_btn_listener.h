#pragma once

namespace s_core::s_gui {

// The skinned button of the control framework; declared with that framework.
class i_gui_button_ctrl;

// Told when a click on a button completes (a toggle button has already flipped
// its checked state). Buttons keep a plain pointer to their listener, which must
// outlive them. Not reference-counted.
class i_btn_listener {
public:
  virtual void on_button(i_gui_button_ctrl* button, unsigned id) = 0;

protected:
  ~i_btn_listener() = default;
};

} // namespace s_core::s_gui
