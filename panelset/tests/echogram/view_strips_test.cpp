// The strips around a channel view, without GL: the palette bar (gain
// factor, filter, palette texels), the a-scope (bars and their drawing), the
// timeline (half-minute bars) and the bottom-depth readout (layout).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "panelset/echogram/s_gui_ascope_panel.h"
#include "panelset/echogram/s_gui_depth_digit_panel.h"
#include "panelset/echogram/s_gui_pallete_panel.h"
#include "panelset/echogram/s_gui_timeline_panel.h"
#include "panelset/echogram/scheme_color.h"
#include "panelset/tests/echogram/fake_textures.h"
#include "shared/color_schemes.h"
#include "tests/support/contrast.h"
#include "tests/support/fixed_font.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_surface.h"

using namespace s_core;
using namespace s_core::s_gui;
using s_test::e_surface_op;

namespace {

tpl_s_color<uint8_t> texel(const s_gui_pallete_panel& bar, int column, int row) {
  const uint8_t* p = bar.pixels() + (row * 2 + column) * 4;
  return {p[2], p[1], p[0], p[3]};
}

tpl_s_color<uint8_t> level_color(s_colors::i_dyn_color_tbl* table, int level) {
  tpl_s_color<uint8_t> color{0, 0, 0, 0};
  table->color_at(&color, level);
  return color;
}

bool same(const tpl_s_color<uint8_t>& a, const tpl_s_color<uint8_t>& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

} // namespace

TEST(view_strips, the_palette_gain_factor_follows_gain_step_and_levels) {
  s_test::s_log_capture log;
  s_test::s_fake_textures textures;
  s_gui_pallete_panel bar(textures.factory());
  ASSERT_EQ(bar.color_table()->distinct_levels(), 53); // 1 dB over 60.206 dB
  // E = (128 / distinct levels) x gain / (step x 128) + 1
  const struct {
    uint8_t step;
    int8_t gain;
    float factor;
  } cases[] = {{1, 0, 1.0f},        {1, 10, 1.188679f}, {1, -10, 0.811321f},
               {1, 127, 3.396226f}, {2, 64, 2.066667f}, {2, 0, 1.0f}};
  for (const auto& c : cases) {
    bar.set_step(c.step);
    bar.set_gain(c.gain);
    EXPECT_NEAR(bar.gain_factor(), c.factor, 1e-5) << "step " << int(c.step) << ", gain " << int(c.gain);
  }
  // A step of 0 would divide by zero: refused, the old step kept.
  EXPECT_FALSE(bar.set_step(0));
  EXPECT_EQ(bar.step(), 2);
  bar.set_gain(40);
  EXPECT_NEAR(bar.gain_factor(), 128.0f / 30 * 40 / 256 + 1, 1e-5);
  EXPECT_EQ(log.count_lines("|WARNING|\tColour scale step of 0 dB refused"), 1u) << log.text();
}

TEST(view_strips, the_palette_holds_the_echo_colours_strongest_first_and_the_special_rows) {
  s_test::s_fake_textures textures;
  s_gui_pallete_panel bar(textures.factory());
  s_colors::i_dyn_color_tbl* table = bar.color_table();
  table->select_scheme("blue_theme");
  bar.rebuild();
  const int strongest = table->table()[table->size() - 1];
  EXPECT_TRUE(same(texel(bar, 0, 0), level_color(table, strongest)));
  EXPECT_TRUE(same(texel(bar, 0, 127), level_color(table, table->table()[0])));
  EXPECT_TRUE(same(texel(bar, 1, 0), level_color(table, 0)));
  const wchar_t* const graphs[] = {L"graph_1", L"graph_2", L"graph_3"};
  for (int k = 0; k < 3; ++k) {
    tpl_s_color<uint8_t> named{1, 2, 3, 4};
    table->named_color(graphs[k], &named);
    EXPECT_TRUE(same(texel(bar, 1, k + 1), named)) << "graph_" << k + 1;
  }
  // Rows no echo value reaches but the jump mark's repeat the special
  // colour: an opaque scheme makes an opaque palette.
  for (int row = 5; row < 128; ++row)
    EXPECT_TRUE(same(texel(bar, 1, row), level_color(table, 0))) << "row " << row;
  // The jump mark stands out from the colour of level 0 in every scheme, by
  // day and by night, and is as opaque.
  for (const s_colors::s_color_scheme& scheme : s_colors::color_schemes) {
    table->select_scheme(scheme.name);
    bar.rebuild();
    const auto mark = texel(bar, 1, 4), none = level_color(table, 0);
    const uint8_t mark_rgb[] = {mark.r, mark.g, mark.b}, none_rgb[] = {none.r, none.g, none.b};
    EXPECT_GE(
        s_test::contrast_ratio(s_test::relative_luminance(mark_rgb), s_test::relative_luminance(none_rgb)),
        scheme.variant == 2 ? 3.0 : 4.5)
        << scheme.name;
    EXPECT_EQ(mark.a, none.a) << scheme.name;
  }
  table->select_scheme("blue_theme");
  bar.rebuild();
  std::set<uint32_t> ramp;
  for (int row = 0; row < 128; ++row) {
    const auto c = texel(bar, 0, row);
    ramp.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
  }
  EXPECT_GT(ramp.size(), 40u) << "one colour per distinct level";

  // The filter at its top leaves only the strongest level coloured (rows
  // 0..2 map to it); every other row shows the colour of level 0.
  EXPECT_TRUE(bar.set_filter(1000));
  EXPECT_EQ(bar.filter(), 52);
  EXPECT_FALSE(bar.set_filter(52));
  for (int row = 0; row < 128; ++row)
    EXPECT_TRUE(same(texel(bar, 0, row), level_color(table, row <= 2 ? strongest : 0))) << "row " << row;

  // The wheel steps the filter, never below 0.
  const s_point pt{0, 0};
  EXPECT_TRUE(bar.set_filter(-3));
  EXPECT_EQ(bar.filter(), 0);
  bar.on_mouse_wheel(&pt, wheel_notch, 0);
  EXPECT_EQ(bar.filter(), 1);
  bar.on_mouse_wheel(&pt, -wheel_notch, 0);
  bar.on_mouse_wheel(&pt, -wheel_notch, 0);
  EXPECT_EQ(bar.filter(), 0);
  // A new step rebuilds the table and drops the filter.
  bar.set_filter(5);
  EXPECT_TRUE(bar.set_step(3));
  EXPECT_EQ(bar.filter(), 0);
  EXPECT_EQ(table->distinct_levels(), 21);
  EXPECT_FALSE(bar.set_step(3));
}

TEST(view_strips, the_palette_bar_uploads_when_changed_and_shows_its_first_column) {
  s_test::s_fake_textures textures;
  s_gui_pallete_panel bar(textures.factory());
  bar.set_size(10, 300);
  s_test::s_fake_bitmap* palette = textures.bitmaps.at(0);
  s_test::s_recording_surface surface;
  surface.name(palette, "palette");
  bar.draw(&surface);
  ASSERT_EQ(palette->uploads().size(), 1u);
  EXPECT_EQ(palette->uploads()[0].format, s_graph::pf_bgra);
  EXPECT_EQ(palette->uploads()[0].pixels, std::vector<uint8_t>(bar.pixels(), bar.pixels() + 2 * 128 * 4));
  EXPECT_EQ(surface.lines(),
            (std::vector<std::string>{
                "draw_bitmap(palette, rect 0 0 10 300, rect 0 0 1 128, rgba 255 255 255 255)"}));
  bar.draw(&surface);
  EXPECT_EQ(palette->uploads().size(), 1u) << "unchanged: not uploaded again";

  s_test::s_fake_textures failing;
  failing.fail_bitmaps = true;
  try {
    s_gui_pallete_panel broken(failing.factory());
    FAIL() << "built without a palette";
  } catch (const s_gui_pallete_panel_exeption& e) {
    EXPECT_STREQ(e.what(), "not allocated 'p_bmp_palette_linear'");
  }
}

TEST(view_strips, the_ascope_draws_each_row_as_a_mirrored_bar_of_its_level) {
  s_test::s_fake_textures textures;
  s_gui_ascope_panel scope(textures.factory());
  s_gui_pallete_panel bar(textures.factory());
  scope.set_size(60, 400);
  scope.set_palette(bar.color_table(), bar.palette());
  scope.set_line_color({9, 8, 7, 255});
  s_test::s_fake_bitmap* pixels = textures.bitmaps.at(0);

  // Levels 59, 39 and 0 (amplitudes 1023, 100, 0); the bar is level x half
  // the gain factor, at most 29 columns, in the level's palette index.
  const struct {
    float gain;
    uint16_t amplitude;
    int bar;
    uint8_t index;
  } cases[] = {{1, 1023, 29, 125}, {1, 100, 19, 82},   {1, 0, 0, 0},
               {2, 100, 29, 82},   {0.5f, 100, 9, 82}, {-1, 1023, 0, 125}};
  s_test::s_recording_surface surface;
  for (const auto& c : cases) {
    scope.set_gain_factor(c.gain);
    std::vector<uint16_t> line(s_gui_ascope_panel::rows, c.amplitude);
    line[999] = 0;
    scope.set_line(line.data(), int(line.size()));
    pixels->forget_uploads();
    scope.draw(&surface);
    ASSERT_EQ(pixels->uploads().size(), 1u);
    const auto& up = pixels->uploads()[0];
    std::vector<uint8_t> row(30, 0);
    std::fill_n(row.begin(), c.bar, c.index);
    EXPECT_EQ(std::vector<uint8_t>(up.pixels.begin(), up.pixels.begin() + 30), row)
        << "gain " << c.gain << ", amplitude " << c.amplitude;
    EXPECT_EQ(std::vector<uint8_t>(up.pixels.end() - 30, up.pixels.end()), std::vector<uint8_t>(30, 0));
  }

  scope.set_gain_factor(1.25f);
  scope.clear();
  surface.set_programs(true);
  surface.name(pixels, "ascope");
  surface.name(bar.palette(), "palette");
  surface.forget();
  pixels->forget_uploads();
  scope.draw(&surface);
  ASSERT_EQ(pixels->uploads().size(), 1u);
  EXPECT_EQ(pixels->uploads()[0].pixels, std::vector<uint8_t>(30 * 1000, 0));
  EXPECT_EQ(surface.lines(),
            (std::vector<std::string>{
                "get_program(\"palette\")",
                "program_set_env(0, 1.25, 1.25, 1.25, 1.25)",
                "program_enable()",
                "program_bind_texture(palette, 1)",
                "program_bind_texture(ascope, 0)",
                "draw_bitmap(ascope, rect 30 0 30 400, rect 0 0 30 1000, rgba 255 255 255 255)",
                "draw_bitmap(ascope, rect 30 0 -30 400, rect 0 0 30 1000, rgba 255 255 255 255)",
                "program_disable()",
                "draw_line((30,0), (30,400), rgba 9 8 7 255, 1, false)",
            }));
  scope.draw(&surface);
  EXPECT_EQ(pixels->uploads().size(), 1u) << "unchanged: not uploaded again";
}

// Lines written on another thread while the UI thread draws: every upload
// holds one whole line (all rows alike).
TEST(view_strips, the_ascope_takes_lines_from_a_writer_thread_whole) {
  s_test::s_fake_textures textures;
  s_gui_ascope_panel scope(textures.factory());
  s_gui_pallete_panel bar(textures.factory());
  scope.set_size(60, 100);
  scope.set_palette(bar.color_table(), bar.palette());
  std::atomic<bool> done{false};
  std::thread writer([&] {
    std::vector<uint16_t> quiet(1000, 10), loud(1000, 1023);
    for (int k = 0; k < 3000; ++k)
      scope.set_line((k % 2 ? loud : quiet).data(), 1000);
    done = true;
  });
  s_test::s_recording_surface surface;
  s_test::s_fake_bitmap* pixels = textures.bitmaps.at(0);
  size_t uploads = 0;
  const auto check = [&] {
    for (const auto& up : pixels->uploads())
      for (size_t at = 30; at < up.pixels.size(); at += 30)
        ASSERT_EQ(std::memcmp(&up.pixels[0], &up.pixels[at], 30), 0) << "a torn line";
    uploads += pixels->uploads().size();
    pixels->forget_uploads();
  };
  // At least one round even when the writer is through before this thread runs.
  do {
    scope.draw(&surface);
    surface.forget();
    check();
  } while (!done.load());
  writer.join();
  scope.draw(&surface);
  check();
  EXPECT_GT(uploads, 0u);
}

TEST(view_strips, the_timeline_marks_alternate_half_minutes_of_lines) {
  s_gui_timeline_panel timeline;
  timeline.set_size(200, 8);
  const tpl_s_color<uint8_t> background{1, 1, 1, 255}, bar{0, 200, 0, 255};
  timeline.set_colors(background, bar);
  s_test::s_recording_surface surface;
  const auto bars = [&] {
    surface.forget();
    timeline.draw(&surface);
    std::vector<std::string> lines = surface.lines();
    EXPECT_EQ(lines.at(0), "fill_gradient_rect(rect 0 0 200 8, rgba 1 1 1 255, rgba 1 1 1 255)");
    return std::vector<std::string>(lines.begin() + 1, lines.end());
  };
  const auto shown = [](int x, int width) {
    return "fill_gradient_rect(rect " + std::to_string(x) + " 1 " + std::to_string(width) +
           " 5, rgba 0 200 0 255, rgba 0 200 0 255)";
  };

  timeline.on_tick(29999);
  for (int k = 0; k < 10; ++k)
    timeline.on_line();
  EXPECT_TRUE(bars().empty()) << "no bar before the 30 000th millisecond";
  timeline.on_tick(1); // opens a bar at the right edge
  EXPECT_TRUE(bars().empty());
  for (int k = 0; k < 10; ++k)
    timeline.on_line();
  EXPECT_EQ(bars(), std::vector<std::string>{shown(190, 10)});
  timeline.on_tick(30000); // closes it
  for (int k = 0; k < 5; ++k)
    timeline.on_line();
  EXPECT_EQ(bars(), std::vector<std::string>{shown(185, 10)});
  timeline.on_tick(30000); // a new one opens
  for (int k = 0; k < 3; ++k)
    timeline.on_line();
  EXPECT_EQ(bars(), (std::vector<std::string>{shown(182, 10), shown(197, 3)}));
  // With the a-scope shown the strip ends 60 short of its right edge.
  timeline.set_right_margin(60);
  EXPECT_EQ(bars(), (std::vector<std::string>{shown(122, 10), shown(137, 3)}));
  timeline.set_right_margin(0);
  // Going off the left edge, a bar is cut there.
  for (int k = 0; k < 187; ++k)
    timeline.on_line();
  EXPECT_EQ(bars(), (std::vector<std::string>{shown(0, 5), shown(10, 190)}));
}

TEST(view_strips, timeline_bars_gone_from_view_are_dropped) {
  s_gui_timeline_panel timeline;
  timeline.set_size(200, 8);
  // Days without echo lines: no bar ever becomes visible, none is kept.
  for (int k = 0; k < 1000; ++k)
    timeline.on_tick(30000);
  EXPECT_LE(timeline.bar_count(), 1u);
  // Lines move the bars out at the left; they go one at each toggle.
  for (int k = 0; k < 40; ++k) {
    for (int n = 0; n < 150; ++n)
      timeline.on_line();
    timeline.on_tick(30000);
  }
  EXPECT_LE(timeline.bar_count(), 3u);
}

namespace {

// A depth readout 390 x 80 with a font of 8 x 16 pixels a glyph (digits,
// point, dash and "m") for the value and the unit "m".
struct digits_fixture {
  s_test::s_fake_bitmap atlas{512, 16};
  s_graph::i_font* font = s_test::create_fixed_font(L"0123456789.-m", 8, 16, &atlas);
  s_gui_depth_digit_panel digits;
  digits_fixture() {
    digits.set_size(390, 80);
    digits.set_depth_font(font);
    digits.set_big_font(font);
    digits.set_unit(L"m");
  }
  ~digits_fixture() { font->release(); }
};

} // namespace

// The depth stands in the band at the panel's bottom, its unit ending at
// 280 or the panel's edge; a narrow or low panel draws it smaller, and one
// too narrow even for the least scale cuts the value: never nothing.
TEST(view_strips,
     the_depth_is_drawn_right_aligned_with_its_unit_smaller_where_narrow_and_nothing_without_a_bottom) {
  digits_fixture f;
  s_gui_depth_digit_panel& digits = f.digits;
  s_test::s_recording_surface surface;
  digits.draw(&surface);
  EXPECT_TRUE(surface.calls().empty()) << "depth 0: no bottom";

  // "12.34 " is 48 pixels at scale 1, the unit's overhang 10 more.
  const struct {
    int width, height;
    float scale;
  } cases[] = {{390, 80, 1.0f}, {600, 300, 1.0f}, {40, 200, 40.0f / 58}, {390, 40, 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    digits.set_size(c.width, c.height);
    digits.set_depth(12.34);
    surface.forget();
    digits.draw(&surface);
    EXPECT_FLOAT_EQ(digits.scale(), c.scale);
    ASSERT_EQ(surface.count(e_surface_op::draw_quads), 2u);
    const auto& calls = surface.calls();
    const auto value = surface.quads(calls[0].args[1]);
    const auto unit = surface.quads(calls[1].args[1]);
    EXPECT_EQ(value.size(), 6u); // "12.34 "
    EXPECT_EQ(unit.size(), 1u);
    float value_right = 0, value_top = 1e9f, value_bottom = 0, unit_right = 0, unit_bottom = 0;
    for (const auto& q : value)
      for (const auto& corner : q.corner) {
        value_right = std::max(value_right, corner.x);
        value_top = std::min(value_top, corner.y);
        value_bottom = std::max(value_bottom, corner.y);
      }
    for (const auto& q : unit)
      for (const auto& corner : q.corner) {
        unit_right = std::max(unit_right, corner.x);
        unit_bottom = std::max(unit_bottom, corner.y);
      }
    const float end = std::min(280.0f, float(c.width)), band = 80 * c.scale;
    EXPECT_NEAR(value_right, end - 10 * c.scale, 0.01);
    EXPECT_NEAR((value_top + value_bottom) / 2, c.height - band / 2, 0.01) << "centred in the band";
    EXPECT_NEAR(unit_right, end, 0.01);
    EXPECT_NEAR(unit_bottom, float(c.height), 0.01);
  }

  // Too narrow for the least scale: the value is cut, inside the panel.
  digits.set_size(10, 200);
  digits.set_depth(12.34);
  surface.forget();
  digits.draw(&surface);
  EXPECT_FLOAT_EQ(digits.scale(), s_gui_depth_digit_panel::min_readout_scale);
  ASSERT_GE(surface.count(e_surface_op::draw_quads), 1u);
  const auto value = surface.quads(surface.calls()[0].args[1]);
  EXPECT_FALSE(value.empty()) << "never nothing";
  for (const auto& q : value)
    for (const auto& corner : q.corner)
      EXPECT_LE(corner.x, 10.0f);
}

// With the scale labels' line height known, the value is never drawn
// smaller than they are: where beside its unit it would be, the unit goes
// above it at the labels' height and the value takes the whole width; where
// even that is too narrow the value drops decimals.
TEST(view_strips, the_depth_keeps_the_scale_labels_height_with_its_unit_above_where_narrow) {
  s_test::s_fake_bitmap atlas(512, 16);
  s_graph::i_font* font = s_test::create_fixed_font(L"0123456789.m", 8, 16, &atlas);
  s_gui_depth_digit_panel digits;
  digits.set_depth_font(font);
  digits.set_big_font(font);
  digits.set_unit(L"m");
  digits.set_depth(12.34);
  s_test::s_recording_surface surface;
  struct s_box {
    float left = 1e9f, top = 1e9f, right = 0, bottom = 0;
  };
  const auto box_of = [&](size_t call) {
    s_box b;
    for (const auto& q : surface.quads(surface.calls()[call].args[1]))
      for (const auto& corner : q.corner) {
        b.left = std::min(b.left, corner.x);
        b.top = std::min(b.top, corner.y);
        b.right = std::max(b.right, corner.x);
        b.bottom = std::max(b.bottom, corner.y);
      }
    return b;
  };
  // The labels' line 8, half the value's: its least scale 0.5. "12.34 " is
  // 48 wide and the unit's overhang 10 more, "12.34" 40, "12.3" 32.
  const struct {
    int width;
    float labels_line;
    float scale;
    size_t glyphs; // of the value as drawn
    bool above;    // the unit above the value
  } cases[] = {
      {390, 8, 1.0f, 6, false},     {40, 8, 40.0f / 58, 6, false}, {25, 8, 25.0f / 40, 5, true},
      {18, 8, 18.0f / 32, 4, true}, {25, 0, 25.0f / 58, 6, false}, {29, 4, 29.0f / 58, 6, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " wide, labels' line " + std::to_string(c.labels_line));
    digits.set_size(c.width, 200);
    digits.set_least_line(c.labels_line);
    surface.forget();
    digits.draw(&surface);
    EXPECT_FLOAT_EQ(digits.scale(), c.scale);
    EXPECT_GE(digits.scale() * 16, c.labels_line) << "never smaller than the labels";
    ASSERT_EQ(surface.count(e_surface_op::draw_quads), 2u);
    EXPECT_EQ(surface.quads(surface.calls()[0].args[1]).size(), c.glyphs);
    const s_box value = box_of(0), unit = box_of(1);
    EXPECT_GE(value.left, -0.01f);
    EXPECT_LE(unit.right, float(c.width) + 0.01f);
    if (c.above) {
      EXPECT_NEAR(value.right, float(c.width), 0.01) << "the value takes the whole width";
      EXPECT_NEAR(unit.bottom - unit.top, c.labels_line, 0.01) << "the unit as high as the labels";
      EXPECT_LE(unit.bottom, value.top + 0.01f) << "the unit above the value";
    } else {
      EXPECT_NEAR(unit.bottom, 200.0f, 0.01) << "the unit beside the value, at the bottom";
    }
  }
  font->release();
}

// A depth whose lines stopped is drawn greyed, value and unit; while the
// transceiver is lost the place holds greyed dashes, with or without a
// depth, and the live look comes back with it. The greyed colours stand
// well apart from the live ones by their fill or their outline in every
// scheme's colours.
TEST(view_strips, a_depth_not_current_is_greyed_and_a_lost_one_is_dashes) {
  digits_fixture f;
  s_gui_depth_digit_panel& digits = f.digits;
  const tpl_s_color<uint8_t> text{255, 255, 255, 255}, outline{0, 0, 0, 255};
  digits.set_colors(text, outline);
  const tpl_s_color<uint8_t> grey = greyed(text);
  s_test::s_recording_surface surface;
  surface.name(&f.atlas, "atlas");
  const auto drawn = [&] {
    surface.forget();
    digits.draw(&surface);
    return surface.lines();
  };
  const auto quads = [](int glyphs, const tpl_s_color<uint8_t>& c) {
    return "draw_quads(atlas, " + std::to_string(glyphs) + " quads, rgba " + std::to_string(c.r) + " " +
           std::to_string(c.g) + " " + std::to_string(c.b) + " " + std::to_string(c.a) + ")";
  };
  using lines = std::vector<std::string>;
  digits.set_depth(12.34);
  EXPECT_EQ(drawn(), (lines{quads(6, text), quads(1, text)}));
  digits.set_stale(true);
  EXPECT_EQ(drawn(), (lines{quads(6, grey), quads(1, grey)})) << "not current";
  digits.set_lost(true);
  digits.set_depth(0);
  EXPECT_EQ(drawn(), (lines{quads(6, grey), quads(1, grey)})) << "\"--.-- \" while lost";
  EXPECT_EQ(surface.quads(surface.calls()[0].args[1]).size(), 6u);
  digits.set_stale(false);
  digits.set_lost(false);
  EXPECT_TRUE(drawn().empty()) << "back, no depth yet";
  digits.set_depth(13.5);
  EXPECT_EQ(drawn(), (lines{quads(6, text), quads(1, text)}));

  s_test::s_fake_textures textures;
  s_gui_pallete_panel bar(textures.factory());
  for (const s_colors::s_color_scheme& scheme : s_colors::color_schemes) {
    SCOPED_TRACE(scheme.name);
    ASSERT_TRUE(bar.color_table()->select_scheme(scheme.name));
    tpl_s_color<uint8_t> fill{}, edge{};
    bar.color_table()->named_color(L"text", &fill);
    bar.color_table()->named_color(L"conture_text", &edge);
    const auto apart = [](const tpl_s_color<uint8_t>& a, const tpl_s_color<uint8_t>& b) {
      const uint8_t x[] = {a.r, a.g, a.b}, y[] = {b.r, b.g, b.b};
      return s_test::contrast_ratio(s_test::relative_luminance(x), s_test::relative_luminance(y));
    };
    EXPECT_GE(std::max(apart(fill, greyed(fill)), apart(edge, greyed(edge))), 2.0);
  }
}

// The bottom search writes depths on its own thread while the UI thread
// draws them.
TEST(view_strips, depths_written_on_another_thread_are_laid_out_by_the_drawer) {
  s_test::s_fake_bitmap atlas(512, 16);
  s_graph::i_font* font = s_test::create_fixed_font(L"0123456789.", 8, 16, &atlas);
  s_gui_depth_digit_panel digits;
  digits.set_size(390, 80);
  digits.set_depth_font(font);
  std::atomic<bool> done{false};
  std::thread search([&] {
    for (int k = 1; k <= 2000; ++k)
      digits.set_depth(k * 0.5);
    done = true;
  });
  s_test::s_recording_surface surface;
  // At least one round even when the search is through before this thread runs.
  do {
    surface.forget();
    digits.draw(&surface);
  } while (!done.load());
  search.join();
  surface.forget();
  digits.draw(&surface);
  ASSERT_GE(surface.calls().size(), 1u);
  EXPECT_EQ(surface.quads(surface.calls()[0].args[1]).size(), 8u) << "1000.00 and a blank: the last depth";
  font->release();
}
