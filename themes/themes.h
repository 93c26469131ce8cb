#pragma once
#include "shared/export.h"
#include "shared/i_theme_mgr.h"

namespace s_core::s_resources {

class s_windows_btn;

// The theme manager, with reference count 1 and no theme loaded; null only
// when memory runs out. Its theme modules lie in the themes/ folder beside
// this library. With change_syscolors the theme's system colours follow the
// variant in the manager's system palette, and native dialog buttons can be
// skinned (create_system_button). The newest manager is the process's.
KVR_EXPORT i_theme_mgr* create_theme_mgr(bool change_syscolors);

// The skin of a native push button being created on the UI thread (what a
// creation hook does for every push button): made and owned by the
// process's theme manager, which loads it now and at every variant change
// and deletes it in done. Null when there is no manager or it leaves system
// colours alone. Check boxes, radio buttons and group boxes keep their look.
KVR_EXPORT s_windows_btn* create_system_button();

} // namespace s_core::s_resources
