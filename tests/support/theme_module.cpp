/*
 * Copies named pictures, fonts and colours out of a theme module loaded at run time into a fake
 * theme manager. fill_from_theme_module opens the library, makes and initialises its theme object,
 * and copies each listed name. copy_font calls copy_bitmap for a font's atlas and its outline
 * atlas before handing the font over. The theme object is finished and released before the library
 * handle goes out of scope.
 */
#include "tests/support/theme_module.h"

#include "platform/dynlib.h"
#include "shared/i_font.h"
#include "shared/theme_module.h"
#include "themes/fonts/font_description.h"
#include "themes/pictures/picture_upload.h"

namespace s_core::s_test {

namespace {

// The theme's picture of the name as a GL bitmap in the manager; false when
// the theme has no such picture or no texture can be made.
bool copy_bitmap(s_fake_theme_mgr& theme, s_resources::i_theme& module_theme, const std::wstring& name) {
  s_resources::i_bitmap_resource* picture = module_theme.bitmap_resource(name.c_str());
  if (!picture)
    return false;
  s_graph::i_bitmap* bitmap = s_graph::create_bitmap();
  const bool filled = bitmap && s_resources::fill_bitmap(bitmap, picture, true, true);
  if (filled)
    theme.add_bitmap(name, bitmap);
  // Released on both paths, after add_bitmap when the fill succeeded.
  safe_release(bitmap);
  return filled;
}

void copy_font(s_fake_theme_mgr& theme, s_resources::i_theme& module_theme, const std::wstring& name) {
  int length = 0;
  const char* xml = module_theme.font_xml(name.c_str(), &length);
  s_graph::i_font* font = s_graph::create_font();
  if (!xml || !font || !s_resources::read_font_description(font, xml, length)) {
    safe_release(font);
    return;
  }
  // Each atlas is attached only when the theme has it, and it is taken back from the manager by
  // name; a font with neither atlas is still added.
  if (copy_bitmap(theme, module_theme, name))
    font->set_text_bitmap(theme.get_bitmap(name.c_str()));
  if (copy_bitmap(theme, module_theme, name + L"_conture"))
    font->set_outline_bitmap(theme.get_bitmap((name + L"_conture").c_str()));
  theme.add_font(name, font);
  safe_release(font);
}

} // namespace

bool fill_from_theme_module(s_fake_theme_mgr& theme, const std::wstring& module_path, int variant,
                            const s_theme_names& names, std::wstring& error) {
  s_platform::s_dynlib module;
  if (!module.open(module_path)) {
    error = module.error();
    return false;
  }
  // A missing function and a function that returns null both give the same error.
  const auto create = module.function<s_resources::create_theme_object_fn>("create_theme_object");
  s_resources::i_theme* module_theme = create ? create() : nullptr;
  if (!module_theme) {
    error = L"no theme object in " + module_path;
    return false;
  }
  // done runs whether or not init succeeded, and a failed init leaves the manager untouched.
  const bool ready = module_theme->init(variant);
  if (ready) {
    for (const std::wstring& name : names.bitmaps)
      copy_bitmap(theme, *module_theme, name);
    for (const std::wstring& name : names.fonts)
      copy_font(theme, *module_theme, name);
    for (const std::wstring& name : names.colors)
      theme.add_color(name, module_theme->get_color(name.c_str()));
  } else {
    error = L"the theme of " + module_path + L" does not initialise";
  }
  module_theme->done();
  safe_release(module_theme); // before the module's code goes
  return ready;
}

} // namespace s_core::s_test
