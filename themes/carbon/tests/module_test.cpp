/*
 * Loads the built theme module from the binary directory as a dynamic library and looks up its two
 * exported entry points. It checks the exported title and the object the factory makes: one
 * reference, no pictures until init, then four variants, the sizes of the button skin and the
 * checkbox handle, and a font description. The object is finished with done and then release, in
 * that order.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/dynlib.h"
#include "platform/utf16.h"
#include "shared/theme_module.h"

using namespace s_core;
using namespace s_core::s_resources;

// The module as the theme manager and the configuration utility load it.
TEST(carbon_module, exports_its_title_and_a_theme_with_its_pictures) {
  s_platform::s_dynlib module;
  ASSERT_TRUE(module.open(s_platform::from_utf8(std::string(KVR_BIN_DIR) + "/themes/carbon.thm")))
      << s_platform::to_utf8(module.error());
  auto title = module.function<get_theme_title_fn>("get_theme_title");
  auto create = module.function<create_theme_object_fn>("create_theme_object");
  ASSERT_TRUE(title && create);
  EXPECT_EQ(std::wstring(title()), L"Metallic");

  i_theme* theme = create();
  ASSERT_NE(theme, nullptr);
  EXPECT_EQ(theme->ref_count(), 1);
  EXPECT_EQ(theme->bitmap_resource(L"bmp_btn_small"), nullptr); // empty until init
  ASSERT_TRUE(theme->init(0));
  EXPECT_EQ(theme->variant_count(), 4);
  i_bitmap_resource* skin = theme->bitmap_resource(L"bmp_btn_small");
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->width(), 450);
  EXPECT_EQ(skin->height(), 23);
  // Zeroed first, so that the checks below see values written by get_hbitmap.
  int width = 0, height = 0;
  EXPECT_NE(theme->get_hbitmap(L"bmp_chkbx_small", &width, &height), nullptr);
  EXPECT_EQ(width, 120);
  EXPECT_EQ(height, 16);
  int length = 0;
  EXPECT_NE(theme->font_xml(L"sns_font_72", &length), nullptr);
  EXPECT_GT(length, 0);
  // done lets the pictures go before release drops the single reference that create gave.
  theme->done();
  theme->release();
}
