#pragma once
#include "shared/i_ref.h"

namespace s_core::s_resources {

// The theme manager. Its bitmap, font, colour, picture and screenshot
// operations follow load_theme and are declared with the theme manager itself.
class i_theme_mgr : public i_ref {
public:
  virtual void done() = 0;
  virtual bool load_theme(const wchar_t* module_path) = 0;
};

} // namespace s_core::s_resources
