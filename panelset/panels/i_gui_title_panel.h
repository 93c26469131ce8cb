#pragma once
#include "panelset/controls/i_gui_window.h"
#include "shared/control_delegates.h"
#include "shared/export.h"
#include "shared/i_font.h"
#include "shared/sounder_delegates.h"

namespace s_core::s_gui {

// A window with one centred text: the product's title, or, left empty, a
// spacer. Dragging it moves the main window while the bundles are
// connected. UI thread.
class i_gui_title_panel : public i_gui_window {
public:
  virtual void set_font(s_graph::i_font* font) = 0;
  virtual void set_text(const wchar_t* text) = 0;
  virtual void connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* control) = 0;
  // Leaves the control bundle kept by connect_delegates.
  virtual void disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* control) = 0;
};

// A new title panel without text, reference count 1; null when memory runs
// out.
KVR_EXPORT i_gui_title_panel* create_title_panel();

} // namespace s_core::s_gui
