// The theme manager over a theme that counts what it is asked, on the
// headless window: bitmaps and what a variant change does to them by their
// flags, fonts and their atlases, colours and the system palette, tiled
// pictures, and what is left without a theme.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "shared/i_bitmap.h"
#include "tests/support/headless_surface.h"
#include "tests/support/log_capture.h"
#include "themes/manager/s_theme_res_mgr.h"
#include "themes/pictures/s_bitmap_resource.h"
#include "themes/tests/fake_theme.h"
#include "themes/tests/font_fixtures.h"
#include "themes/tests/gl_texels.h"
#include "themes/tests/jpeg_fixtures.h"
#include "themes/tests/loader_fixtures.h"

using namespace s_core;
using namespace s_core::s_resources;
using namespace s_core::s_test;
using s_graph::i_bitmap;
using s_graph::s_rect;
using s_platform::s_rgb;

namespace {

// Two colours far apart, so the first texel of a bitmap shows which variant's picture last filled
// it.
constexpr s_rgb day_red{200, 10, 10};
constexpr s_rgb dusk_green{10, 200, 10};

// Texel (0, 0) of a bitmap's texture as R, G, B.
s_rgb first_texel(i_bitmap* bitmap) {
  // texels reads the whole texture back as RGBA; only the first three bytes, texel (0, 0), are
  // kept.
  const std::vector<uint8_t> all = texels(bitmap);
  return {all[0], all[1], all[2]};
}

// Records the variants the theme delegate is fired with.
struct s_variant_watch {
  // Appends on every firing, so setting the same variant twice leaves two equal entries.
  void on_variant(unsigned char variant) { seen.push_back(variant); }
  std::vector<int> seen;
};

// Each test gets a new manager on a path that does not exist, a fake theme with 4 variants (0 to
// 3) that counts what it is asked, and a watcher on the manager's theme delegate.
class themes_manager : public gl_test {
protected:
  // change_syscolors goes straight to the manager; themes_manager_plain passes false to get a
  // manager that leaves the system palette alone.
  explicit themes_manager(bool change_syscolors = true)
      : m_mgr(new s_theme_res_mgr(L"/nonexistent/", change_syscolors)) {
    // The watcher is added before any theme is attached, so it sees every variant change, the
    // first one included.
    m_mgr->theme_delegate()->add(new tpl_s_methode_delegate_object1<s_variant_watch, unsigned char>(
        &m_watch, &s_variant_watch::on_variant));
  }
  // done runs before release. The theme is released here only while it was never handed over; once
  // attached, the manager owns it.
  ~themes_manager() override {
    m_mgr->done();
    m_mgr->release();
    if (!m_attached)
      m_theme->release();
  }

  // The theme goes over to the manager; the test keeps looking at it until done.
  void attach() {
    // Set before the assertion, so even if attach_theme fails and the ASSERT returns early, the
    // destructor treats the theme as the manager's.
    m_attached = true;
    ASSERT_TRUE(m_mgr->attach_theme(m_theme));
  }

  s_theme_res_mgr* m_mgr;
  // 4 is the variant count: the refusal test below expects variants 4 and up to be refused with
  // "the theme has 4".
  s_fake_theme* m_theme = new s_fake_theme(4);
  s_variant_watch m_watch;
  bool m_attached = false;
};

} // namespace

TEST_F(themes_manager, a_variant_change_remakes_reloads_or_keeps_each_bitmap_as_its_flags_say) {
  // recreate: a new texture of the new size; reload: new pixels into the
  // texture there is; neither: untouched.
  m_theme->set_flags(L"skin_recreate", true, false);
  // set_flags takes (name, recreate, reload), matching the three cases in the comment above.
  m_theme->set_flags(L"skin_reload", false, true);
  m_theme->set_flags(L"skin_fixed", false, false);
  for (const wchar_t* name : {L"skin_recreate", L"skin_reload", L"skin_fixed"})
    m_theme->add_picture(name, 0, 4, 4, day_red);
  // Only the recreate skin changes size at dusk, so only a remade texture can show 40 x 3.
  m_theme->add_picture(L"skin_recreate", 1, 40, 3, dusk_green);
  m_theme->add_picture(L"skin_reload", 1, 4, 4, dusk_green);
  m_theme->add_picture(L"skin_fixed", 1, 4, 4, dusk_green);
  attach();

  // Each bitmap is built on its first request from its variant 0 picture.
  i_bitmap* recreate = m_mgr->get_bitmap(L"skin_recreate");
  i_bitmap* reload = m_mgr->get_bitmap(L"skin_reload");
  i_bitmap* fixed = m_mgr->get_bitmap(L"skin_fixed");
  ASSERT_TRUE(recreate && reload && fixed);
  // A second request returns the cached pointer and asks the theme for nothing new.
  EXPECT_EQ(m_mgr->get_bitmap(L"skin_fixed"), fixed); // cached
  for (i_bitmap* b : {recreate, reload, fixed}) {
    EXPECT_EQ(b->width(), 4);
    EXPECT_EQ(first_texel(b), day_red);
  }

  // The second round sets variant 1 while it is already current: recreate and reload bitmaps are
  // filled again, the theme is told again and the delegate fires again.
  for (int round = 0; round < 2; ++round) { // the current variant again still refills
    m_mgr->set_variant(1);
    EXPECT_EQ(m_mgr->variant(), 1);
    EXPECT_EQ(m_theme->current_variant(), 1);
    EXPECT_EQ(m_mgr->get_bitmap(L"skin_recreate"), recreate); // handed-out pointers stay
    EXPECT_EQ(recreate->width(), 40);
    EXPECT_EQ(recreate->height(), 3);
    EXPECT_EQ(first_texel(recreate), dusk_green);
    EXPECT_EQ(first_texel(reload), dusk_green);
    EXPECT_EQ(first_texel(fixed), day_red);
    // One request from the first get_bitmap plus one per set_variant: 2 after the first round, 3
    // after the second. The fixed skin is never asked again after its first fill.
    EXPECT_EQ(m_theme->calls(L"bitmap_resource:skin_recreate"), 2 + round);
    EXPECT_EQ(m_theme->calls(L"bitmap_resource:skin_reload"), 2 + round);
    EXPECT_EQ(m_theme->calls(L"bitmap_resource:skin_fixed"), 1);
  }
  // Both set_variant calls reach the theme and the delegate, giving {1, 1}.
  EXPECT_EQ(m_theme->calls(L"set_variant"), 2);
  EXPECT_EQ(m_watch.seen, (std::vector<int>{1, 1}));
}

TEST_F(themes_manager, variants_the_theme_lacks_are_refused_and_logged) {
  m_theme->set_flags(L"skin", false, true);
  // The skin has a picture only for variant 2, which is set before it is first requested.
  m_theme->add_picture(L"skin", 2, 4, 4, day_red);
  attach();
  m_mgr->set_variant(2);
  ASSERT_NE(m_mgr->get_bitmap(L"skin"), nullptr);
  // 4 is one past the last of the 4 variants; 255 is the largest value an unsigned char variant
  // can have.
  for (const int refused : {4, 5, 255}) {
    s_log_capture log;
    m_mgr->set_variant(uint8_t(refused));
    // Each refusal writes exactly one warning line naming the refused value and the theme's count.
    EXPECT_EQ(log.count_lines("|WARNING|\tTheme variant refused: '" + std::to_string(refused) +
                              "' (the theme has 4)"),
              1u)
        << log.text();
    // A refused variant leaves both the manager and the theme on the variant they had.
    EXPECT_EQ(m_mgr->variant(), 2);
    EXPECT_EQ(m_theme->current_variant(), 2);
  }
  // Refusals never reach the theme, never refill bitmaps and never fire the delegate.
  EXPECT_EQ(m_theme->calls(L"set_variant"), 1);
  EXPECT_EQ(m_theme->calls(L"bitmap_resource:skin"), 1);
  EXPECT_EQ(m_watch.seen, (std::vector<int>{2}));
  // reset_variant brings the manager back to variant 0.
  m_mgr->reset_variant();
  EXPECT_EQ(m_mgr->variant(), 0);
}

// A failed lookup leaves nothing in the cache, so each round asks the theme's flags again, and the
// count equals the round.
TEST_F(themes_manager, names_the_theme_cannot_give_are_not_cached_and_asked_again) {
  // The name has flags, so the lookup passes the flags step and then finds no picture.
  m_theme->set_flags(L"no_picture", false, true); // flagged, but no picture
  attach();
  for (int round = 1; round <= 2; ++round) {
    EXPECT_EQ(m_mgr->get_bitmap(L"unknown"), nullptr);
    EXPECT_EQ(m_mgr->get_bitmap(L"no_picture"), nullptr);
    EXPECT_EQ(m_theme->calls(L"bitmap_flags:unknown"), round);
    EXPECT_EQ(m_theme->calls(L"bitmap_flags:no_picture"), round);
  }
  // A name without flags stops at the flags step; its picture is never asked for.
  EXPECT_EQ(m_theme->calls(L"bitmap_resource:unknown"), 0);
  EXPECT_EQ(m_mgr->get_bitmap(nullptr), nullptr);
}

TEST_F(themes_manager, a_font_reads_its_description_once_and_follows_its_atlases) {
  // Both fonts read the same description; only their atlases differ.
  m_theme->add_font(L"digits", digit_font_xml);
  m_theme->add_font(L"plain", digit_font_xml);
  // A font's atlases are the bitmaps of its own name and of its name plus "_conture": the text and
  // outline bitmaps checked below.
  for (const wchar_t* atlas : {L"digits", L"digits_conture", L"plain", L"plain_conture"})
    m_theme->set_flags(atlas, false, false);
  m_theme->add_picture(L"digits", 0, 8, 8, day_red);
  m_theme->add_picture(L"digits_conture", 0, 8, 8, day_red);
  m_theme->add_picture(L"plain", 0, 8, 8, day_red);
  m_theme->add_picture(L"plain", 1, 8, 8, dusk_green);
  // plain has no outline picture for variant 0, only for variant 1.
  m_theme->add_picture(L"plain_conture", 1, 8, 8, dusk_green); // an outline only at dusk
  attach();

  s_graph::i_font* digits = m_mgr->get_font(L"digits");
  ASSERT_NE(digits, nullptr);
  // The font is cached: a second request returns it and the description is read once.
  EXPECT_EQ(m_mgr->get_font(L"digits"), digits);
  EXPECT_EQ(m_theme->calls(L"font_xml:digits"), 1);
  EXPECT_STREQ(digits->name(), "digits");
  // 70 is the ascent given in the fixture's description.
  EXPECT_EQ(digits->ascent(), 70);
  // Each listed code must have a glyph whose code field equals that code.
  for (const int code : {45, 48, 57, 10, 32}) {
    ASSERT_NE(digits->glyph(code), nullptr) << code;
    EXPECT_EQ(digits->glyph(code)->code, code);
  }
  // The atlases are the same bitmaps the manager hands out for those names, not copies.
  EXPECT_EQ(digits->text_bitmap(), m_mgr->get_bitmap(L"digits"));
  EXPECT_EQ(digits->outline_bitmap(), m_mgr->get_bitmap(L"digits_conture"));

  s_graph::i_font* plain = m_mgr->get_font(L"plain");
  ASSERT_NE(plain, nullptr);
  // At variant 0 plain_conture has no picture, so the font has no outline.
  EXPECT_EQ(plain->outline_bitmap(), nullptr);
  m_mgr->set_variant(1);
  // The variant change fetches the atlases again and the outline now appears; the description
  // count stays at 1.
  ASSERT_NE(plain->outline_bitmap(), nullptr); // atlases are taken again, the description is not read again
  EXPECT_EQ(plain->outline_bitmap(), m_mgr->get_bitmap(L"plain_conture"));
  EXPECT_EQ(m_theme->calls(L"font_xml:plain"), 1);

  // A font the theme has no description of has no glyphs, and is kept.
  s_graph::i_font* missing = m_mgr->get_font(L"missing");
  // An unknown font is still made and cached, but it has no glyphs.
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->glyph('0'), nullptr);
  EXPECT_EQ(m_mgr->get_font(L"missing"), missing);
}

TEST_F(themes_manager, colours_and_the_system_palette_follow_the_variant_and_are_cleared_at_the_end) {
  m_theme->add_color(L"panel_color", 0, {158, 154, 148, 255});
  m_theme->add_color(L"panel_color", 2, {53, 51, 49, 255});
  // add_system_color takes (palette index, variant, colorref).
  m_theme->add_system_color(5, 0, 0x00828282);
  m_theme->add_system_color(8, 0, 0x00000000);
  m_theme->add_system_color(5, 2, 0x002B3535);
  attach();
  s_system_palette* palette = m_mgr->system_palette();
  int changes = 0;
  struct s_count {
    int* n;
    void on_changed() { ++*n; }
  } counter{&changes};
  // The counter counts the palette's changed notifications.
  palette->changed.add(new tpl_s_methode_delegate_object<s_count>(&counter, &s_count::on_changed));

  // Nothing changes before a variant is set.
  EXPECT_FALSE(palette->color(5, nullptr));
  EXPECT_EQ(m_mgr->get_color(L"panel_color"), (s_colors::tpl_s_color<uint8_t>{158, 154, 148, 255}));
  // A name the theme lacks gives opaque white.
  EXPECT_EQ(m_mgr->get_color(L"unknown"), (s_colors::tpl_s_color<uint8_t>{255, 255, 255, 255}));

  m_mgr->set_variant(0);
  // Preset to 1 so that index 8's colour of 0 shows up as written, not as untouched.
  s_system_palette::colorref color = 1;
  EXPECT_TRUE(palette->color(5, &color));
  EXPECT_EQ(color, 0x00828282u);
  EXPECT_TRUE(palette->color(8, &color));
  EXPECT_EQ(color, 0u);
  // Indexes the theme gives no colour for answer false, leaving the toolkit's own colour in place.
  EXPECT_FALSE(palette->color(6, &color)); // the theme has none: the toolkit's own
  EXPECT_FALSE(palette->color(30, &color));
  EXPECT_EQ(changes, 1);

  // Index 8 has a colour only at variant 0, so at variant 2 it is dropped, not kept from before.
  m_mgr->set_variant(2);
  EXPECT_EQ(m_mgr->get_color(L"panel_color"), (s_colors::tpl_s_color<uint8_t>{53, 51, 49, 255}));
  EXPECT_TRUE(palette->color(5, &color));
  EXPECT_EQ(color, 0x002B3535u);
  EXPECT_FALSE(palette->color(8, &color));
  EXPECT_EQ(changes, 2);

  // done clears every index and fires changed one more time.
  m_mgr->done();
  EXPECT_EQ(changes, 3);
  for (int i = 0; i < s_system_palette::count; ++i)
    EXPECT_FALSE(palette->color(i, nullptr)) << i;
  // counter lives on this test's stack and the fixture's destructor calls done again, so the
  // delegate is removed before the test returns.
  palette->changed.clear();
}

namespace {
// Same fixture, but the manager is made with change_syscolors false.
struct themes_manager_plain : themes_manager {
  themes_manager_plain() : themes_manager(false) {}
};
} // namespace

TEST_F(themes_manager_plain, a_manager_that_leaves_system_colours_alone_never_touches_the_palette) {
  m_theme->add_system_color(5, 0, 0x00828282);
  attach();
  int changes = 0;
  struct s_count {
    int* n;
    void on_changed() { ++*n; }
  } counter{&changes};
  m_mgr->system_palette()->changed.add(
      new tpl_s_methode_delegate_object<s_count>(&counter, &s_count::on_changed));
  // Neither set_variant nor done fires changed or fills the palette for this manager.
  m_mgr->set_variant(0);
  m_mgr->done();
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(m_mgr->system_palette()->color(5, nullptr));
  // A manager that leaves system colours alone makes no system buttons.
  EXPECT_EQ(m_mgr->add_system_button(), nullptr);
  m_mgr->system_palette()->changed.clear();
}

// No theme is attached in this test.
TEST_F(themes_manager, without_a_theme_every_answer_is_empty_and_nothing_fails) {
  s_log_capture log;
  EXPECT_EQ(m_mgr->get_bitmap(L"bmp_btn_small"), nullptr);
  EXPECT_EQ(m_mgr->get_font(L"sys_font"), nullptr);
  int width = -1;
  // Both out pointers go to one int; it keeps -1, so neither is written when the picture is
  // missing.
  EXPECT_EQ(m_mgr->get_hbitmap(L"bmp_btn_small", &width, &width), nullptr);
  EXPECT_EQ(width, -1);
  EXPECT_EQ(m_mgr->get_color(L"panel_color"), (s_colors::tpl_s_color<uint8_t>{255, 255, 255, 255}));
  EXPECT_EQ(m_mgr->variant_count(), 0);
  m_mgr->reset_variant();
  // With no theme, reset_variant is refused against a count of 0 and logged once; the delegate
  // never fires.
  EXPECT_EQ(log.count("Theme variant refused: '0' (the theme has 0)"), 1u) << log.text();
  EXPECT_TRUE(m_watch.seen.empty());
}

TEST_F(themes_manager, a_large_picture_becomes_cached_tiles_and_a_cleared_one_is_refilled_in_place) {
  // 2500 = 1024 + 1024 + 452 and 1100 = 1024 + 76, giving two rows of three tiles, as
  // picture_tiles cuts them.
  s_platform::h_bitmap dib = s_platform::create_dib_section(2500, 1100);
  i_bitmap_resource* picture = s_bitmap_resource::create(dib, nullptr);
  s_graph::i_bitmap_union* tiles = m_mgr->get_union_bitmap(L"shot.jpg", picture);
  ASSERT_NE(tiles, nullptr);
  EXPECT_EQ(tiles->width(), 2500);
  EXPECT_EQ(tiles->height(), 1100);
  const std::array<s_rect, 6> want = {{{0, 0, 1024, 1024},
                                       {1024, 0, 1024, 1024},
                                       {2048, 0, 452, 1024},
                                       {0, 1024, 1024, 76},
                                       {1024, 1024, 1024, 76},
                                       {2048, 1024, 452, 76}}};
  // Checks the count, then each piece's place and its bitmap's size, in row order.
  const auto expect_tiles = [&] {
    ASSERT_EQ(tiles->count(), want.size());
    for (unsigned i = 0; i < want.size(); ++i) {
      const s_graph::s_bitmap_piece* piece = tiles->piece(i);
      EXPECT_EQ(piece->x, want[i].x) << i;
      EXPECT_EQ(piece->y, want[i].y) << i;
      EXPECT_EQ(piece->bitmap->width(), want[i].width) << i;
      EXPECT_EQ(piece->bitmap->height(), want[i].height) << i;
    }
  };
  expect_tiles();
  const s_graph::s_bitmap_piece* first = tiles->piece(0);
  // A union already filled is returned as it is: the same object and the same first piece.
  EXPECT_EQ(m_mgr->get_union_bitmap(L"shot.jpg", picture), tiles); // filled: returned as it is
  EXPECT_EQ(tiles->piece(0), first);

  // Clearing empties the union but keeps it cached under its name.
  m_mgr->clear_union_bitmap(L"shot.jpg");
  EXPECT_EQ(tiles->count(), 0u);
  // Without a picture the cached, empty union is returned; with one, that same object is filled
  // again.
  EXPECT_EQ(m_mgr->get_union_bitmap(L"shot.jpg", nullptr), tiles); // no picture: as cached
  EXPECT_EQ(m_mgr->get_union_bitmap(L"shot.jpg", picture), tiles);
  expect_tiles();

  // An uncached name with no picture gives null, and clearing it does nothing.
  EXPECT_EQ(m_mgr->get_union_bitmap(L"other.jpg", nullptr), nullptr);
  m_mgr->clear_union_bitmap(L"other.jpg"); // not cached: nothing
  picture->release();
}

TEST_F(themes_manager, a_callback_refills_a_shown_picture_on_the_loader_thread_while_it_is_drawn) {
  // The screenshot panel's way: the shown union is cleared, the file asked
  // for again, and its callback builds the tiles on the loader thread.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("kvr-tiles-" + std::to_string(::getpid()) + ".jpg");
  const std::vector<uint8_t> bytes = make_jpeg(1500, 300); // quadrants red, green / blue, white
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  const std::wstring path = file.wstring();

  // A blank 1500 x 300 picture fills the union first with two tiles, 1024 and 476 wide.
  i_bitmap_resource* first = s_bitmap_resource::create(s_platform::create_dib_section(1500, 300), nullptr);
  s_graph::i_bitmap_union* shown = m_mgr->get_union_bitmap(path.c_str(), first);
  first->release();
  ASSERT_EQ(shown->count(), 2u);
  // Cleared before the request, so the callback's get_union_bitmap fills the union that is shown.
  m_mgr->clear_union_bitmap(path.c_str());

  s_requester requester;
  // Atomic because the loader thread writes it and this thread reads it.
  std::atomic<s_graph::i_bitmap_union*> built{nullptr};
  // Runs on the loader thread with the decoded picture, refilling the shown union.
  requester.during = [&](const wchar_t* loaded, i_bitmap_resource* picture) {
    built = m_mgr->get_union_bitmap(loaded, picture);
  };
  m_mgr->start_loader(m_surface);
  m_mgr->request_picture(path.c_str(), &requester, 0, 0);
  const s_rect dst{0, 0, 250, 50};
  const s_colors::tpl_s_color<uint8_t> white{255, 255, 255, 255};
  // Drawing goes on while the loader works, until an answer arrives or loader_patience runs out.
  const auto until = std::chrono::steady_clock::now() + loader_patience;
  while (requester.answers().empty() && std::chrono::steady_clock::now() < until)
    m_surface->draw_union(shown, &dst, &white);
  ASSERT_EQ(requester.answers().size(), 1u);
  // The callback got back the very union being drawn, not a new one.
  EXPECT_EQ(built.load(), shown);
  ASSERT_EQ(shown->count(), 2u);

  // 1500 x 300 drawn into 250 x 50 shrinks each side by 6, so every quadrant covers a 125 x 25
  // area.
  m_gl.begin_frame();
  m_surface->draw_union(shown, &dst, &white);
  const s_graph::s_rgba_image frame = m_gl.frame();
  // A tolerance of 40 per channel leaves room for JPEG loss and scaling.
  const auto near = [&](int x, int y, s_rgb want) {
    const uint8_t* p = frame.at(x, y);
    return std::abs(p[0] - want.r) < 40 && std::abs(p[1] - want.g) < 40 && std::abs(p[2] - want.b) < 40;
  };
  // One point well inside each quadrant, in the order of make_jpeg's comment.
  EXPECT_TRUE(near(10, 5, {255, 0, 0}));
  EXPECT_TRUE(near(240, 5, {0, 255, 0}));
  EXPECT_TRUE(near(10, 45, {0, 0, 255}));
  EXPECT_TRUE(near(240, 45, {255, 255, 255}));
  // Releases the picture and removes the temporary file.
  m_mgr->release_picture(path.c_str());
  std::filesystem::remove(file);
}
