#pragma once
#include "shared/i_theme.h"

// The plain C entry points of a theme module (*.thm), looked up by name by the
// theme manager and the configuration utility.
#define KVR_THEME_EXPORT extern "C" __attribute__((visibility("default")))

// A new theme object with reference count 1, still empty (init fills it);
// null when memory runs out.
KVR_THEME_EXPORT s_core::s_resources::i_theme* create_theme_object();
// The theme's title for theme lists ("Metallic"): a constant text valid while
// the module is loaded.
KVR_THEME_EXPORT const wchar_t* get_theme_title();

namespace s_core::s_resources {

using create_theme_object_fn = i_theme* (*)();
using get_theme_title_fn = const wchar_t* (*)();

} // namespace s_core::s_resources
