#pragma once
#include "panelset/controls/i_gui_ctrl.h"
#include "shared/export.h"
#include "shared/i_theme_mgr.h"

namespace s_core::s_gui {

// Shows one saved picture (a JPEG screenshot) scaled over the whole panel.
// The theme manager loads it on its picture loader and tiles it; the panel
// only asks and draws. UI thread, but for the manager's delivery.
class i_gui_screenshot_panel : public i_gui_ctrl {
public:
  // Kept for the interface's layout; they do nothing.
  virtual void reserved_a(int) = 0;
  virtual void reserved_b(int) = 0;
  virtual void reserved_c(int) = 0;
  // The first manager given is kept (one reference); later ones are ignored.
  virtual void set_theme_mgr(s_resources::i_theme_mgr* theme) = 0;
  // Drops the picture shown and asks for the file's; nothing happens
  // without a manager.
  virtual void show_picture(const wchar_t* path) = 0;
};

// An empty screenshot panel with reference count 1; null when memory runs
// out.
KVR_EXPORT i_gui_screenshot_panel* create_screenshot_panel();

} // namespace s_core::s_gui
