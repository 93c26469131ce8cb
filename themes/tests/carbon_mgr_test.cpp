// The theme manager with the real carbon theme on the headless window: the
// module loaded, its four variants, a skinned button drawn from its skin and
// read back, a screenshot of the frame, and the fonts read from its
// descriptions; theme modules that cannot be loaded.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dynlib.h"
#include "platform/utf16.h"
#include "shared/i_theme.h"
#include "shared/theme_module.h"
#include "tests/support/headless_surface.h"
#include "tests/support/log_capture.h"
#include "tests/support/module_mapped.h"
#include "themes/buttons/s_windows_btn.h"
#include "themes/carbon/tests/expected_fonts.h"
#include "themes/fonts/font_description.h"
#include "themes/pictures/picture_file.h"
#include "themes/tests/gl_texels.h"
#include "themes/themes.h"

using namespace s_core;
using namespace s_core::s_resources;
using namespace s_core::s_test;
using s_graph::i_bitmap;
using s_graph::s_rect;
namespace fs = std::filesystem;

namespace {

struct s_color_row {
  const wchar_t* name;
  s_colors::tpl_s_color<uint8_t> by_variant[4];
};

class themes_carbon_manager : public gl_test {
protected:
  ~themes_carbon_manager() override {
    m_mgr->done();
    m_mgr->release();
  }

  i_theme_mgr* m_mgr = create_theme_mgr(true);
};

} // namespace

TEST_F(themes_carbon_manager, loads_switches_all_variants_and_draws_a_skinned_button) {
  s_log_capture log;
  ASSERT_TRUE(m_mgr->load_theme(L"themes/carbon.thm")) << log.text();
  ASSERT_EQ(m_mgr->variant_count(), 4);
  const s_color_row colours[] = {
      {L"panel_color", {{158, 154, 148, 255}, {63, 62, 59, 255}, {53, 51, 49, 255}, {10, 19, 17, 255}}},
      {L"pushbutton_text_pressed", {{0, 255, 0, 255}, {0, 99, 0, 255}, {0, 55, 0, 255}, {0, 93, 0, 255}}},
  };
  i_bitmap* skin = m_mgr->get_bitmap(L"bmp_btn_small");
  ASSERT_NE(skin, nullptr);
  s_windows_btn* button = create_system_button();
  ASSERT_NE(button, nullptr);
  std::vector<std::vector<uint8_t>> skins;
  for (int v = 0; v < 4; ++v) {
    SCOPED_TRACE(v);
    m_mgr->set_variant(uint8_t(v));
    for (const auto& row : colours)
      EXPECT_EQ(m_mgr->get_color(row.name), row.by_variant[v]);
    EXPECT_EQ(m_mgr->get_bitmap(L"bmp_btn_small"), skin);
    ASSERT_EQ(skin->width(), 450);
    ASSERT_EQ(skin->height(), 23);
    // The texture holds the variant's strip: the same picture the buttons
    // of the native dialogs paint with.
    int width = 0, height = 0;
    s_platform::h_bitmap strip = m_mgr->get_hbitmap(L"bmp_btn_small", &width, &height);
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(width, 450);
    EXPECT_EQ(button->skin(), strip);
    skins.push_back(texels(skin));
    for (int y = 0; y < height; y += 5)
      for (int x = 0; x < width; x += 7) {
        const uint8_t* t = &skins.back()[(size_t(y) * size_t(skin->texture_width()) + size_t(x)) * 4];
        const s_platform::s_rgb p = strip->pixel(x, y);
        ASSERT_EQ((s_platform::s_rgb{t[0], t[1], t[2]}), p) << x << "," << y;
      }
    s_system_palette::colorref face = 0;
    ASSERT_TRUE(m_mgr->system_palette()->color(15, &face)); // button face, the panel's colour
    const auto panel = colours[0].by_variant[v];
    EXPECT_EQ(face, s_platform::rgb(panel.r, panel.g, panel.b));
    EXPECT_FALSE(m_mgr->system_palette()->color(26, nullptr));
  }
  for (int v = 1; v < 4; ++v)
    EXPECT_NE(skins[size_t(v)], skins[0]) << v;

  // The night skin of a pressed button, drawn piece by piece over black.
  m_mgr->set_variant(2);
  button->set_pressed(true);
  const s_rect client{20, 40, 120, 30};
  s_windows_btn::s_paint paint;
  ASSERT_TRUE(button->paint(client, paint));
  const s_colors::tpl_s_color<uint8_t> white{255, 255, 255, 255};
  for (const auto& blit : paint.blits)
    m_surface->draw_bitmap(skin, &blit.dest, &blit.source, &white);
  const s_graph::s_rgba_image frame = m_gl.frame();
  const std::vector<uint8_t>& night = skins[2];
  // Unscaled corners show the skin's texels, blended by their alpha.
  for (int corner = 0; corner < 4; ++corner) {
    const auto& blit = paint.blits[size_t(corner)];
    ASSERT_FALSE(blit.stretch);
    for (int y = 0; y < blit.dest.height; ++y)
      for (int x = 0; x < blit.dest.width; ++x) {
        const uint8_t* t =
            &night[(size_t(blit.source.y + y) * size_t(skin->texture_width()) + size_t(blit.source.x + x)) *
                   4];
        const uint8_t* p = frame.at(blit.dest.x + x, blit.dest.y + y);
        for (int c = 0; c < 3; ++c)
          ASSERT_NEAR(p[c], t[c] * t[3] / 255.0, 1.5) << "corner " << corner << " at " << x << "," << y;
      }
  }
  // Outside the button the frame stays black.
  EXPECT_EQ(frame.at(client.x - 1, client.y)[1], 0);
  EXPECT_EQ(frame.at(client.x + client.width, client.y + client.height)[1], 0);
  EXPECT_EQ(paint.text_color, s_platform::rgb(0, 55, 0));
}

TEST_F(themes_carbon_manager,
       a_screenshot_of_the_drawn_frame_decodes_to_its_size_and_colours_and_black_is_refused) {
  ASSERT_TRUE(m_mgr->load_theme(L"themes/carbon.thm"));
  const fs::path path = fs::temp_directory_path() / ("kvr-shot-" + std::to_string(::getpid()) + ".jpg");
  {
    s_log_capture log;
    m_mgr->save_screenshot(path.wstring().c_str(), &m_gl.target(), 0, 0);
    EXPECT_EQ(log.count("Cannot save screenshot"), 1u) << log.text(); // no surface before start_loader
    EXPECT_FALSE(fs::exists(path));
  }
  m_mgr->start_loader(m_surface);
  // A frame that reads back black is no picture of the screen.
  {
    s_log_capture log;
    ASSERT_TRUE(m_surface->clear());
    m_mgr->save_screenshot(path.wstring().c_str(), &m_gl.target(), 0, 0);
    EXPECT_EQ(log.count("the frame read back black"), 1u) << log.text();
    EXPECT_FALSE(fs::exists(path));
  }
  // Left half orange, a blue square low on the right; read as the program
  // does, once drawn and before it is presented.
  const s_colors::tpl_s_color<uint8_t> orange{250, 140, 20, 255}, blue{20, 40, 230, 255};
  const s_rect left{0, 0, 128, 256}, square{160, 160, 64, 64};
  m_surface->fill_gradient_rect(&left, &orange, &orange);
  m_surface->fill_gradient_rect(&square, &blue, &blue);
  m_mgr->save_screenshot(path.wstring().c_str(), &m_gl.target(), 0, 0);
  m_surface->present();

  s_bitmap_error error;
  i_bitmap_resource* shot = load_picture(path.wstring().c_str(), 0, 0, &error);
  ASSERT_NE(shot, nullptr) << error.code;
  EXPECT_EQ(shot->width(), s_headless_surface::width);
  EXPECT_EQ(shot->height(), s_headless_surface::height);
  const auto near = [](s_platform::s_rgb p, s_colors::tpl_s_color<uint8_t> c) {
    return std::abs(p.r - c.r) <= 12 && std::abs(p.g - c.g) <= 12 && std::abs(p.b - c.b) <= 12;
  };
  EXPECT_TRUE(near(shot->hbitmap()->pixel(40, 30), orange));
  EXPECT_TRUE(near(shot->hbitmap()->pixel(192, 192), blue)); // rows top-down, as drawn
  EXPECT_TRUE(near(shot->hbitmap()->pixel(192, 60), {0, 0, 0, 255}));
  shot->release();
  fs::remove(path);
}

TEST_F(themes_carbon_manager, fonts_come_from_the_descriptions_with_their_atlases) {
  ASSERT_TRUE(m_mgr->load_theme(L"themes/carbon.thm"));
  for (const s_expected_font& e : expected_fonts) {
    SCOPED_TRACE(s_platform::to_utf8(e.name));
    s_graph::i_font* font = m_mgr->get_font(e.name);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->ascent(), e.ascent);
    EXPECT_EQ(font->descent(), e.descent);
    EXPECT_EQ(font->leading(), e.leading);
    std::vector<int> codes = code_list(e.codes);
    codes.push_back(10);
    codes.push_back(32);
    for (const int code : codes) {
      ASSERT_NE(font->glyph(code), nullptr) << code;
      EXPECT_EQ(font->glyph(code)->code, code); // a font's own characters, its comma among them
    }
    EXPECT_EQ(font->text_bitmap(), m_mgr->get_bitmap(e.name));
    const bool outlined = std::wstring(e.name) != L"sys_font" && std::wstring(e.name) != L"sns_font_14";
    EXPECT_EQ(font->outline_bitmap() != nullptr, outlined);
  }
}

namespace {

// A font that counts what the description reader gives it.
class s_counted_font final : public s_graph::i_font {
public:
  const char* name() override { return "counted"; }
  float line_height() override { return 0; }
  const s_graph::s_font_glyph* glyph(int) override { return nullptr; }
  i_bitmap* text_bitmap() override { return nullptr; }
  i_bitmap* outline_bitmap() override { return nullptr; }
  float ascent() override { return 0; }
  float leading() override { return 0; }
  float descent() override { return 0; }
  void set_name(const char*) override {}
  i_bitmap* set_text_bitmap(i_bitmap* b) override { return b; }
  i_bitmap* set_outline_bitmap(i_bitmap* b) override { return b; }
  void add_glyph(const s_graph::s_font_glyph* g) override { codes.push_back(g->code); }
  void set_ascent(float) override {}
  void set_descent(float) override {}
  void set_leading(float) override {}

  std::vector<int> codes;
};

} // namespace

// Every description of the module, read as the manager reads it: its
// characters in order, then the newline and the space.
TEST(themes_carbon_fonts, each_description_gives_its_characters_then_newline_and_space) {
  s_platform::s_dynlib module;
  ASSERT_TRUE(module.open(s_platform::from_utf8(std::string(KVR_BIN_DIR) + "/themes/carbon.thm")));
  i_theme* theme = module.function<create_theme_object_fn>("create_theme_object")();
  ASSERT_TRUE(theme && theme->init(0));
  for (const s_expected_font& e : expected_fonts) {
    SCOPED_TRACE(s_platform::to_utf8(e.name));
    int length = 0;
    const char* xml = theme->font_xml(e.name, &length);
    s_counted_font font;
    ASSERT_TRUE(read_font_description(&font, xml, length));
    std::vector<int> want = code_list(e.codes);
    want.push_back(10);
    want.push_back(32);
    EXPECT_EQ(font.codes.size(), size_t(e.glyphs) + 2);
    EXPECT_EQ(font.codes, want);
  }
  theme->done();
  theme->release();
}

TEST(themes_load, theme_modules_that_cannot_serve_are_refused_and_say_why) {
  const struct {
    const wchar_t* path;
    const char* line; // the ERROR line's message
  } rows[] = {
      {L"themes/test/th_fake_no_factory.thm", "Cannot find: 'create_theme_object'"},
      {L"themes/test/th_fake_null_object.thm", "Cannot create theme object"},
      {L"themes/test/th_missing.thm", "Cannot find module theme:'themes/test/th_missing.thm'"},
      // Only the program folder's themes/ holds theme modules.
      {L"language/english.lng", "Module path refused: 'language/english.lng'"},
      {L"themes/../devices/x.thm", "Module path refused: 'themes/../devices/x.thm'"},
      {L"/usr/lib/x86_64-linux-gnu/libm.so.6", "Module path refused: '/usr/lib/x86_64-linux-gnu/libm.so.6'"},
      {L"carbon.thm", "Module path refused: 'carbon.thm'"},
      {L"", "Module path refused: ''"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(s_platform::to_utf8(r.path));
    s_log_capture log;
    i_theme_mgr* mgr = create_theme_mgr(false);
    EXPECT_FALSE(mgr->load_theme(r.path));
    EXPECT_EQ(log.count_lines(std::string("|-ERROR-|\t") + r.line), 1u) << log.text();
    EXPECT_FALSE(module_mapped("themes/test/th_fake_no_factory.thm"));
    EXPECT_FALSE(module_mapped("themes/test/th_fake_null_object.thm"));
    // Still a manager that answers, with nothing to ask.
    EXPECT_EQ(mgr->get_bitmap(L"bmp_btn_small"), nullptr);
    mgr->done();
    mgr->release();
  }
}

TEST(themes_load, the_theme_goes_before_its_module_and_a_second_load_is_refused) {
  s_log_capture log;
  i_theme_mgr* mgr = create_theme_mgr(false);
  // The configuration hands over the program folder joined to the path.
  const std::wstring path = s_platform::from_utf8(KVR_BIN_DIR) + L"/themes/test/th_fake.thm";
  ASSERT_TRUE(mgr->load_theme(path.c_str())) << log.text();
  EXPECT_EQ(mgr->variant_count(), 2);
  EXPECT_FALSE(mgr->load_theme(L"themes/carbon.thm"));
  EXPECT_EQ(log.count("a theme is loaded already"), 1u) << log.text();
  EXPECT_FALSE(module_mapped("themes/carbon.thm"));
  EXPECT_TRUE(module_mapped("themes/test/th_fake.thm"));
  mgr->done();
  EXPECT_EQ(log.count("fake theme destroyed"), 1u) << log.text();
  EXPECT_FALSE(module_mapped("themes/test/th_fake.thm"));
  EXPECT_FALSE(mgr->load_theme(L"themes/test/th_fake.thm")); // ended
  mgr->release();

  // A theme whose start fails is refused but kept, so the module stays until done.
  mgr = create_theme_mgr(false);
  EXPECT_FALSE(mgr->load_theme(L"themes/test/th_fake_init_fails.thm"));
  EXPECT_TRUE(module_mapped("themes/test/th_fake_init_fails.thm"));
  mgr->done();
  EXPECT_FALSE(module_mapped("themes/test/th_fake_init_fails.thm"));
  mgr->release();
  EXPECT_EQ(log.count("Leak theme object"), 0u) << log.text();
}
