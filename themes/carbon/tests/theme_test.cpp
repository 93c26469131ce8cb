/*
 * Checks s_carbon_theme objects built directly, not through the module, against expected tables
 * kept here. The tables cover every picture with its resource id, size, depth, alpha mask and the
 * tables that hold it, each logical name's picture per variant, and the named and system colours
 * per variant. Each test gets its theme from loaded_theme, and theme_ptr releases it at the end of
 * the scope. Pixel bits are compared with resource_bits, which decodes the module's resource bytes
 * apart from the theme. Alpha is compared with the RGBA export of the mask picture.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shared/i_bitmap.h"
#include "tests/support/contrast.h"
#include "themes/carbon/carbon_resources.h"
#include "themes/carbon/s_carbon_theme.h"
#include "themes/carbon/tests/theme_ptr.h"

using namespace s_core;
using namespace s_core::s_resources;
using s_carbon::e_resource_type;
using s_core::s_test::theme_ptr;
using color = s_colors::tpl_s_color<uint8_t>;

namespace {

// Which tables a picture is in, and whether the two share its bitmap.
enum e_in { bitmap, handle, shared, separate };

// One picture the theme must load: name is its key in bitmaps() and handles(), id the bitmap
// resource it comes from, and bits its bits per pixel. mask names the picture whose red channel
// becomes its alpha, or is null for none.
struct s_expected_picture {
  const wchar_t* name;
  int id;
  int width;
  int height;
  int bits;
  const wchar_t* mask;
  // bitmap means only in bitmaps(); handle means only in handles(); shared means in both with one
  // h_bitmap; separate means in both, each with its own h_bitmap holding the same bits.
  e_in in;
};

// clang-format off
const s_expected_picture expected_pictures[] = {
    {L"alpha_icon_big", 103, 300, 300, 24, nullptr, bitmap},
    {L"alpha_btn_small", 139, 450, 23, 24, nullptr, bitmap},
    {L"alpha_groupbox", 140, 14, 14, 24, nullptr, bitmap},
    {L"alpha_tab", 146, 150, 23, 24, nullptr, bitmap},
    {L"alpha_tooltip", 165, 14, 14, 24, nullptr, bitmap},
    {L"icon_big_disabled", 105, 300, 300, 24, L"alpha_icon_big", bitmap},
    {L"icon_big_normal", 107, 300, 300, 24, L"alpha_icon_big", bitmap},
    {L"btn_small_day", 126, 450, 23, 24, L"alpha_btn_small", shared},
    {L"btn_small_dusk", 129, 450, 23, 24, L"alpha_btn_small", shared},
    {L"btn_small_night", 135, 450, 23, 24, L"alpha_btn_small", shared},
    {L"btn_small_nightinv", 134, 450, 23, 24, L"alpha_btn_small", shared},
    {L"groupbox_day", 141, 14, 14, 24, L"alpha_groupbox", shared},
    {L"groupbox_dusk", 142, 14, 14, 24, L"alpha_groupbox", shared},
    {L"groupbox_night", 145, 14, 14, 24, L"alpha_groupbox", shared},
    {L"groupbox_nightinv", 144, 14, 14, 24, L"alpha_groupbox", shared},
    {L"tooltip_day", 166, 14, 14, 24, L"alpha_tooltip", bitmap},
    {L"tooltip_dusk", 162, 14, 14, 24, L"alpha_tooltip", bitmap},
    {L"tooltip_night", 163, 14, 14, 24, L"alpha_tooltip", bitmap},
    {L"tooltip_nightinv", 164, 14, 14, 24, L"alpha_tooltip", bitmap},
    {L"tab_day", 147, 150, 23, 24, L"alpha_tab", shared},
    {L"tab_dusk", 148, 150, 23, 24, L"alpha_tab", shared},
    {L"tab_night", 149, 150, 23, 24, L"alpha_tab", shared},
    {L"tab_nightinv", 150, 150, 23, 24, L"alpha_tab", shared},
    {L"chkbx_small_day", 127, 120, 16, 24, nullptr, handle},
    {L"chkbx_small_dusk", 130, 120, 16, 24, nullptr, handle},
    {L"chkbx_small_night", 137, 120, 16, 24, nullptr, handle},
    {L"chkbx_small_nightinv", 136, 120, 16, 24, nullptr, handle},
    {L"bkg_small_day", 128, 90, 90, 24, nullptr, separate},
    {L"bkg_small_dusk", 131, 90, 90, 24, nullptr, separate},
    {L"bkg_small_night", 132, 90, 90, 24, nullptr, separate},
    {L"bkg_small_nightinv", 133, 90, 90, 24, nullptr, separate},
    {L"alpha_sys_font", 115, 336, 360, 24, nullptr, bitmap},
    {L"alpha_sns_font_14", 111, 215, 225, 24, nullptr, bitmap},
    {L"alpha_sns_font_18", 112, 239, 252, 24, nullptr, bitmap},
    {L"alpha_sns_font_18_conture", 156, 239, 252, 24, nullptr, bitmap},
    {L"alpha_sns_font_36", 113, 265, 282, 24, nullptr, bitmap},
    {L"alpha_sns_font_36_conture", 155, 265, 282, 24, nullptr, bitmap},
    {L"alpha_sns_font_72", 114, 511, 100, 8, nullptr, bitmap},
    {L"alpha_sns_font_72_conture", 154, 511, 100, 8, nullptr, bitmap},
    {L"sys_font", 110, 336, 360, 24, L"alpha_sys_font", bitmap},
    {L"sns_font_14", 116, 215, 225, 24, L"alpha_sns_font_14", bitmap},
    {L"sns_font_18", 117, 239, 252, 24, L"alpha_sns_font_18", bitmap},
    {L"sns_font_18_conture", 117, 239, 252, 24, L"alpha_sns_font_18_conture", bitmap},
    {L"sns_font_36", 118, 265, 282, 24, L"alpha_sns_font_36", bitmap},
    {L"sns_font_36_conture", 118, 265, 282, 24, L"alpha_sns_font_36_conture", bitmap},
    {L"sns_font_72", 119, 511, 100, 8, L"alpha_sns_font_72", bitmap},
    {L"sns_font_72_conture", 119, 511, 100, 8, L"alpha_sns_font_72_conture", bitmap},
};

// Logical name -> picture per variant (day, dusk, night, night inverse); which tables it names.
struct s_expected_variant {
  // Each logical name is checked in variants 0 to 3. names[v] is the table key expected for
  // variant v, repeated four times where the picture does not change with the variant.
  const wchar_t* logical;
  // True when bitmap_resource(logical) must return bitmaps()[names[v]]; false when it must return
  // null.
  bool bitmap_name;
  // True when get_hbitmap(logical) must give the handles() entry names[v]. False when it must
  // return null and leave width and height untouched; the group box is in handles() yet is reached
  // by its logical name only through bitmap_resource.
  bool handle_name;
  const wchar_t* names[4];
};

const s_expected_variant expected_variants[] = {
    {L"bmp_btn_small", true, true, {L"btn_small_day", L"btn_small_dusk", L"btn_small_night", L"btn_small_nightinv"}},
    {L"bmp_bkg_small", true, true, {L"bkg_small_day", L"bkg_small_dusk", L"bkg_small_night", L"bkg_small_nightinv"}},
    {L"bmp_groupbox", true, false, {L"groupbox_day", L"groupbox_dusk", L"groupbox_night", L"groupbox_nightinv"}},
    {L"bmp_tooltip", true, false, {L"tooltip_day", L"tooltip_dusk", L"tooltip_night", L"tooltip_nightinv"}},
    {L"bmp_tab", true, false, {L"tab_day", L"tab_dusk", L"tab_night", L"tab_nightinv"}},
    {L"bmp_chkbx_small", false, true, {L"chkbx_small_day", L"chkbx_small_dusk", L"chkbx_small_night", L"chkbx_small_nightinv"}},
    {L"bmp_icon_big_normal", true, false, {L"icon_big_normal", L"icon_big_normal", L"icon_big_normal", L"icon_big_normal"}},
    {L"bmp_icon_big_disabled", true, false, {L"icon_big_disabled", L"icon_big_disabled", L"icon_big_disabled", L"icon_big_disabled"}},
    {L"sys_font", true, false, {L"sys_font", L"sys_font", L"sys_font", L"sys_font"}},
    {L"sns_font_14", true, false, {L"sns_font_14", L"sns_font_14", L"sns_font_14", L"sns_font_14"}},
    {L"sns_font_18", true, false, {L"sns_font_18", L"sns_font_18", L"sns_font_18", L"sns_font_18"}},
    {L"sns_font_18_conture", true, false, {L"sns_font_18_conture", L"sns_font_18_conture", L"sns_font_18_conture", L"sns_font_18_conture"}},
    {L"sns_font_36", true, false, {L"sns_font_36", L"sns_font_36", L"sns_font_36", L"sns_font_36"}},
    {L"sns_font_36_conture", true, false, {L"sns_font_36_conture", L"sns_font_36_conture", L"sns_font_36_conture", L"sns_font_36_conture"}},
    {L"sns_font_72", true, false, {L"sns_font_72", L"sns_font_72", L"sns_font_72", L"sns_font_72"}},
    {L"sns_font_72_conture", true, false, {L"sns_font_72_conture", L"sns_font_72_conture", L"sns_font_72_conture", L"sns_font_72_conture"}},
};

// A named colour's expected RGBA, indexed by variant in the same order as
// s_expected_variant::names.
struct s_expected_colors {
  const wchar_t* name;
  color colors[4];
};

const s_expected_colors expected_named_colors[] = {
    {L"panel_color", {{158, 154, 148, 255}, {63, 62, 59, 255}, {53, 51, 49, 255}, {10, 19, 17, 255}}},
    {L"back_color", {{158, 154, 148, 255}, {63, 62, 59, 255}, {53, 51, 49, 255}, {10, 19, 17, 255}}},
    {L"scale_color", {{158, 154, 148, 255}, {63, 62, 59, 255}, {53, 51, 49, 255}, {10, 19, 17, 255}}},
    {L"border_color", {{158, 154, 148, 255}, {63, 62, 59, 255}, {53, 51, 49, 255}, {10, 19, 17, 255}}},
    {L"alarm_color", {{255, 24, 49, 255}, {255, 24, 49, 255}, {255, 24, 49, 255}, {255, 24, 49, 255}}},
    {L"time_line_color", {{123, 227, 0, 255}, {123, 227, 0, 255}, {123, 227, 0, 255}, {123, 227, 0, 255}}},
    {L"trawl_line_color", {{0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}}},
    {L"logo_color", {{132, 132, 132, 255}, {132, 132, 132, 255}, {132, 132, 132, 255}, {132, 132, 132, 255}}},
    {L"not_nav_color", {{128, 128, 128, 255}, {128, 128, 128, 255}, {128, 128, 128, 255}, {128, 128, 128, 255}}},
    {L"gradiend_begin_color", {{75, 94, 104, 255}, {75, 94, 104, 255}, {75, 94, 104, 255}, {75, 94, 104, 255}}},
    {L"gradiend_end_color", {{255, 5, 5, 255}, {255, 5, 5, 255}, {255, 5, 5, 255}, {255, 5, 5, 255}}},
    {L"frame_color", {{214, 194, 144, 255}, {214, 194, 144, 255}, {214, 194, 144, 255}, {214, 194, 144, 255}}},
    {L"frame_back", {{235, 217, 165, 255}, {235, 217, 165, 255}, {235, 217, 165, 255}, {235, 217, 165, 255}}},
    {L"splitter_color", {{152, 120, 112, 255}, {152, 120, 112, 255}, {152, 120, 112, 255}, {152, 120, 112, 255}}},
    {L"catch_color_empty", {{0, 255, 0, 255}, {0, 80, 0, 255}, {0, 60, 0, 255}, {0, 60, 0, 255}}},
    {L"catch_color_filled", {{255, 0, 0, 255}, {128, 0, 0, 255}, {128, 0, 0, 255}, {128, 0, 0, 255}}},
    {L"windows_text", {{0, 0, 0, 255}, {190, 186, 178, 255}, {160, 153, 141, 255}, {0, 150, 0, 255}}},
    {L"windows_text_inactive", {{30, 28, 26, 255}, {172, 167, 160, 255}, {131, 125, 116, 255}, {30, 118, 30, 255}}},
    {L"lost_value_color", {{84, 82, 78, 255}, {118, 115, 110, 255}, {102, 98, 90, 255}, {0, 88, 0, 255}}},
    {L"windows_background", {{160, 160, 130, 255}, {64, 64, 52, 255}, {53, 53, 43, 255}, {10, 15, 10, 255}}},
    {L"pushbutton_text_normal", {{0, 0, 0, 255}, {200, 196, 188, 255}, {185, 178, 166, 255}, {0, 170, 0, 255}}},
    {L"pushbutton_text_pressed", {{0, 255, 0, 255}, {0, 99, 0, 255}, {0, 55, 0, 255}, {0, 93, 0, 255}}},
    {L"pushbutton_text_disabled_pressed", {{158, 154, 148, 255}, {63, 62, 59, 255}, {53, 51, 49, 255}, {10, 19, 17, 255}}},
    {L"pushbutton_text_disabled", {{158, 154, 148, 255}, {63, 62, 59, 255}, {53, 51, 49, 255}, {10, 19, 17, 255}}},
    {L"pushbutton_text_focused", {{0, 0, 0, 255}, {200, 196, 188, 255}, {185, 178, 166, 255}, {0, 170, 0, 255}}},
    {L"pushbutton_text_default", {{0, 0, 0, 255}, {200, 196, 188, 255}, {185, 178, 166, 255}, {0, 170, 0, 255}}},
};

// System-colour index -> 0x00BBGGRR per variant.
const std::map<int, std::vector<s_platform::colorref>> expected_system_colors = {
    {0, {0x8f6133, 0x8f6133, 0x8f6133, 0x11130a}},
    {1, {0x8f6133, 0x8f6133, 0x8f6133, 0x11130a}},
    {2, {0x858e91, 0x858e91, 0x858e91, 0x858e91}},
    {3, {0x647378, 0x647378, 0x647378, 0x647378}},
    {4, {0x949a9e, 0x3b3e3f, 0x313335, 0x11130a}},
    {5, {0x82a0a0, 0x344040, 0x2b3535, 0x0a0f0a}},
    {6, {0x291d0f, 0x291d0f, 0x1f130f, 0x000000}},
    {7, {0x000000, 0xbcc4c8, 0xa6b2b9, 0x00aa00}},
    {8, {0x000000, 0xbcc4c8, 0xa6b2b9, 0x00aa00}},
    {9, {0xaaaaaa, 0xaaaaaa, 0xaaaaaa, 0xaaaaaa}},
    {10, {0xd0d8df, 0x525a5a, 0x525a5a, 0x11130a}},
    {11, {0x949a9e, 0x3b3e3f, 0x313335, 0x000000}},
    {12, {0x949a9e, 0x3b3e3f, 0x313335, 0x11130a}},
    {13, {0x004600, 0x003200, 0x002800, 0x002800}},
    {14, {0xfafafa, 0xc8c8c8, 0x969696, 0x00aa00}},
    {15, {0x949a9e, 0x3b3e3f, 0x313335, 0x11130a}},
    {16, {0x6a7277, 0x2a2e30, 0x232628, 0x000000}},
    {17, {0x383C40, 0x8E969C, 0x828A90, 0x008000}},
    {18, {0x000000, 0xbcc4c8, 0xa6b2b9, 0x00aa00}},
    {19, {0x969696, 0x969696, 0x969696, 0x969696}},
    {20, {0xc0c7cc, 0x4d5052, 0x404244, 0x2a2c2d}},
    {21, {0x35393c, 0x151718, 0x111314, 0x000000}},
    {22, {0xc0c7cc, 0x4d5052, 0x404244, 0x2a2c2d}},
    {23, {0x000000, 0x000000, 0x000000, 0x000000}},
    {24, {0xffffff, 0x6c8080, 0x006000, 0x005500}},
    {27, {0x282828, 0x282828, 0x282828, 0x282828}},
    {28, {0x282828, 0x282828, 0x282828, 0x282828}},
    {30, {0x949a9e, 0x3b3e3f, 0x313335, 0x11130a}},
};
// clang-format on

theme_ptr loaded_theme(int variant = 0) {
  // EXPECT rather than ASSERT, because gtest's ASSERT needs a void function. A failed init is
  // reported and the test goes on with that theme.
  theme_ptr theme(new s_carbon_theme());
  EXPECT_TRUE(theme->init(variant));
  return theme;
}

// The packed bitmap of the module's resource, read on its own.
std::vector<uint8_t> resource_bits(int id) {
  // The raw packed bytes of the bitmap resource. Decoding them here, apart from the theme, gives
  // the reference bits that the theme's pictures must hold.
  const auto bytes = s_carbon::find_resource(e_resource_type::bitmap, id);
  s_platform::h_bitmap dib = s_platform::load_packed_dib(bytes.data(), bytes.size());
  // An id that yields no decodable bitmap gives an empty vector, which the picture test treats as
  // a failure.
  if (!dib)
    return {};
  std::vector<uint8_t> bits = dib->bits;
  // The bits were already copied out, so the decoded bitmap can be deleted before returning.
  s_platform::delete_bitmap(dib);
  return bits;
}

std::vector<uint8_t> rgba(i_bitmap_resource* picture) {
  // Drops pixels left from an earlier export, so the result is a fresh RGBA export of the whole
  // picture. The vector holds its own copy, so it stays valid whatever the picture later does with
  // its buffer.
  picture->free_pixels();
  EXPECT_TRUE(picture->export_pixels(s_graph::pf_rgba, 0, 0, picture->width(), picture->height()));
  int size = 0;
  const uint8_t* p = picture->pixels(&size);
  return std::vector<uint8_t>(p, p + size);
}

} // namespace

TEST(carbon_theme, every_picture_is_its_resource_with_its_size_depth_mask_and_tables) {
  theme_ptr theme = loaded_theme();
  // The loop finds each expected picture, so these counts also rule out extra entries. 47 expected
  // pictures less the 4 handle-only checkboxes give 43 bitmaps; 12 shared, 4 handle-only and 4
  // separate give 20 handles.
  EXPECT_EQ(theme->bitmaps().size(), 43u);
  EXPECT_EQ(theme->handles().size(), 20u);
  for (const s_expected_picture& e : expected_pictures) {
    SCOPED_TRACE(testing::Message() << "picture " << std::string(e.name, e.name + wcslen(e.name)));
    const std::vector<uint8_t> bits = resource_bits(e.id);
    // ASSERT ends the whole test here, not just this picture, since every later comparison needs
    // the reference bits.
    ASSERT_FALSE(bits.empty());
    const auto picture = theme->bitmaps().find(e.name);
    const auto entry = theme->handles().find(e.name);
    // Membership follows e_in: every kind but handle is in bitmaps(), and every kind but bitmap is
    // in handles().
    ASSERT_EQ(picture != theme->bitmaps().end(), e.in != handle);
    ASSERT_EQ(entry != theme->handles().end(), e.in != bitmap);

    if (picture != theme->bitmaps().end()) {
      s_bitmap_resource* p = picture->second;
      EXPECT_EQ(p->width(), e.width);
      EXPECT_EQ(p->height(), e.height);
      // Depth is read from the underlying h_bitmap; the sns_font_72 pictures and their alphas are
      // 8-bit, all others 24.
      EXPECT_EQ(p->hbitmap()->bits_per_pixel, e.bits);
      // The stored bits must equal the decoded resource byte for byte, so the mask is not written
      // into them.
      EXPECT_EQ(p->hbitmap()->bits, bits);
      // An alpha picture has no mask of its own and so reports no alpha.
      EXPECT_EQ(p->has_alpha(), e.mask != nullptr);
      if (e.mask) {
        // The alpha is the red of the mask's own picture.
        const std::vector<uint8_t> pixels = rgba(p);
        const std::vector<uint8_t> mask = rgba(theme->bitmaps().at(e.mask));
        ASSERT_EQ(pixels.size(), mask.size());
        // Bytes 3, 7, 11 and so on are the alphas. Each must equal the byte three places earlier
        // in the mask, its red; for example, byte 7 is compared with mask byte 4.
        for (size_t i = 3; i < pixels.size(); i += 4)
          ASSERT_EQ(pixels[i], mask[i - 3]) << "at byte " << i;
      }
    }
    if (entry != theme->handles().end()) {
      // Handles are checked for size and bits only; depth and alpha are checked through bitmaps().
      const s_hbitmap_resource& h = *entry->second;
      EXPECT_EQ(h.width(), e.width);
      EXPECT_EQ(h.height(), e.height);
      EXPECT_EQ(h.handle()->bits, bits);
      // A shared bitmap is the picture's own; a separate one is a second copy.
      if (e.in == shared || e.in == separate) {
        // picture->second can be read here because shared and separate both put the picture in
        // bitmaps(), as asserted above.
        EXPECT_EQ(h.handle() == picture->second->hbitmap(), e.in == shared);
      }
    }
  }
}

TEST(carbon_theme, logical_names_follow_the_variant) {
  // Variants are switched on one loaded theme, so each set_variant alone must change what the
  // logical names resolve to.
  theme_ptr theme = loaded_theme();
  for (int v = 0; v < 4; ++v) {
    theme->set_variant(v);
    for (const s_expected_variant& e : expected_variants) {
      SCOPED_TRACE(testing::Message()
                   << "variant " << v << " " << std::string(e.logical, e.logical + wcslen(e.logical)));
      i_bitmap_resource* picture = theme->bitmap_resource(e.logical);
      // at() throws for a missing key, and gtest reports that as a failure of this test.
      EXPECT_EQ(picture, e.bitmap_name ? theme->bitmaps().at(e.names[v]) : nullptr);
      // -1 is never a real size, so it shows whether get_hbitmap wrote the outputs.
      int width = -1, height = -1;
      s_platform::h_bitmap handle = theme->get_hbitmap(e.logical, &width, &height);
      if (e.handle_name) {
        const s_hbitmap_resource& entry = *theme->handles().at(e.names[v]);
        EXPECT_EQ(handle, entry.handle());
        EXPECT_EQ(width, entry.width());
        EXPECT_EQ(height, entry.height());
      } else {
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(width, -1);
        EXPECT_EQ(height, -1);
      }
    }
  }
  // The night variant's button skin is resource 135.
  theme->set_variant(2);
  // Compared with resource_bits rather than the tables, so the variant mapping is checked apart
  // from expected_variants.
  EXPECT_EQ(theme->bitmap_resource(L"bmp_btn_small")->hbitmap()->bits, resource_bits(135));
  EXPECT_EQ(theme->bitmap_resource(L"no_such_name"), nullptr);
  EXPECT_EQ(theme->bitmap_resource(L"btn_small_day"), nullptr); // a table name is no logical name
  EXPECT_EQ(theme->bitmap_resource(nullptr), nullptr);

  // Other variants change nothing.
  for (int v : {-1, 4, 255}) {
    // Variant 2 was set last, and -1, 4 and 255 must leave it. So the button stays
    // btn_small_night, and panel_color keeps its night value, the third entry in
    // expected_named_colors.
    theme->set_variant(v);
    EXPECT_EQ(theme->bitmap_resource(L"bmp_btn_small"), theme->bitmaps().at(L"btn_small_night"));
    EXPECT_EQ(theme->get_color(L"panel_color"), (color{53, 51, 49, 255}));
  }
  // Rejected variants also leave the variant count at 4.
  EXPECT_EQ(theme->variant_count(), 4);
}

TEST(carbon_theme, flags_of_the_logical_names) {
  theme_ptr theme = loaded_theme(3);
  struct s_case {
    const wchar_t* name;
    bool known;
    bool recreate;
    bool reload;
  };
  // Pictures ask for a reload and fonts do not, and no known name asks for recreate. The checkbox
  // skin is reached only through get_hbitmap and so has no flags, nor do table keys or the empty
  // name.
  const s_case cases[] = {
      {L"bmp_btn_small", true, false, true},
      {L"bmp_icon_big_disabled", true, false, true},
      {L"bmp_icon_big_normal", true, false, true},
      {L"bmp_bkg_small", true, false, true},
      {L"bmp_groupbox", true, false, true},
      {L"bmp_tooltip", true, false, true},
      {L"bmp_tab", true, false, true},
      {L"sys_font", true, false, false},
      {L"sns_font_14", true, false, false},
      {L"sns_font_18", true, false, false},
      {L"sns_font_18_conture", true, false, false},
      {L"sns_font_36", true, false, false},
      {L"sns_font_36_conture", true, false, false},
      {L"sns_font_72", true, false, false},
      {L"sns_font_72_conture", true, false, false},
      {L"bmp_chkbx_small", false, false, false},
      {L"tab_day", false, false, false},
      {L"", false, false, false},
  };
  for (const s_case& c : cases) {
    bool recreate = true, reload = false; // the opposite of every stored value
    // The return value says whether the name is a known logical bitmap name.
    EXPECT_EQ(theme->bitmap_flags(c.name, &recreate, &reload), c.known);
    // An unknown name leaves both outputs as they were, which is why they start out opposite to
    // every stored value.
    EXPECT_EQ(recreate, c.known ? c.recreate : true);
    EXPECT_EQ(reload, c.known ? c.reload : false);
  }
}

TEST(carbon_theme, named_and_system_colours_per_variant) {
  theme_ptr theme = loaded_theme();
  for (int v = 0; v < 4; ++v) {
    theme->set_variant(v);
    for (const s_expected_colors& e : expected_named_colors)
      EXPECT_EQ(theme->get_color(e.name), e.colors[v])
          << "variant " << v << " " << std::string(e.name, e.name + wcslen(e.name));
    // Indexes from -1 to 31 are probed. Those absent from expected_system_colors, such as -1, 25,
    // 26, 29 and 31, must return false.
    for (int index = -1; index <= 31; ++index) {
      // A sentinel that shows whether a rejected index left the output untouched.
      s_platform::colorref got = 0x12345678;
      const auto e = expected_system_colors.find(index);
      EXPECT_EQ(theme->system_color(index, &got), e != expected_system_colors.end()) << index;
      // The expected vector is indexed by variant in the same order as the named colours.
      EXPECT_EQ(got, e == expected_system_colors.end() ? 0x12345678 : e->second[size_t(v)])
          << "variant " << v << " index " << index;
    }
  }
  // Unknown and null names both fall back to opaque white.
  EXPECT_EQ(theme->get_color(L"no_such_colour"), (color{255, 255, 255, 255}));
  EXPECT_EQ(theme->get_color(nullptr), (color{255, 255, 255, 255}));
}

// The settings dialogs read in every light: each text colour stands 4.5 : 1
// and more from the faces and fields it is drawn on, a disabled one's 3 : 1.
TEST(carbon_theme, dialog_texts_stand_out_from_their_faces_in_every_variant) {
  theme_ptr theme = loaded_theme();
  // colorref is 0x00BBGGRR, so red is the low byte: 0x82a0a0 gives red 0xa0, green 0xa0 and blue
  // 0x82.
  const auto luminance = [&](int index) {
    s_platform::colorref c = 0;
    // An index the theme lacks is reported here and leaves c at 0, black.
    EXPECT_TRUE(theme->system_color(index, &c)) << index;
    const uint8_t rgb[3] = {uint8_t(c & 0xFF), uint8_t(c >> 8 & 0xFF), uint8_t(c >> 16 & 0xFF)};
    return s_test::relative_luminance(rgb);
  };
  // Indexes into the same system-colour table as expected_system_colors.
  constexpr int menu = 4, window = 5, menu_text = 7, window_text = 8, highlight = 13, highlight_text = 14,
                face = 15, button_text = 18;
  // Each pair gives the text colour first, then the background it is drawn on, and contrast_ratio
  // takes their luminances in that order.
  const std::pair<int, int> pairs[] = {{window_text, window}, {window_text, face},
                                       {button_text, face},   {menu_text, menu},
                                       {menu_text, window},   {highlight_text, highlight}};
  // A disabled control's text: 3 : 1 from what it stands on, and apart
  // from an enabled one's so that it still looks disabled.
  constexpr int gray_text = 17;
  for (int v = 0; v < 4; ++v) {
    theme->set_variant(v);
    for (const auto& [text, under] : pairs)
      EXPECT_GE(s_test::contrast_ratio(luminance(text), luminance(under)), 4.5)
          << "variant " << v << ": " << text << " on " << under;
    for (const int under : {face, window, menu})
      EXPECT_GE(s_test::contrast_ratio(luminance(gray_text), luminance(under)), 3.0)
          << "variant " << v << ": disabled text on " << under;
    // A 1.5 : 1 ratio between disabled and enabled button text keeps the two apart. It is a lower
    // bar than the one for text against its background.
    EXPECT_GE(s_test::contrast_ratio(luminance(gray_text), luminance(button_text)), 1.5)
        << "variant " << v << ": disabled text apart from an enabled one";
  }
}

TEST(carbon_theme, done_lets_the_pictures_go_and_keeps_names_and_colours) {
  // Loaded at the night variant, so kept is btn_small_night, a picture with an alpha mask.
  theme_ptr theme = loaded_theme(2);
  // A picture its holder keeps after done is still whole, mask included.
  i_bitmap_resource* kept = theme->bitmap_resource(L"bmp_btn_small");
  // The extra reference keeps the picture alive after done empties the tables.
  kept->add_ref();
  // Exported before done, with its alpha, as the reference for the comparison afterwards.
  const std::vector<uint8_t> before = rgba(kept);

  theme->done();
  // done empties both tables, so every picture lookup below fails.
  EXPECT_TRUE(theme->bitmaps().empty());
  EXPECT_TRUE(theme->handles().empty());
  EXPECT_EQ(theme->bitmap_resource(L"bmp_btn_small"), nullptr);
  int width = -1, length = -1;
  // A null height pointer is accepted; width stays -1 because nothing is found.
  EXPECT_EQ(theme->get_hbitmap(L"bmp_btn_small", &width, nullptr), nullptr);
  EXPECT_EQ(width, -1);
  // The font description goes with the pictures, so font_xml fails and leaves length alone.
  EXPECT_EQ(theme->font_xml(L"sys_font", &length), nullptr);
  EXPECT_EQ(length, -1);
  // Colours and flags still answer after done, with the variant 2 set at load.
  EXPECT_EQ(theme->get_color(L"panel_color"), (color{53, 51, 49, 255}));
  bool recreate = true, reload = false;
  EXPECT_TRUE(theme->bitmap_flags(L"bmp_tab", &recreate, &reload));
  EXPECT_FALSE(recreate);
  EXPECT_TRUE(reload);

  EXPECT_EQ(rgba(kept), before);
  // Balances the add_ref above.
  kept->release();
  // done runs again on the emptied theme before theme_ptr releases it.
  theme->done();
}
