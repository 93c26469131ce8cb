#pragma once
#include <memory>
#include <string>

#include "dlgpack/framework/base_dlg.h"

namespace s_core::s_dlgpack {

// The settings panel's tabs, in their order.
enum e_settings_tab : int {
  tab_display,
  tab_transceiver,
  tab_ground,
  tab_sensor,
  tab_alarm,
  tab_velocity,
  tab_recorder,
  tab_about,
  settings_tab_count,
};

// What a page is made with.
struct s_page_context {
  // The library was loaded by the embedded display (no exit, no variants).
  bool embedded = false;
  // Modal dialogs of the library's resources, over the panel.
  s_dialogs::i_dialog_runner* runner = nullptr;
  // The factory service password setting.
  std::wstring factory_password;
};

// A page of the settings panel; null when it cannot be made.
using t_page_factory = std::unique_ptr<CBaseDlg> (*)(const s_page_context& context);

// The pages of the settings panel by tab. A page's own source registers it
// (a static s_page_registration), so a page joins the panel without any
// other file changing; the panel makes the registered ones in tab order.
// Registration happens before main, reading afterwards: no lock.
class s_page_registry {
public:
  // False (and nothing changes) for a tab out of range or taken already.
  static bool add(e_settings_tab tab, t_page_factory factory);
  // Null for a tab without a page.
  static t_page_factory at(int tab);
};

struct s_page_registration {
  s_page_registration(e_settings_tab tab, t_page_factory factory) { s_page_registry::add(tab, factory); }
};

} // namespace s_core::s_dlgpack
