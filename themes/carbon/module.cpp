// The entry points of the carbon theme module. Its resources are built into
// it (carbon_resources.cpp), so nothing needs the module's own handle.
#include <new>

#include "shared/theme_module.h"
#include "themes/carbon/s_carbon_theme.h"

using namespace s_core::s_resources;

KVR_THEME_EXPORT i_theme* create_theme_object() {
  try {
    return new s_carbon_theme();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

KVR_THEME_EXPORT const wchar_t* get_theme_title() {
  return L"Metallic";
}
