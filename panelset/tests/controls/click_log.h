#pragma once
#include <string>
#include <vector>

#include "panelset/controls/i_gui_button_ctrl.h"

namespace s_core::s_test {

// A button listener that notes every click as "<id> checked" or
// "<id> unchecked", with the checked state it finds during the call.
class s_click_log final : public s_gui::i_btn_listener {
public:
  void on_button(s_gui::i_gui_button_ctrl* button, unsigned id) override {
    clicks.push_back(std::to_string(id) + (button->is_checked() ? " checked" : " unchecked"));
  }
  std::vector<std::string> clicks;
};

} // namespace s_core::s_test
