// The application library's exports.
#include <new>

#include "shared/i_viewshell.h"
#include "viewshell/app/s_viewshell.h"
#include "viewshell/app/wx_host_port.h"

namespace s_core {

// A null folder becomes an empty string. Allocation failure returns null instead of throwing,
// while other exceptions propagate.
i_viewshell* create_proxy_module(const wchar_t* module_folder) {
  try {
    return new s_viewshell(module_folder ? module_folder : L"", std::make_unique<s_app::s_wx_host_port>(),
                           s_gui::library_panel_factories());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Null is accepted and ignored.
void release_proxy_module(i_viewshell* app) {
  if (app)
    app->release();
}

} // namespace s_core
