// The depth grid and its scale columns without GL: label tables, the
// window and its clamps, the operator's wheel and clicks on a scale, the
// cursor line's snapping, marks by retention, the dotted lines and the
// magnifier.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "panelset/echogram/s_gui_grid_panel.h"
#include "panelset/tests/controls/probe_ctrl.h"
#include "panelset/tests/echogram/view_scale.h"
#include "tests/support/fake_bitmap.h"
#include "tests/support/fixed_font.h"
#include "tests/support/recording_surface.h"

using namespace s_core;
using namespace s_core::s_gui;
using s_test::depth_config;
using s_test::e_surface_op;
using s_test::rect_text;

namespace {

struct s_scale_calls final : i_digit_listener {
  std::map<uint8_t, int> calls;
  void on_scale_changed(uint8_t key) override { ++calls[key]; }
};

std::vector<std::wstring> labels(const s_gui_digit_panel& scale) {
  std::vector<std::wstring> out;
  for (int i = 0; i < s_gui_digit_panel::label_count; ++i)
    out.push_back(scale.label(i));
  return out;
}

// A grid 400 x 250 at the origin with the depth scale on the right.
struct grid_fixture {
  s_scale_calls listener;
  s_gui_grid_panel grid;
  explicit grid_fixture(uint8_t range_index = 0, double shift = 0) {
    const s_scale_config config = depth_config(&listener);
    grid.add_scale(&config, range_index, false, shift);
    grid.set_size(400, 250);
  }
  s_gui_digit_panel& scale() { return *grid.scale(1); }
  void wheel(int x, int y, int delta, unsigned keys = 0) {
    const s_point pt{x, y};
    grid.on_mouse_wheel(&pt, delta, keys);
  }
  void click(int x, int y) {
    const s_point pt{x, y};
    grid.on_lbutton_down(&pt, mk_lbutton);
    grid.on_lbutton_up(&pt, 0);
  }
};

} // namespace

TEST(depth_grid, scales_label_their_window_from_the_top) {
  const struct {
    const char* what;
    std::vector<double> ranges;
    uint8_t index;
    double shift;
    bool downward;
    const wchar_t* format;
    std::vector<std::wstring> labels;
  } cases[] = {
      {"downward", {5, 10, 15, 20}, 1, 0, true, L"%.0f", {L"0", L"2", L"4", L"6", L"8", L"10"}},
      {"downward, shifted", {5, 10, 15, 20}, 2, 2, true, L"%.0f", {L"2", L"5", L"8", L"11", L"14", L"17"}},
      {"upward", {20}, 0, 5, false, L"%.0f", {L"15", L"11", L"7", L"3", L"-1", L"-5"}},
      {"temperature",
       {5, 10, 20, 40},
       3,
       0,
       false,
       L"%.1f°",
       {L"40.0°", L"32.0°", L"24.0°", L"16.0°", L"8.0°", L"0.0°"}},
  };
  for (const auto& c : cases) {
    s_scale_config config;
    std::copy(c.ranges.begin(), c.ranges.end(), config.ranges);
    config.range_count = uint8_t(c.ranges.size());
    config.min_shift = -40;
    config.max_shift = 40;
    config.downward = c.downward;
    std::wcsncpy(config.label_format, c.format, s_scale_config::format_length - 1);
    const s_gui_digit_panel scale(config, c.index, false, c.shift);
    EXPECT_EQ(labels(scale), c.labels) << c.what;
  }
}

// The window a view draws: start, end, depth at a fraction and back.
TEST(depth_grid, the_window_maps_depths_to_fractions_both_ways) {
  grid_fixture f(4, 10); // 30 m from 10 m
  EXPECT_EQ(f.grid.view_start(), 10);
  EXPECT_EQ(f.grid.view_end(), 40);
  EXPECT_EQ(f.grid.range(), 30);
  EXPECT_EQ(f.grid.range_index(), 4);
  EXPECT_DOUBLE_EQ(f.grid.depth_at(0.5), 25);
  double depth = 25;
  EXPECT_TRUE(f.grid.fraction_of(1, &depth));
  EXPECT_DOUBLE_EQ(depth, 0.5);
  for (double outside : {9.99, 40.01}) {
    depth = outside;
    EXPECT_FALSE(f.grid.fraction_of(1, &depth));
    EXPECT_EQ(depth, outside) << "kept";
  }
  EXPECT_FALSE(f.grid.fraction_of(2, &depth)) << "no scale of key 2";
  EXPECT_TRUE(f.grid.is_downward(1));

  // Upward: range 20, shift 5 shows 15 at the top and -5 at the bottom.
  s_scale_window up;
  up.range = 20;
  up.shift = 5;
  up.downward = false;
  EXPECT_DOUBLE_EQ(up.depth_at(0), 15);
  EXPECT_DOUBLE_EQ(up.depth_at(1), -5);
  double value = 10;
  EXPECT_TRUE(up.fraction_of(&value));
  EXPECT_DOUBLE_EQ(value, 0.25);

  // Without a depth scale everything is 0 or false.
  s_gui_grid_panel empty;
  EXPECT_EQ(empty.view_end(), 0);
  EXPECT_FALSE(empty.set_shift(1));
  EXPECT_FALSE(empty.step_range(1));
  value = 0;
  EXPECT_FALSE(empty.fraction_of(1, &value));
}

TEST(depth_grid, range_and_shift_are_held_within_the_configuration) {
  grid_fixture f;
  s_scale_calls& told = f.listener;
  // The operator's steps stop at the ends and still tell the listener.
  EXPECT_TRUE(f.grid.step_range(-1));
  EXPECT_EQ(f.grid.range_index(), 0);
  EXPECT_TRUE(f.grid.step_range(100));
  EXPECT_EQ(f.grid.range_index(), 15);
  EXPECT_TRUE(f.grid.step_shift(-3));
  EXPECT_EQ(f.grid.view_start(), 0);
  EXPECT_TRUE(f.grid.step_shift(5000));
  EXPECT_EQ(f.grid.view_start(), 1000);
  EXPECT_EQ(told.calls[1], 4);
  // The application's settings: refused outside, taken inside, not told.
  EXPECT_FALSE(f.grid.set_shift(1000.5));
  EXPECT_FALSE(f.grid.set_shift(-1));
  EXPECT_EQ(f.grid.view_start(), 1000);
  EXPECT_TRUE(f.grid.set_shift(12));
  EXPECT_FALSE(f.grid.set_range_index(16));
  EXPECT_TRUE(f.grid.set_range_index(3));
  EXPECT_EQ(f.grid.view_end(), 32);
  EXPECT_EQ(told.calls[1], 4);

  // A new configuration holds the shift within its limits: a pelagic view
  // 50 m down switched to the bottom mode (at most 5 m) ends at 5, not 50
  // below the bottom. The range index stays where the table has it.
  EXPECT_TRUE(f.grid.set_shift(50));
  s_scale_config bottom = depth_config(&told, 8);
  bottom.max_shift = 5;
  bottom.downward = false;
  f.grid.configure_scale(&bottom, 3, 50);
  EXPECT_EQ(f.grid.view_start(), 5);
  EXPECT_EQ(f.grid.range_index(), 3);
  EXPECT_FALSE(f.grid.is_downward(1));
  EXPECT_EQ(told.calls[1], 5);
  // A range index the new table lacks keeps the one there is.
  f.grid.configure_scale(&bottom, 9, 2);
  EXPECT_EQ(f.grid.range_index(), 3);
  EXPECT_EQ(f.grid.view_start(), 2);
  // A shorter table brings the kept index within it.
  f.grid.configure_scale(&bottom, 7, 2);
  const s_scale_config short_table = depth_config(&told, 4);
  f.grid.configure_scale(&short_table, 200, 2);
  EXPECT_EQ(f.grid.range_index(), 3);
  EXPECT_EQ(f.grid.range(), 20);
  // A table claiming more than 16 ranges uses 16.
  s_scale_config too_many = depth_config(&told);
  too_many.range_count = 255;
  f.grid.configure_scale(&too_many, 200, 0);
  EXPECT_TRUE(f.grid.step_range(100));
  EXPECT_EQ(f.grid.range(), 1000);
}

// With a deepest end, no way of moving the window takes its end below it:
// a range is taken as asked and the window lifted, a shift is held.
TEST(depth_grid, a_window_never_ends_below_the_deepest_end) {
  const struct {
    const char* what;
    uint8_t index; // at first, with shift 0
    double shift;
    void (*move)(s_gui_grid_panel&);
    double start, end;
  } cases[] = {
      {"the operator's shift stops at 1000 m", 15, 0, [](auto& g) { g.step_shift(10); }, 0, 1000},
      {"and at 800 m a 200 m window", 10, 0, [](auto& g) { g.step_shift(5000); }, 800, 1000},
      {"a wider range lifts the window", 10, 800, [](auto& g) { g.step_range(1); }, 700, 1000},
      {"the deepest range from 800 m", 10, 800, [](auto& g) { g.step_range(100); }, 0, 1000},
      {"a setting's range index lifts it", 12, 700, [](auto& g) { g.set_range_index(15); }, 0, 1000},
      {"a setting's shift is held", 15, 0, [](auto& g) { EXPECT_TRUE(g.set_shift(10)); }, 0, 1000},
      {"a setting within stays", 11, 0, [](auto& g) { g.set_shift(700); }, 700, 1000},
      {"a configuration's shift is held", 15, 0,
       [](auto& g) {
         const s_scale_config again = g.scale(1)->config();
         g.configure_scale(&again, 15, 10);
       },
       0, 1000},
  };
  for (const auto& c : cases) {
    s_scale_config config = depth_config();
    config.max_end = 1000;
    s_gui_grid_panel grid;
    grid.add_scale(&config, c.index, false, c.shift);
    c.move(grid);
    EXPECT_EQ(grid.view_start(), c.start) << c.what;
    EXPECT_EQ(grid.view_end(), c.end) << c.what;
    EXPECT_EQ(grid.window().end(), c.end) << c.what << ": the writer's copy";
  }
}

// The right-side scale's label column is its outer 47 pixels (x >= 353 of
// the grid here); its upper half shifts a downward scale, its lower half
// steps the range. Elsewhere the wheel moves the cursor line.
TEST(depth_grid, the_wheel_on_a_label_column_moves_the_window) {
  grid_fixture f(2, 0);
  f.wheel(380, 50, -wheel_notch); // shift 0 - 1: held at 0, still told
  EXPECT_EQ(f.grid.view_start(), 0);
  EXPECT_EQ(f.listener.calls[1], 1);
  f.wheel(380, 125, wheel_notch); // y <= height / 2 is the upper half
  EXPECT_EQ(f.grid.view_start(), 1);
  f.wheel(380, 200, wheel_notch);
  EXPECT_EQ(f.grid.range_index(), 3);
  f.wheel(380, 200, -wheel_notch);
  f.wheel(380, 200, -wheel_notch);
  EXPECT_EQ(f.grid.range_index(), 1);
  EXPECT_EQ(f.listener.calls[1], 5);

  // Beside the label column nothing moves the window.
  f.wheel(300, 50, wheel_notch);
  f.wheel(100, 50, wheel_notch);
  EXPECT_EQ(f.grid.view_start(), 1);
  EXPECT_EQ(f.listener.calls[1], 5);

  // An upward scale shifts on its lower half.
  s_scale_config up = depth_config(&f.listener);
  up.downward = false;
  f.grid.configure_scale(&up, 1, 0);
  f.wheel(380, 200, wheel_notch);
  EXPECT_EQ(f.grid.view_start(), 1);
  EXPECT_EQ(f.grid.range_index(), 1);
}

// With 5 grid lines a click snaps the cursor to 1/250 of the height and a
// notch moves it by 1/100, 1/1000 with Shift alone; every scale shows the
// value there.
TEST(depth_grid, the_cursor_line_snaps_to_divisions_of_the_grid_lines) {
  grid_fixture f(1, 0); // 0 .. 10 m
  f.click(100, 101);
  EXPECT_FALSE(f.grid.cursor_line_on()) << "a click on the echogram alone does not switch it on";
  f.click(380, 101); // the label column: on, and placed
  ASSERT_TRUE(f.grid.cursor_line_on());
  EXPECT_TRUE(f.scale().cursor_text_shown());
  EXPECT_DOUBLE_EQ(f.grid.cursor_fraction(), 0.404); // 101/250 is already a multiple of 1/250
  f.click(100, 77);                                  // 0.308 -> 0.308
  EXPECT_DOUBLE_EQ(f.grid.cursor_fraction(), 0.308);
  f.grid.set_size(400, 300);
  f.click(100, 77); // 0.25667 -> 0.256
  EXPECT_NEAR(f.grid.cursor_fraction(), 0.256, 1e-12);
  EXPECT_EQ(f.scale().cursor_text(), L"2.56 ");

  f.wheel(100, 50, -wheel_notch); // towards the operator: down by 1/100
  EXPECT_NEAR(f.grid.cursor_fraction(), 0.27, 1e-12);
  f.wheel(100, 50, wheel_notch, mk_shift);
  EXPECT_NEAR(f.grid.cursor_fraction(), 0.269, 1e-12);
  f.wheel(100, 50, wheel_notch, mk_shift | mk_control); // not Shift alone: 1/100
  EXPECT_NEAR(f.grid.cursor_fraction(), 0.26, 1e-12);
  for (int k = 0; k < 40; ++k)
    f.wheel(100, 50, wheel_notch);
  EXPECT_EQ(f.grid.cursor_fraction(), 0) << "held at the top";
  f.grid.set_scale_unit(1, L"m");
  EXPECT_EQ(f.scale().cursor_text(), L"0.00 m");

  // A second click on the label column switches it off; the scales follow.
  f.click(380, 101);
  EXPECT_FALSE(f.grid.cursor_line_on());
  EXPECT_FALSE(f.scale().cursor_text_shown());
  f.wheel(100, 50, -wheel_notch);
  EXPECT_EQ(f.grid.cursor_fraction(), 0) << "off: the wheel does not move it";
}

// Labels stand in the outer label column: 73 pixels in on a right-side
// scale (left-aligned there), 73 out on a left-side one (right-aligned in
// 120), the first 0.3 of a line below the top, the others 1.5 lines above
// their grid line. A scale up to 230 tall shows only the first and last.
TEST(depth_grid, labels_are_placed_along_the_outer_edge) {
  s_test::s_fake_bitmap atlas(512, 16);
  s_graph::i_font* font = s_test::create_fixed_font(L"0123456789.-", 8, 16, &atlas);
  for (const bool left : {false, true}) {
    s_scale_config config = depth_config();
    s_gui_digit_panel scale(config, 1, left, 0); // 0, 2, .. 10
    scale.set_font(font);
    scale.set_size(120, 300);
    s_test::s_recording_surface surface;
    scale.draw(&surface);
    ASSERT_EQ(surface.count(e_surface_op::draw_quads), 6u);
    for (int i = 0; i < 6; ++i) {
      const auto quads = surface.quads(surface.calls()[i].args[1]);
      ASSERT_FALSE(quads.empty());
      const float x0 = quads.front().corner[1].x, x1 = quads.back().corner[2].x;
      const float top = quads.front().corner[1].y;
      if (left)
        EXPECT_FLOAT_EQ(x1, 120 - 73) << "label " << i;
      else
        EXPECT_FLOAT_EQ(x0, 73) << "label " << i;
      EXPECT_FLOAT_EQ(top, i == 0 ? -0.3f * 16 : i * 300 / 5.0f - 1.5f * 16) << "label " << i;
    }
    scale.set_size(120, 230);
    surface.forget();
    scale.draw(&surface);
    EXPECT_EQ(surface.count(e_surface_op::draw_quads), 2u) << "the first and the last";
    scale.show_labels(false);
    surface.forget();
    scale.draw(&surface);
    EXPECT_EQ(surface.count(e_surface_op::draw_quads), 0u);
  }
  font->release();
}

// A mark moves one column left per echo line, is drawn while its column is
// not below 0 and goes once its retention is below 0: a mark at the right
// edge of a 300-wide grid for history index 1024 of 1024 columns has
// retention 1224.
TEST(depth_grid, marks_move_with_the_lines_and_go_by_retention) {
  s_gui_grid_panel grid;
  grid.set_size(300, 100);
  grid.set_grid_line_count(0);
  s_test::s_recording_surface surface;
  const auto drawn = [&] {
    surface.forget();
    grid.draw_over(&surface);
    return surface.lines({e_surface_op::draw_line});
  };
  grid.add_mark(300, 1224);
  EXPECT_EQ(drawn(), std::vector<std::string>{"draw_line((300,0), (300,100), rgba 0 0 0 255, 1, false)"});
  EXPECT_EQ(
      surface.lines({e_surface_op::fill_gradient_rect}),
      (std::vector<std::string>{"fill_gradient_rect(rect 298 0 5 6, rgba 0 0 0 255, rgba 0 0 0 255)",
                                "fill_gradient_rect(rect 298 94 5 6, rgba 0 0 0 255, rgba 0 0 0 255)"}));
  for (int line = 0; line < 300; ++line)
    grid.shift_marks(-1);
  EXPECT_EQ(drawn().size(), 1u) << "at column 0";
  grid.shift_marks(-1);
  EXPECT_TRUE(drawn().empty());
  EXPECT_EQ(grid.mark_count(), 1u) << "kept while the retention lasts";
  for (int line = 301; line < 1224; ++line)
    grid.shift_marks(-1);
  drawn();
  EXPECT_EQ(grid.mark_count(), 1u) << "retention 0";
  grid.shift_marks(-1);
  drawn();
  EXPECT_EQ(grid.mark_count(), 0u);

  // Newest first; a wider grid moves them right with its right edge.
  grid.add_mark(100, 500);
  grid.add_mark(50, 500);
  grid.set_size(320, 100);
  EXPECT_EQ(drawn(), (std::vector<std::string>{"draw_line((70,0), (70,100), rgba 0 0 0 255, 1, false)",
                                               "draw_line((120,0), (120,100), rgba 0 0 0 255, 1, false)"}));
  // Marks from outside are bounded: the oldest give way.
  for (size_t k = 0; k < s_grid_marks::max_marks + 10; ++k)
    grid.add_mark(10, 5000);
  EXPECT_EQ(grid.mark_count(), s_grid_marks::max_marks);
}

// Dotted lines at trunc(i x height / count) in a pattern that turns one bit
// right per line; the cursor line and the mark column over them.
TEST(depth_grid, dotted_lines_move_their_pattern_per_line) {
  s_gui_grid_panel grid;
  grid.set_size(300, 101);
  grid.set_line_color({1, 2, 3, 255});
  s_test::s_recording_surface surface;
  grid.rotate_line_pattern();
  grid.draw_over(&surface);
  std::vector<std::string> expected;
  for (int y : {0, 20, 40, 60, 80})
    expected.push_back("draw_stipple_line((0," + std::to_string(y) + "), (300," + std::to_string(y) +
                       "), rgba 1 2 3 255, 34952, 1, false)"); // 0x8888
  EXPECT_EQ(surface.lines(), expected);
  for (int k = 0; k < 3; ++k)
    grid.rotate_line_pattern();
  EXPECT_EQ(grid.line_pattern(), 0x1111);

  grid.set_grid_line_count(3);
  grid.toggle_cursor_line();
  const s_point at{0, 50};
  grid.set_cursor_line_at(&at); // 50/101 snaps to 74/150
  grid.set_mark_column(true);
  const s_point from{0, 0}, to{150, 10};
  grid.on_mouse_move(&to, &from);
  EXPECT_DOUBLE_EQ(grid.mark_column_fraction(), 0.5);
  surface.forget();
  grid.draw_over(&surface);
  EXPECT_EQ(surface.lines({e_surface_op::draw_stipple_line, e_surface_op::draw_line}),
            (std::vector<std::string>{
                "draw_stipple_line((0,0), (300,0), rgba 1 2 3 255, 4369, 1, false)",
                "draw_stipple_line((0,33), (300,33), rgba 1 2 3 255, 4369, 1, false)",
                "draw_stipple_line((0,67), (300,67), rgba 1 2 3 255, 4369, 1, false)",
                "draw_line((0,49), (300,49), rgba 1 2 3 255, 1, false)",
                "draw_line((150,0), (150,101), rgba 1 2 3 255, 1, false)",
            }));
}

// The magnifier: centred the first time, a handle resizes the source as a
// square from the opposite corner (50 to 200), the source and the frame
// are dragged and kept inside the grid.
TEST(depth_grid, the_magnifier_is_dragged_and_resized_within_the_grid) {
  s_gui_grid_panel grid;
  grid.set_size(600, 400);
  grid.set_mark_column(true);
  grid.set_zoom(true);
  EXPECT_FALSE(grid.mark_column_on()) << "the magnifier turns the mark column off";
  const s_zoom_window& zoom = grid.zoom();
  EXPECT_EQ(rect_text(zoom.source()), "200 100 200 200");
  EXPECT_EQ(rect_text(zoom.destination()), "2 7 200 200");
  EXPECT_EQ(rect_text(zoom.handle(s_zoom_window::bottom_right)), "395 295 10 10");

  s_point last{400, 300};
  const auto press = [&](int x, int y) {
    last = {x, y};
    grid.on_lbutton_down(&last, mk_lbutton);
  };
  const auto move = [&](int x, int y) {
    const s_point from = last;
    last = {x, y};
    grid.on_mouse_move(&last, &from);
  };
  const auto release = [&] { grid.on_lbutton_up(&last, 0); };

  // The bottom-right handle keeps the top-left corner: the side is the
  // smaller of the two distances from it.
  press(400, 300);
  EXPECT_EQ(zoom.active_handle(), s_zoom_window::bottom_right);
  move(320, 350);
  EXPECT_EQ(rect_text(zoom.source()), "200 100 120 120");
  move(210, 400);
  EXPECT_EQ(rect_text(zoom.source()), "200 100 50 50") << "at least 50";
  release();
  EXPECT_EQ(zoom.active_handle(), s_zoom_window::no_handle);
  // The top-left handle keeps the bottom-right corner (250, 150).
  press(200, 100);
  EXPECT_EQ(zoom.active_handle(), s_zoom_window::top_left);
  move(0, 0);
  EXPECT_EQ(rect_text(zoom.source()), "100 0 150 150");
  move(0, -100);
  EXPECT_EQ(rect_text(zoom.source()), "50 0 200 200") << "at most 200, then held inside the grid";
  release();

  // Dragging the source past the edge holds it inside.
  press(150, 75);
  EXPECT_TRUE(zoom.moving_source());
  move(1000, 1000);
  EXPECT_EQ(rect_text(zoom.source()), "400 200 200 200");
  release();
  EXPECT_FALSE(zoom.moving_source());
  // The frame carries the destination with it.
  press(100, 100);
  EXPECT_TRUE(zoom.moving_frame());
  move(150, 130);
  EXPECT_EQ(rect_text(zoom.frame()), "50 30 204 209");
  EXPECT_EQ(rect_text(zoom.destination()), "52 37 200 200");
  move(-500, 1000);
  EXPECT_EQ(rect_text(zoom.frame()), "0 191 204 209");
  release();

  // Drawn over the lines: the source outlined, the frame filled, the veil
  // while a handle is held, the handles.
  grid.set_grid_line_count(0);
  grid.set_line_color({9, 9, 9, 255});
  press(400, 200); // the top-left handle of the source at (400, 200)
  s_test::s_recording_surface surface;
  grid.draw_over(&surface);
  EXPECT_EQ(surface.lines(),
            (std::vector<std::string>{
                "draw_rect(rect 400 200 200 200, rgba 9 9 9 255, 1, false)",
                "fill_gradient_rect(rect 0 191 204 209, rgba 9 9 9 255, rgba 9 9 9 255)",
                "fill_gradient_rect(rect 400 200 200 200, rgba 9 9 9 50, rgba 9 9 9 50)",
                "fill_round_rect(rect 395 395 10 10, 2, 0.1, rgba 9 9 9 100, rgba 9 9 9 100)",
                "fill_round_rect(rect 395 195 10 10, 2, 0.1, rgba 9 9 9 100, rgba 9 9 9 100)",
                "fill_round_rect(rect 595 395 10 10, 2, 0.1, rgba 9 9 9 100, rgba 9 9 9 100)",
                "fill_round_rect(rect 595 195 10 10, 2, 0.1, rgba 9 9 9 100, rgba 9 9 9 100)",
            }));
  release();
  // Turned off and on it is where it was; too small a grid shows none.
  grid.set_zoom(false);
  grid.set_zoom(true);
  EXPECT_TRUE(grid.is_zoom_shown());
  EXPECT_EQ(rect_text(zoom.source()), "400 200 200 200");
  grid.set_size(199, 400);
  EXPECT_FALSE(grid.is_zoom_shown());
  grid.set_mark_column(true);
  EXPECT_FALSE(grid.zoom_on()) << "the mark column turns the magnifier off";
}
