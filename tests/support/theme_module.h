#pragma once
#include <string>
#include <vector>

#include "tests/support/fake_theme_mgr.h"

namespace s_core::s_test {

// What to take from a theme module: logical bitmap names, font names (each
// brings its atlas and, where the theme has one, its "_conture" atlas) and
// colour names.
struct s_theme_names {
  std::vector<std::wstring> bitmaps;
  std::vector<std::wstring> fonts;
  std::vector<std::wstring> colors;
};

// Fills a fake manager from a built theme module (such as carbon.thm) in one
// light variant, the way the theme manager turns the module's pictures into
// GL bitmaps and its font descriptions into fonts: through the module
// contract, the themes library's picture upload and its font reader. The
// module is unloaded again; what was copied stays. A GL context must be
// current. False, with `error`, when the module does not load or its theme
// does not initialise; names the theme lacks are left out.
bool fill_from_theme_module(s_fake_theme_mgr& theme, const std::wstring& module_path, int variant,
                            const s_theme_names& names, std::wstring& error);

} // namespace s_core::s_test
