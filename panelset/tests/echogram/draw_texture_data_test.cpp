// Both echogram texture holders without GL: what reaches their texture
// (uploads of fake bitmaps) and what they draw (the recording surface with
// a recording palette program).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "panelset/controls/paint_area.h"
#include "panelset/echogram/s_gui_fbo_draw_texture_data.h"
#include "panelset/echogram/s_gui_sw_draw_texture_data.h"
#include "panelset/tests/echogram/fake_textures.h"
#include "panelset/tests/echogram/view_scale.h"
#include "tests/support/recording_surface.h"

using namespace s_core;
using namespace s_core::s_gui;
using s_core::s_test::view_rows;
using s_test::e_surface_op;

namespace {

// A holder of either kind set up as a channel view sets it up, drawn on a
// recording surface that has the palette program.
template <class Holder> struct holder_fixture {
  s_test::s_fake_textures textures;
  Holder* holder;
  s_test::s_fake_bitmap palette{2, 128, 99};
  s_test::s_recording_surface surface;

  explicit holder_fixture(int width = 600, int height = 250) : holder(new Holder(textures.factory())) {
    holder->set_size(width, height);
    holder->set_palette(nullptr, &palette);
    holder->set_gain(1.5f);
    surface.set_programs(true);
    surface.name(&palette, "palette");
    surface.name(ring(), "ring");
    surface.name(textures.frame_buffers.empty() ? nullptr : textures.frame_buffers[0], "fbo");
  }
  ~holder_fixture() { safe_release(holder); }

  s_test::s_fake_bitmap* ring() { return textures.bitmaps.at(0); }
  // One line: every row the byte `value`.
  void line(uint8_t value) {
    holder->fill_line_part(0, int8_t(int(value) - 128), view_rows);
    holder->commit_line();
  }
  std::vector<std::string> draw() {
    surface.forget();
    ring()->forget_uploads();
    holder->draw(&surface);
    return surface.lines({e_surface_op::draw_bitmap});
  }
};

using fbo_fixture = holder_fixture<s_gui_fbo_draw_texture_data>;
using sw_fixture = holder_fixture<s_gui_sw_draw_texture_data>;

} // namespace

// A frame-buffer holder not drawn for a while, hidden or not, takes every
// line and uploads the newest ring's worth at its next draw, one column
// each: line n in ring column n mod 1024.
TEST(draw_texture_data, the_frame_buffer_holder_keeps_a_rings_worth_of_lines_between_draws) {
  fbo_fixture f;
  const auto expect_lines = [&](int first, int end, const char* what) {
    const auto& uploads = f.ring()->uploads();
    ASSERT_EQ(uploads.size(), size_t(end - first)) << what;
    for (int n = first; n < end; ++n) {
      const auto& u = uploads[size_t(n - first)];
      EXPECT_EQ(u.x, n % 1024) << what << ", line " << n;
      EXPECT_EQ(u.width, 1);
      EXPECT_EQ(u.height, view_rows);
      EXPECT_EQ(u.format, s_graph::pf_luminance);
      EXPECT_EQ(u.pixels, std::vector<uint8_t>(view_rows, uint8_t(n % 250 + 1))) << what << ", line " << n;
    }
  };
  for (int n = 0; n < 13; ++n)
    f.line(uint8_t(n % 250 + 1));
  f.draw();
  expect_lines(0, 13, "13 lines");
  f.holder->set_visible(false);
  for (int n = 13; n < 1200; ++n)
    f.line(uint8_t(n % 250 + 1));
  f.holder->set_visible(true);
  f.draw();
  expect_lines(1200 - 1024, 1200, "1187 lines while hidden: the newest 1024");
  EXPECT_EQ(f.holder->lines_shown(), 1200);
}

// The views a start makes are given the texture width before they draw: the
// first draw makes the ring's texture, which comes cleared, and uploads the
// lines there are, not a column for every slot of the wider ring.
template <class Fixture> void first_draw_uploads_only_lines(const char* kind) {
  for (const int lines : {0, 13}) {
    Fixture f;
    f.ring()->release_texture(); // not made yet, as a GL texture before its first draw
    f.holder->set_texture_width(1500);
    for (int n = 0; n < lines; ++n)
      f.line(uint8_t(n + 1));
    f.draw();
    EXPECT_GE(f.ring()->width(), 1500) << kind;
    EXPECT_EQ(f.ring()->uploads().size(), size_t(lines)) << kind << ", " << lines << " lines";
  }
}

TEST(draw_texture_data, a_first_draw_uploads_only_the_lines_there_are) {
  first_draw_uploads_only_lines<fbo_fixture>("frame buffer");
  first_draw_uploads_only_lines<sw_fixture>("software");
}

// A pass that repaints only part of an echogram leaves it as it was (its
// new lines would show in that part alone, the rest stale on the screen) and
// asks for a pass over all of it, which takes them.
TEST(draw_texture_data, a_pass_over_part_of_the_echogram_does_not_scroll_it) {
  fbo_fixture f;
  f.line(1);
  const std::vector<std::string> before = f.draw();
  f.holder->reset_invalidated();
  f.line(2);
  const s_rect part{0, 0, 100, 250};
  set_paint_area(&part);
  const std::vector<std::string> in_part = f.draw();
  set_paint_area(nullptr);
  EXPECT_TRUE(f.ring()->uploads().empty());
  EXPECT_EQ(in_part, before);
  EXPECT_TRUE(f.holder->is_invalidated());
  f.draw();
  ASSERT_EQ(f.ring()->uploads().size(), 1u);
  EXPECT_EQ(f.ring()->uploads()[0].pixels[0], 2);
}

TEST(draw_texture_data, the_newest_columns_are_drawn_through_the_palette_program) {
  fbo_fixture f(600, 250);
  for (int k = 0; k < 700; ++k) {
    f.line(uint8_t(k));
    if (k % 10 == 9)
      f.draw();
  }
  f.draw();
  f.surface.forget();
  f.holder->draw(&f.surface);
  EXPECT_EQ(f.surface.lines(),
            (std::vector<std::string>{
                "get_program(\"palette\")",
                "program_set_env(0, 1.5, 1.5, 1.5, 1.5)",
                "program_enable()",
                "program_bind_texture(palette, 1)",
                "program_bind_texture(ring, 0)",
                // lines 100..699 sit in ring columns 100..699
                "draw_bitmap(ring, rect 0 0 600 250, rect 100 0 600 1000, rgba 255 255 255 255)",
                "program_disable()",
            }));
  EXPECT_EQ(f.surface.program_refs(), 0);

  // Without the program nothing is drawn.
  f.surface.set_programs(false);
  EXPECT_TRUE(f.draw().empty());
}

TEST(draw_texture_data, a_software_holder_1500_wide_draws_its_1536_columns_from_the_ring) {
  sw_fixture f(1500, 300);
  f.holder->set_texture_width(1500);
  EXPECT_EQ(f.holder->texture_width(), 1536);
  for (int k = 0; k < 100; ++k)
    f.line(uint8_t(k + 1));
  // The 100 newest lines (ring columns 0..99) rightmost, and left of them
  // the 1400 older columns (still empty) from the ring's end.
  EXPECT_EQ(f.draw(), (std::vector<std::string>{
                          "draw_bitmap(ring, rect 0 0 1400 300, rect 136 0 1400 1000, rgba 255 255 255 255)",
                          "draw_bitmap(ring, rect 1400 0 100 300, rect 0 0 100 1000, rgba 255 255 255 255)",
                      }));
}

TEST(draw_texture_data, a_control_wider_than_the_texture_draws_only_the_columns_kept) {
  sw_fixture sw(1500, 300);
  EXPECT_EQ(sw.draw(),
            (std::vector<std::string>{
                "draw_bitmap(ring, rect 476 0 1024 300, rect 0 0 1024 1000, rgba 255 255 255 255)"}));
  sw.holder->set_texture_width(5000);
  EXPECT_EQ(sw.holder->texture_width(), 2048);
  sw.holder->set_size(2200, 300);
  EXPECT_EQ(sw.draw(),
            (std::vector<std::string>{
                "draw_bitmap(ring, rect 152 0 2048 300, rect 0 0 2048 1000, rgba 255 255 255 255)"}));

  fbo_fixture fbo(1500, 300);
  EXPECT_EQ(fbo.draw(),
            (std::vector<std::string>{
                "draw_bitmap(ring, rect 476 0 1024 300, rect 0 0 1024 1000, rgba 255 255 255 255)"}));
}

TEST(draw_texture_data, texture_widths_of_both_kinds) {
  const struct {
    int asked;
    int software; // 1024, then 1024 more rounded up to a power of two, at most 1024 more
  } cases[] = {{-5, 1024},   {0, 1024},    {800, 1024},  {1024, 1024}, {1025, 1025},
               {1026, 1026}, {1500, 1536}, {2047, 2048}, {2048, 2048}, {9000, 2048}};
  for (const auto& c : cases)
    EXPECT_EQ(s_gui_sw_draw_texture_data::columns_for(c.asked), c.software) << c.asked;

  fbo_fixture f;
  EXPECT_EQ(f.holder->texture_width(), 1024);
  f.holder->set_texture_width(0);
  EXPECT_EQ(f.holder->texture_width(), 1024);
  f.holder->set_texture_width(1500);
  EXPECT_EQ(f.holder->texture_width(), 1500) << "as wide as asked";
  f.holder->set_texture_width(1200);
  EXPECT_EQ(f.holder->texture_width(), 1500) << "a narrower width keeps the ring";
  f.draw();
  EXPECT_EQ(f.ring()->width(), 1500) << "the texture is made for the ring's columns";
  EXPECT_FALSE(f.ring()->luminance());

  sw_fixture s;
  EXPECT_EQ(s.holder->texture_width(), 1024);
  s.draw(); // the texture is made at the first draw
  EXPECT_TRUE(s.ring()->luminance());
}

TEST(draw_texture_data, a_new_software_width_keeps_the_newest_columns) {
  sw_fixture f(600, 250);
  for (int k = 0; k < 1100; ++k)
    f.line(uint8_t(k % 250 + 1));
  f.draw();
  f.holder->set_texture_width(1500);
  f.draw();
  // Every column is uploaded again, line n at ring column n mod 1536: the
  // newest 1024 lines (76..1099) kept, the columns before them empty.
  const auto& uploads = f.ring()->uploads();
  ASSERT_EQ(uploads.size(), 1536u);
  std::vector<int> value(1536, -1);
  for (const auto& u : uploads)
    value.at(size_t(u.x)) = u.pixels.at(0);
  EXPECT_EQ(value[1099], 1099 % 250 + 1);
  EXPECT_EQ(value[76], 76 % 250 + 1);
  EXPECT_EQ(value[75], 0);
  EXPECT_EQ(value[1535], 0); // line -1
  EXPECT_EQ(value[1100], 0); // line -436

  // Back to 1024: the newest 1024 again, at n mod 1024.
  f.holder->set_texture_width(1024);
  f.draw();
  ASSERT_EQ(f.ring()->uploads().size(), 1024u);
  for (const auto& u : f.ring()->uploads()) {
    const int line = u.x < 1100 - 1024 ? u.x + 1024 : u.x; // lines 76..1099
    EXPECT_EQ(u.pixels.at(0), line % 250 + 1) << "column " << u.x;
  }
}

TEST(draw_texture_data, clear_empties_the_texture_at_the_next_draw) {
  fbo_fixture fbo;
  fbo.line(5);
  fbo.holder->clear();
  fbo.line(6); // after the clear: kept
  fbo.draw();
  EXPECT_EQ(
      fbo.surface.lines({e_surface_op::push_matrix, e_surface_op::load_identity, e_surface_op::begin_fbo,
                         e_surface_op::fill_gradient_rect, e_surface_op::end_fbo, e_surface_op::pop_matrix}),
      (std::vector<std::string>{"push_matrix()", "load_identity()", "begin_fbo(fbo, ring, true)",
                                "fill_gradient_rect(rect 0 0 1024 1024, rgba 0 0 0 255, rgba 0 0 0 255)",
                                "end_fbo(fbo)", "pop_matrix()"}));
  ASSERT_EQ(fbo.ring()->uploads().size(), 1u);
  EXPECT_EQ(fbo.ring()->uploads()[0].pixels[0], 6);
  fbo.draw();
  EXPECT_EQ(fbo.surface.count(e_surface_op::begin_fbo), 0u) << "cleared once";

  sw_fixture sw;
  sw.line(5);
  sw.holder->clear();
  sw.draw();
  EXPECT_EQ(sw.ring()->clears(), 1);
  EXPECT_TRUE(sw.ring()->uploads().empty());
  sw.draw();
  EXPECT_EQ(sw.ring()->clears(), 1);
}

TEST(draw_texture_data, a_part_of_the_echogram_is_drawn_where_the_view_asks) {
  fbo_fixture f(500, 250);
  f.holder->set_pos(10, 5);
  const s_rect dst{20, 30, 200, 100}, src{100, 50, 50, 25};
  f.surface.forget();
  f.holder->draw_part(&f.surface, &dst, &src);
  // 4 rows a pixel; the destination moved by the holder's position.
  EXPECT_EQ(f.surface.lines({e_surface_op::draw_bitmap}),
            (std::vector<std::string>{
                "draw_bitmap(ring, rect 30 35 200 100, rect 624 200 50 100, rgba 255 255 255 255)"}));
}

TEST(draw_texture_data, a_new_line_length_starts_a_cleared_echogram_of_that_many_rows) {
  sw_fixture f(600, 300);
  f.line(9);
  f.holder->set_line_length(400);
  f.holder->fill_line_part(0, 0, 1000);
  f.holder->commit_line();
  f.draw();
  EXPECT_EQ(f.ring()->clears(), 1);
  ASSERT_EQ(f.ring()->uploads().size(), 1u);
  EXPECT_EQ(f.ring()->uploads()[0].pixels, std::vector<uint8_t>(400, 128));
  EXPECT_EQ(f.ring()->height(), 400);
  f.holder->set_line_length(0); // refused
  f.holder->set_line_length(-3);
  EXPECT_EQ(f.ring()->height(), 400);
}

TEST(draw_texture_data, a_holder_that_cannot_get_its_textures_throws_and_leaks_nothing) {
  {
    s_test::s_fake_textures textures;
    textures.fail_frame_buffers = true;
    try {
      s_gui_fbo_draw_texture_data holder(textures.factory());
      FAIL() << "built without a frame buffer";
    } catch (const s_gui_fbo_draw_texture_data_exeption& e) {
      EXPECT_STREQ(e.what(), "null class id 'p_fbo_data'");
    }
  }
  {
    s_test::s_fake_textures textures;
    textures.fail_bitmaps = true;
    try {
      s_gui_fbo_draw_texture_data holder(textures.factory());
      FAIL() << "built without a texture";
    } catch (const s_gui_fbo_draw_texture_data_exeption& e) {
      EXPECT_STREQ(e.what(), "null class id 'p_bmp_data_render'");
    }
    ASSERT_EQ(textures.frame_buffers.size(), 1u);
    EXPECT_EQ(textures.frame_buffers[0]->ref_count(), 1) << "the frame buffer was let go";
  }
  {
    s_test::s_fake_textures textures;
    textures.fail_bitmaps = true;
    try {
      s_gui_sw_draw_texture_data holder(textures.factory());
      FAIL() << "built without a texture";
    } catch (const s_gui_sw_draw_texture_data_exeption& e) {
      EXPECT_STREQ(e.what(), "null class id 'p_bmp_render'");
    }
  }
}

TEST(draw_texture_data, the_palette_and_table_are_held_while_the_holder_lives) {
  s_test::s_fake_textures textures;
  s_colors::i_dyn_color_tbl* table = s_colors::create_dyn_color_tbl();
  table->set_range(60.206);
  s_test::s_fake_bitmap* palette = new s_test::s_fake_bitmap(2, 128);
  auto* holder = new s_gui_sw_draw_texture_data(textures.factory());
  holder->set_palette(table, palette);
  EXPECT_EQ(table->ref_count(), 2);
  EXPECT_EQ(palette->ref_count(), 2);
  // The amplitudes become the table's indices.
  const uint16_t amplitudes[] = {0, 1, 100, 1023};
  holder->put_line(amplitudes, 4);
  holder->commit_line();
  s_test::s_recording_surface surface;
  holder->draw(&surface);
  ASSERT_EQ(textures.bitmaps[0]->uploads().size(), 1u);
  const auto& column = textures.bitmaps[0]->uploads()[0].pixels;
  EXPECT_EQ(std::vector<uint8_t>(column.begin(), column.begin() + 5),
            (std::vector<uint8_t>{0, 2, 82, 125, 0}));
  holder->set_palette(table, palette); // the same again: still one reference each
  EXPECT_EQ(table->ref_count(), 2);
  safe_release(holder);
  EXPECT_EQ(table->ref_count(), 1);
  EXPECT_EQ(palette->ref_count(), 1);
  table->release();
  palette->release();
}
