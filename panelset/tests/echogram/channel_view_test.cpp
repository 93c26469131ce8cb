// The echo channel view without GL: lines resampled into the holder, the
// white-line band and the bottom line, marks at their columns, the layout of
// its parts, the pointer's column and depth, and echo lines written on
// another thread while the UI thread draws and moves the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "panelset/echogram/s_gui_snd_ch.h"
#include "panelset/echogram/s_storage_draw_texture_data.h"
#include "panelset/echogram/scheme_color.h"
#include "panelset/tests/controls/probe_ctrl.h"
#include "panelset/tests/echogram/fake_textures.h"
#include "panelset/tests/echogram/recording_holder.h"
#include "panelset/tests/echogram/view_scale.h"
#include "tests/support/fixed_font.h"
#include "tests/support/recording_surface.h"

using namespace s_core;
using namespace s_core::s_gui;
using s_test::depth_config;
using s_test::rect_text;
using s_test::s_recording_holder;

namespace {

struct s_view_calls final : i_sounder_channel_listen {
  std::vector<std::string> calls;
  void on_activate(s_gui_snd_ch*) override { calls.push_back("activate"); }
  void on_mark(s_gui_snd_ch*, unsigned index) override { calls.push_back("mark " + std::to_string(index)); }
  void on_cursor(s_gui_snd_ch*, const s_point* pt, double fraction, unsigned index) override {
    char text[96];
    std::snprintf(text, sizeof text, "cursor (%d,%d) %.4f %u", pt->x, pt->y, fraction, index);
    calls.emplace_back(text);
  }
  void on_leave() override { calls.push_back("leave"); }
};

// A view 400 x 300 with a timeline of 5 over a recording holder: the
// echogram is 390 x 295 at (10, 5); its depth window is 0 to 10 m.
struct view_fixture {
  s_test::s_fake_textures textures;
  s_recording_holder* holder = new s_recording_holder();
  s_test::s_one_holder_pool pool{holder};
  s_gui_snd_ch view{&pool, 5, textures.factory()};
  s_view_calls listener;

  view_fixture() {
    view.add_depth_scale(depth_config(), 0);
    view.grid()->set_range_index(1);
    view.set_size(400, 300);
    view.set_listener(&listener);
  }
  ~view_fixture() { holder->i_ref::release(); }

  void move(int x, int y) {
    const s_point pt{x, y}, prev{x, y};
    view.on_mouse_move(&pt, &prev);
  }
};

std::vector<uint16_t> counting_line(int count) {
  std::vector<uint16_t> line(size_t(count), 0);
  for (int k = 0; k < count; ++k)
    line[size_t(k)] = uint16_t(k + 1);
  return line;
}

} // namespace

TEST(channel_view, a_line_is_resampled_to_the_rows_and_written_whole) {
  view_fixture f;
  const std::vector<uint16_t> cm = counting_line(1000 * 10); // 100 m, 10 values a row
  f.view.put_line(unsigned(cm.size()), cm.data());
  EXPECT_EQ(f.holder->ops, std::vector<std::string>{"put_line(1000)"});
  EXPECT_EQ(f.holder->line[0], (1 + 10) / 2);
  EXPECT_EQ(f.holder->line[999], (9991 + 10000) / 2);

  // The a-scope takes lines only while it is shown.
  s_test::s_fake_bitmap* scope = f.textures.bitmaps.at(1);
  s_test::s_recording_surface surface;
  f.view.ascope()->draw(&surface);
  EXPECT_TRUE(scope->uploads().empty());
  f.view.show_ascope(true);
  f.view.put_line(unsigned(cm.size()), cm.data());
  f.view.ascope()->draw(&surface);
  EXPECT_EQ(scope->uploads().size(), 1u);
}

// In white-line mode the echo below the bottom moves down under a 15-row
// band of the colour of level 0; a band that reaches the last row is cut
// there, and every row of the line is written.
TEST(channel_view, the_white_line_band_lies_under_the_bottom) {
  const struct {
    double shift, bottom;
    std::vector<std::string> ops;
    int band_from, band_rows;
  } cases[] = {
      {0, 5, {"put_line_part(0, 500)", "fill_line_part(500, 0, 15)", "put_line_part(515, 485)"}, 500, 15},
      {0, 9.845, {"put_line_part(0, 984)", "fill_line_part(984, 0, 15)", "put_line_part(999, 1)"}, 984, 15},
      {0, 9.905, {"put_line_part(0, 990)", "fill_line_part(990, 0, 10)"}, 990, 10},
      {0, 12, {"put_line_part(0, 1000)"}, 1000, 0},
      {0, 1e300, {"put_line_part(0, 1000)"}, 1000, 0},
      {2, 2, {"put_line_part(0, 0)", "fill_line_part(0, 0, 15)", "put_line_part(15, 985)"}, 0, 15},
      {2, 1.5, {"put_line(1000)"}, 1000, 0},
  };
  view_fixture f;
  const std::vector<uint16_t> cm = counting_line(1000);
  for (const auto& c : cases) {
    f.view.grid()->set_shift(c.shift);
    f.holder->start_line();
    f.view.put_line_white(c.bottom, unsigned(cm.size()), cm.data());
    EXPECT_EQ(f.holder->ops, c.ops) << "bottom " << c.bottom;
    for (int r = 0; r < 1000; ++r) {
      int expected = r + 1; // the echo
      if (r >= c.band_from + c.band_rows)
        expected = r - c.band_rows + 1; // moved down under the band
      else if (r >= c.band_from)
        expected = s_recording_holder::fill_mark + 0;
      ASSERT_EQ(f.holder->line[size_t(r)], expected) << "bottom " << c.bottom << ", row " << r;
    }
  }

  // The bottom line: rows of graph_1 (index 129) from the bottom's row.
  f.view.grid()->set_shift(0);
  f.holder->start_line();
  f.view.mark_bottom(2, 5);
  f.view.mark_bottom(5, -1); // above the view: nothing
  f.view.mark_bottom(2, 20); // below it: cut by the holder
  EXPECT_EQ(f.holder->ops,
            (std::vector<std::string>{"fill_line_part(500, 1, 2)", "fill_line_part(1000, 1, 2)"}));
}

// A mark goes to the column its history index has in the echogram (390
// wide, 1024 texture columns: index 1024 is the right edge, 634 the left),
// retained 200 lines past its point; every committed line moves it left.
TEST(channel_view, marks_are_placed_by_history_index_and_move_with_the_lines) {
  view_fixture f;
  f.view.add_mark(633);
  EXPECT_EQ(f.view.grid()->mark_count(), 0u) << "left of the echogram";
  f.view.add_mark(1025);
  EXPECT_EQ(f.view.grid()->mark_count(), 0u) << "right of it";
  f.view.add_mark(634);
  f.view.add_mark(1024);
  EXPECT_EQ(f.view.grid()->mark_count(), 2u);

  s_test::s_recording_surface surface;
  const auto mark_lines = [&] {
    surface.forget();
    f.view.grid()->draw_over(&surface);
    return surface.lines({s_test::e_surface_op::draw_line});
  };
  f.view.commit_line();
  EXPECT_EQ(f.holder->ops.back(), "commit_line()");
  EXPECT_EQ(f.view.grid()->line_pattern(), 0x8888);
  const tpl_s_color<uint8_t> line = f.view.grid()->line_color();
  const std::string ink = "rgba " + std::to_string(line.r) + " " + std::to_string(line.g) + " " +
                          std::to_string(line.b) + " " + std::to_string(line.a);
  EXPECT_EQ(mark_lines(), (std::vector<std::string>{"draw_line((389,0), (389,295), " + ink + ", 1, false)"}))
      << "the mark at 0 went below 0";
  // Retention 834 for index 634: gone after 835 lines.
  for (int k = 1; k < 835; ++k)
    f.view.commit_line();
  mark_lines();
  EXPECT_EQ(f.view.grid()->mark_count(), 1u);

  // A wider texture is seen from the next paint on.
  f.holder->columns = 2048;
  f.view.paint(&surface);
  f.view.add_mark(1024 + 1024);
  f.view.add_mark(1024);
  EXPECT_EQ(f.view.grid()->mark_count(), 2u) << "only the first lies in the echogram";
}

// The caption and the depth are there at every width, ending short of the
// scale's labels (47 pixels and 4 between). Where the labels would leave
// them less than 60, the labels move over the a-scope's right side (the
// texts then end 51 short of the a-scope's right edge), and give way only
// without an a-scope (the texts then take the whole echogram); the labels
// need the a-scope or a grid wider than 119 as before. Where the labels
// leave the depth less than 80, it takes the view's whole width right of
// the palette bar, and the labels in its band give way.
TEST(channel_view, its_parts_are_laid_out_around_the_echogram) {
  s_test::s_fake_bitmap atlas(512, 16);
  s_graph::i_font* font = s_test::create_fixed_font(L"0123456789.", 8, 16, &atlas);
  const struct {
    int width, height;
    bool ascope;
    int right;   // where the caption's room ends
    int readout; // and the depth's
    bool scale_labels;
    int labels_shift; // the labels' column moved right, over the a-scope
  } cases[] = {
      {400, 300, false, 339, 339, true, 0},  {149, 300, false, 88, 88, true, 0},
      {129, 300, false, 119, 119, false, 0}, {189, 300, true, 68, 179, true, 0},
      {160, 300, true, 99, 99, true, 60},    {400, 34, false, 339, 339, true, 0},
      {40, 300, false, 30, 30, false, 0},    {100, 300, true, 39, 90, true, 60},
      {139, 300, false, 78, 129, true, 0},
  };
  for (const auto& c : cases) {
    view_fixture f;
    f.view.grid()->set_scale_font(1, font);
    f.view.show_ascope(c.ascope);
    f.view.set_size(c.width, c.height);
    const int w = c.width - 10 - (c.ascope ? 60 : 0), h = c.height - 5;
    const std::string at = std::to_string(c.width) + " x " + std::to_string(c.height);
    EXPECT_EQ(rect_text(*f.holder->get_rect()), "10 5 " + std::to_string(w) + " " + std::to_string(h)) << at;
    EXPECT_EQ(rect_text(*f.view.grid()->get_rect()), rect_text(*f.holder->get_rect())) << at;
    EXPECT_TRUE(f.view.label()->is_visible()) << at;
    EXPECT_EQ(rect_text(*f.view.label()->get_rect()), "10 10 " + std::to_string(c.right) + " 30") << at;
    EXPECT_TRUE(f.view.depth_digits()->is_visible()) << at;
    EXPECT_EQ(rect_text(*f.view.depth_digits()->get_rect()),
              "10 0 " + std::to_string(c.readout) + " " + std::to_string(h))
        << at;
    s_gui_digit_panel* scale = f.view.grid()->scale(1);
    EXPECT_EQ(scale->labels_shown(), c.scale_labels) << at;
    EXPECT_EQ(scale->labels_shift(), c.labels_shift) << at;
    EXPECT_EQ(rect_text(*f.view.timeline()->get_rect()), "0 0 " + std::to_string(c.width) + " 5") << at;
    // The labels drawn: all six on these heights, but those whose line
    // reaches into the depth's band (80 high: here the bottom two) where
    // the depth takes the whole width.
    s_test::s_recording_surface surface;
    scale->draw_labels(&surface);
    const size_t labels = !c.scale_labels ? 0 : c.height < 230 ? 2 : c.readout != c.right ? 4 : 6;
    EXPECT_EQ(surface.count(s_test::e_surface_op::draw_quads), labels) << at;
  }
  font->release();
}

// The cursor line's value beside the scale keeps the depth (at the bottom)
// or the caption (at the top) short of it while it lies in their band.
TEST(channel_view, the_cursor_lines_value_keeps_the_caption_and_the_depth_short_of_it) {
  s_test::s_fake_bitmap atlas(512, 16);
  s_graph::i_font* font = s_test::create_fixed_font(L"0123456789. m", 8, 16, &atlas);
  view_fixture f;
  f.view.grid()->set_scale_font(1, font);
  f.view.grid()->set_scale_unit(1, L"m");
  f.view.grid()->toggle_cursor_line();
  s_test::s_recording_surface surface;
  const auto room = [&](int y) {
    const s_point at{100, y};
    f.view.grid()->set_cursor_line_at(&at);
    surface.forget();
    f.view.paint(&surface);
    return std::to_string(f.view.label()->get_width()) + " " +
           std::to_string(f.view.depth_digits()->get_width());
  };
  // The grid is 390 wide: the value stands from 390 - 120 = 270 on.
  EXPECT_EQ(room(290), "339 266") << "at the bottom";
  EXPECT_EQ(room(150), "339 339") << "in the middle";
  EXPECT_EQ(room(12), "266 339") << "at the top";
  font->release();
}

// The pointer over the echogram: its column counted from the right edge of
// the view (60 more while the a-scope takes the right edge), its fraction
// of the height under the timeline, and the point in window coordinates.
TEST(channel_view, the_pointer_reports_its_column_and_depth) {
  view_fixture f;
  f.view.set_pos(20, 30);
  f.listener.calls.clear();
  f.move(20 + 200, 30 + 100);
  f.view.show_ascope(true);
  f.listener.calls.clear();
  f.move(20 + 200, 30 + 100);
  f.move(20 + 5, 30 + 100); // over the palette bar
  EXPECT_EQ(f.listener.calls, (std::vector<std::string>{"cursor (220,130) 0.3220 884", "leave"}));
  f.view.show_ascope(false);
  f.listener.calls.clear();
  f.move(20 + 200, 30 + 100);
  EXPECT_EQ(f.listener.calls, std::vector<std::string>{"cursor (220,130) 0.3220 824"});

  // A click makes a mark only in the mark column mode, at the column's index.
  f.listener.calls.clear();
  const s_point click{20 + 200, 30 + 100};
  f.view.on_lbutton_down(&click, mk_lbutton);
  EXPECT_TRUE(f.listener.calls.empty());
  f.view.grid()->set_mark_column(true);
  f.move(20 + 10 + 195, 30 + 100); // the column half way along the echogram
  f.listener.calls.clear();
  f.view.on_lbutton_down(&click, mk_lbutton);
  EXPECT_EQ(f.listener.calls, std::vector<std::string>{"mark 829"}); // 195 + 1024 - 390
  f.view.activate();
  EXPECT_EQ(f.listener.calls.back(), "activate");
}

TEST(channel_view, it_draws_the_magnifier_readout_label_and_frame_over_its_parts) {
  view_fixture f;
  f.view.set_frame_color({7, 7, 7, 255});
  s_test::s_recording_surface surface;
  using op = s_test::e_surface_op;
  f.view.draw_over(&surface);
  EXPECT_TRUE(surface.lines({op::draw_rect, op::draw_quads, op::draw_bitmap}).empty())
      << "no magnifier, no depth, no font, not active";
  EXPECT_TRUE(f.holder->ops.empty());

  f.view.set_zoom(true);
  f.view.activate();
  f.view.depth_digits()->set_depth(12.5);
  f.view.draw_over(&surface);
  EXPECT_EQ(f.holder->ops.back(), "draw_part()");
  EXPECT_EQ(rect_text(f.holder->part_src), rect_text(f.view.grid()->zoom().source()));
  EXPECT_EQ(rect_text(f.holder->part_dst), rect_text(f.view.grid()->zoom().destination()));
  EXPECT_EQ(surface.lines().back(), "draw_rect(rect -2 -2 404 303, rgba 7 7 7 255, 2, false)");

  // Too small for the magnifier: no picture.
  f.holder->ops.clear();
  f.view.set_size(150, 300);
  f.view.draw_over(&surface);
  EXPECT_TRUE(f.holder->ops.empty());
}

TEST(channel_view, the_scheme_colours_reach_grid_scales_strips_and_the_alarm_colours) {
  view_fixture f;
  s_colors::i_dyn_color_tbl* table = f.view.palette_bar()->color_table();
  ASSERT_TRUE(table->select_scheme("black_night_theme"));
  f.view.apply_scheme_colors();
  const auto named = [table](const wchar_t* name) {
    tpl_s_color<uint8_t> color{1, 2, 3, 4};
    table->named_color(name, &color);
    return color;
  };
  EXPECT_EQ(f.view.grid()->line_color(), named(L"line"));
  EXPECT_EQ(f.view.grid()->scale(1)->text_color(), named(L"graph_1"));
  EXPECT_EQ(f.view.grid()->scale(1)->outline_color(), named(L"conture_graph_1"));
  EXPECT_EQ(f.view.depth_digits()->text_color(), named(L"text"));
  EXPECT_EQ(f.view.label()->outline_color(0), named(L"conture_text"));
  EXPECT_EQ(f.view.alarm_background_color(), named(L"alarm_background"));
  EXPECT_EQ(f.view.alarm_text_color(), named(L"text_alarm"));
  EXPECT_EQ(f.view.timeline()->background_color(), named(L"bkg"));

  // A scheme without the names leaves every colour as it was.
  const tpl_s_color<uint8_t> line = f.view.grid()->line_color(), alarm = f.view.alarm_outline_color(),
                             text = f.view.depth_digits()->text_color();
  table->add_scheme("bare");
  ASSERT_TRUE(table->select_scheme("bare"));
  f.view.apply_scheme_colors();
  EXPECT_EQ(f.view.grid()->line_color(), line);
  EXPECT_EQ(f.view.alarm_outline_color(), alarm);
  EXPECT_EQ(f.view.depth_digits()->text_color(), text);
}

// A view of a lost transceiver: its caption greyed and its a-scope empty,
// whether the a-scope is shown or comes back later; back, the caption's
// live colours, in the scheme chosen meanwhile.
TEST(channel_view, a_lost_view_greys_its_caption_and_empties_its_ascope) {
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "the a-scope shown" : "the a-scope shown after the loss");
    view_fixture f;
    s_colors::i_dyn_color_tbl* table = f.view.palette_bar()->color_table();
    const auto named = [table](const wchar_t* name) {
      tpl_s_color<uint8_t> color{1, 2, 3, 4};
      table->named_color(name, &color);
      return color;
    };
    s_test::s_fake_bitmap* scope = f.textures.bitmaps.at(1);
    s_test::s_recording_surface surface;
    f.view.show_ascope(true);
    const std::vector<uint16_t> cm = counting_line(1000 * 10);
    f.view.put_line(unsigned(cm.size()), cm.data());
    f.view.show_ascope(shown);

    f.view.set_lost(true);
    EXPECT_EQ(f.view.label()->text_color(0), greyed(named(L"text")));
    EXPECT_EQ(f.view.label()->outline_color(0), greyed(named(L"conture_text")));
    f.view.show_ascope(true);
    scope->forget_uploads();
    f.view.ascope()->draw(&surface);
    ASSERT_EQ(scope->uploads().size(), 1u);
    EXPECT_EQ(scope->uploads()[0].pixels,
              std::vector<uint8_t>(size_t(s_gui_ascope_panel::rows) * s_gui_ascope_panel::columns, 0))
        << "no echo of the last ping";

    ASSERT_TRUE(table->select_scheme("black_night_theme"));
    f.view.apply_scheme_colors();
    EXPECT_EQ(f.view.label()->text_color(0), greyed(named(L"text"))) << "greyed in the new scheme";
    f.view.set_lost(false);
    EXPECT_EQ(f.view.label()->text_color(0), named(L"text"));
    EXPECT_EQ(f.view.label()->outline_color(0), named(L"conture_text"));
  }
}

TEST(channel_view, a_view_without_a_holder_or_palette_is_not_built) {
  s_test::s_fake_textures textures;
  s_test::s_one_holder_pool empty(nullptr);
  try {
    s_gui_snd_ch view(&empty, 5, textures.factory());
    FAIL() << "built without a holder";
  } catch (const s_gui_snd_ch_exeption& e) {
    EXPECT_STREQ(e.what(), "Cannot create 'p_echo_panel'");
  }
  s_test::s_fake_textures failing;
  failing.fail_bitmaps = true;
  auto* holder = new s_recording_holder();
  s_test::s_one_holder_pool pool(holder);
  EXPECT_THROW(s_gui_snd_ch(&pool, 0, failing.factory()), s_gui_pallete_panel_exeption);
  EXPECT_EQ(holder->ref_count(), 1) << "the holder is not kept";
  holder->i_ref::release();

  // Without a timeline there is no strip and the echogram starts at the top.
  s_test::s_fake_textures fine;
  auto* second = new s_recording_holder();
  s_test::s_one_holder_pool second_pool(second);
  {
    s_gui_snd_ch view(&second_pool, 0, fine.factory());
    view.set_size(300, 200);
    EXPECT_EQ(view.timeline(), nullptr);
    EXPECT_EQ(rect_text(*second->get_rect()), "10 0 290 200");
    view.commit_line();
  }
  EXPECT_EQ(second->ref_count(), 1) << "given back to the pool";
  second->i_ref::release();
}

// A view 500 x 300 over a software holder from a real pool: lines reach the
// echogram only when a frame takes them.
struct software_view_fixture {
  s_test::s_fake_textures textures;
  s_storage_draw_texture_data pool{software(textures).factory()};
  s_gui_snd_ch view{&pool, 5, textures.factory()};

  software_view_fixture() {
    view.add_depth_scale(depth_config(), 0);
    view.set_size(500, 300);
  }
  static s_test::s_fake_textures& software(s_test::s_fake_textures& textures) {
    textures.frame_buffers_supported = false;
    return textures;
  }
};

// The dotted depth lines move one dot per line with the echogram: with the
// columns a frame shows, not with the lines committed since. Committed after
// a frame has taken its columns, a line would leave the dots one step out
// of phase with those columns until the next frame, for good once the lines
// stop.
TEST(channel_view, the_dots_move_with_the_columns_drawn_not_with_the_lines_committed) {
  software_view_fixture f;
  s_gui_snd_ch& view = f.view;
  s_test::s_recording_surface surface;
  const auto dots = [&] {
    surface.forget();
    view.paint(&surface);
    std::vector<uint16_t> patterns;
    for (const s_test::s_surface_call& call : surface.calls())
      if (call.op == s_test::e_surface_op::draw_stipple_line)
        patterns.push_back(uint16_t(call.args[3].number));
    return patterns;
  };
  ASSERT_FALSE(dots().empty());
  EXPECT_EQ(view.grid()->line_pattern(), 0x1111);

  const std::vector<uint16_t> cm = counting_line(2000);
  for (int k = 0; k < 3; ++k) {
    view.put_line(2000, cm.data());
    view.commit_line();
  }
  EXPECT_EQ(view.grid()->line_pattern(), 0x1111) << "no frame has drawn the lines";
  const std::vector<uint16_t> drawn = dots();
  ASSERT_FALSE(drawn.empty());
  for (uint16_t pattern : drawn)
    EXPECT_EQ(pattern, 0x2222) << "three lines on: three dots";
  EXPECT_EQ(view.grid()->line_pattern(), 0x2222);
}

// Echo lines on the dispatcher's side (lines, bands, bottom lines, marks),
// the UI thread painting, moving the window, showing the a-scope and
// resizing: the software holder takes whole columns.
TEST(channel_view, lines_from_a_writer_thread_meet_the_drawing_thread_safely) {
  software_view_fixture f;
  s_gui_snd_ch& view = f.view;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    const std::vector<uint16_t> cm = counting_line(2000);
    for (unsigned k = 0; k < 3000; ++k) {
      if (k % 3 == 0) {
        view.put_line_white(double(k % 20), 2000, cm.data());
        view.mark_bottom(2, double(k % 20));
      } else if (k % 3 == 1) {
        view.put_line(2000, cm.data());
      } else {
        view.clear_line();
      }
      view.commit_line();
      if (k % 50 == 0)
        view.add_mark(1024 - k % 400);
    }
    done = true;
  });
  s_test::s_recording_surface surface;
  // At least one round even when the writer is through before this thread runs.
  int round = 0;
  do {
    surface.forget();
    view.paint(&surface);
    view.grid()->step_range(int8_t(round % 2 ? 1 : -1));
    view.grid()->set_shift(double(round % 7));
    if (round % 10 == 0)
      view.show_ascope(round % 20 == 0);
    if (round % 15 == 0)
      view.set_size(500 + round % 40, 300);
    ++round;
  } while (!done.load());
  writer.join();
  view.paint(&surface);
  EXPECT_GT(view.grid()->mark_count(), 0u);
  EXPECT_GT(surface.count(s_test::e_surface_op::draw_bitmap), 0u);
}
