// The graph channel without GL: segments between two values on a scale,
// values outside the window, the column it commits, its layout and colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panelset/echogram/s_gui_graph_panel.h"
#include "panelset/tests/echogram/fake_textures.h"
#include "panelset/tests/echogram/recording_holder.h"
#include "tests/support/recording_surface.h"

using namespace s_core;
using namespace s_core::s_gui;
using s_test::s_recording_holder;

namespace {

// A graph 400 x 200 with a downward depth scale of 0 to 40 (key 3) and the
// temperature scale of the frequency panels (key 2: upward, 40 degrees).
struct graph_fixture {
  s_test::s_fake_textures textures;
  s_recording_holder* holder = new s_recording_holder();
  s_test::s_one_holder_pool pool{holder};
  s_gui_graph_panel graph{&pool, textures.factory()};

  graph_fixture() {
    s_scale_config depth;
    depth.ranges[0] = 40;
    depth.range_count = 1;
    depth.max_shift = 1000;
    depth.key = 3;
    graph.grid()->add_scale(&depth, 0, false, 0);
    s_scale_config temperature;
    const double ranges[] = {5, 10, 20, 40};
    std::copy(std::begin(ranges), std::end(ranges), temperature.ranges);
    temperature.range_count = 4;
    temperature.min_shift = -40;
    temperature.max_shift = 40;
    temperature.key = 2;
    temperature.downward = false;
    graph.grid()->add_scale(&temperature, 3, true, 0);
    graph.set_size(400, 200);
  }
  ~graph_fixture() { holder->i_ref::release(); }
};

struct s_graph_calls final : i_graph_channel_listen {
  int activations = 0;
  void on_activate(s_gui_graph_panel*) override { ++activations; }
};

} // namespace

// Rows 0..1000 over the height: from d to e and ten rows more; a value
// outside the window goes to the end nearer the other value.
TEST(graph_channel, a_segment_covers_the_rows_between_two_values) {
  const struct {
    uint8_t key;
    int8_t level;
    double from, to, temperature_shift;
    std::string fill; // empty: nothing drawn
  } cases[] = {
      {3, 2, 10, 20, 0, "fill_line_part(250, 2, 260)"},
      {3, 2, 20, 10, 0, "fill_line_part(250, 2, 260)"},
      {3, 3, 12, 12, 0, "fill_line_part(300, 3, 10)"},
      {3, 2, -5, 12, 0, "fill_line_part(0, 2, 310)"},
      {3, 2, 45, 30, 0, "fill_line_part(750, 2, 260)"},
      {3, 2, 12, 99, 0, "fill_line_part(0, 2, 310)"},
      {3, 2, 40, 40, 0, "fill_line_part(1000, 2, 10)"},
      {3, 2, -1, 99, 0, ""},
      {9, 2, 10, 20, 0, ""},                              // no scale of that key
      {2, 2, 10, 10, 0, "fill_line_part(750, 2, 10)"},    // upward: 10 of 0..40 is 3/4 down
      {2, 2, -10, -5, 20, "fill_line_part(625, 2, 135)"}, // -20..20 shown
  };
  graph_fixture f;
  for (const auto& c : cases) {
    f.graph.grid()->scale(2)->set_shift(c.temperature_shift);
    f.holder->start_line();
    f.graph.add_segment(c.key, c.level, c.from, c.to);
    EXPECT_EQ(f.holder->ops, c.fill.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.fill})
        << "key " << int(c.key) << ", " << c.from << " to " << c.to;
  }
}

TEST(graph_channel, a_column_with_both_values_outside_stays_empty_and_moves_the_grid) {
  graph_fixture f;
  f.holder->start_line();
  f.holder->clear_line(); // as the frequency panel starts a column
  f.graph.add_segment(3, 2, -3, 50);
  f.graph.commit_line();
  ASSERT_EQ(f.holder->committed.size(), 1u);
  EXPECT_EQ(f.holder->committed[0], std::vector<int>(1000, 0));
  EXPECT_EQ(f.graph.grid()->line_pattern(), 0x8888);
  f.graph.grid()->add_mark(0, 10);
  f.graph.commit_line();
  s_test::s_recording_surface surface;
  f.graph.grid()->set_grid_line_count(0);
  f.graph.grid()->draw_over(&surface);
  EXPECT_TRUE(surface.lines({s_test::e_surface_op::draw_line}).empty()) << "the mark went below column 0";
}

TEST(graph_channel, it_lays_out_like_a_channel_view_and_takes_the_scheme) {
  graph_fixture f;
  const auto rect = [](const s_rect* r) {
    return std::to_string(r->x) + " " + std::to_string(r->y) + " " + std::to_string(r->width) + " " +
           std::to_string(r->height);
  };
  EXPECT_EQ(rect(f.holder->get_rect()), "0 0 400 200");
  EXPECT_EQ(rect(f.graph.grid()->get_rect()), "0 0 400 200");
  f.graph.show_ascope(true);
  EXPECT_EQ(rect(f.holder->get_rect()), "0 0 340 200");
  EXPECT_EQ(rect(f.graph.grid()->get_rect()), "0 0 340 200");
  EXPECT_EQ(rect(f.graph.ascope_placeholder()->get_rect()), "340 0 60 200");
  f.graph.show_ascope(false);
  EXPECT_EQ(rect(f.graph.grid()->get_rect()), "0 0 400 200");

  s_colors::i_dyn_color_tbl* table = f.graph.palette_bar()->color_table();
  ASSERT_TRUE(table->select_scheme("white_theme"));
  f.graph.apply_scheme_colors();
  tpl_s_color<uint8_t> level0{}, line{}, graph_2{};
  table->color_at(&level0, 0);
  table->named_color(L"line", &line);
  table->named_color(L"graph_2", &graph_2);
  EXPECT_EQ(f.graph.ascope_placeholder()->color(), level0);
  EXPECT_EQ(f.graph.grid()->line_color(), line);
  EXPECT_EQ(f.graph.grid()->scale(2)->text_color(), graph_2);

  // The palette is uploaded when it changed, before the trace is drawn; the
  // frame only while the graph is active, which it reports.
  s_test::s_fake_bitmap* palette = f.textures.bitmaps.at(0);
  palette->forget_uploads();
  f.graph.palette_bar()->rebuild();
  s_test::s_recording_surface surface;
  f.graph.paint(&surface);
  EXPECT_EQ(palette->uploads().size(), 1u);
  EXPECT_EQ(surface.count(s_test::e_surface_op::draw_rect), 0u);
  s_graph_calls listener;
  f.graph.set_listener(&listener);
  f.graph.set_frame_color({5, 5, 5, 255});
  f.graph.activate();
  EXPECT_EQ(listener.activations, 1);
  surface.forget();
  f.graph.draw_over(&surface);
  EXPECT_EQ(surface.lines(),
            std::vector<std::string>{"draw_rect(rect -2 -2 404 203, rgba 5 5 5 255, 2, false)"});
}

TEST(graph_channel, a_graph_without_a_holder_is_not_built) {
  s_test::s_fake_textures textures;
  s_test::s_one_holder_pool empty(nullptr);
  try {
    s_gui_graph_panel graph(&empty, textures.factory());
    FAIL() << "built without a holder";
  } catch (const s_gui_graph_panel_exeption& e) {
    EXPECT_STREQ(e.what(), "Cannot create 'p_graph_data_panel'");
  }
}
