// Frames drawn in part over the kept frame equal the whole repaint pixel for
// pixel: a channel view beside a clock, with the tooltip over them, drawn
// through the real surface on the headless window while echo lines come,
// the clock ticks, a tooltip opens, moves and closes and the palette changes.
// A line's frame paints the a-scope in the echogram's pass, over nothing.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/headless/s_headless_canvas.h"
#include "panelset/controls/s_frame_painter.h"
#include "panelset/controls/s_gui_container.h"
#include "panelset/controls/s_gui_static_ctrl.h"
#include "panelset/controls/s_gui_tooltip_ctrl.h"
#include "platform/utf16.h"
#include "tests/support/channel_scene.h"
#include "tests/support/echo_synth.h"
#include "tests/support/theme_module.h"

namespace s_core::s_gui {
namespace {

using s_test::s_channel_scene;

// Room right of the view for the clock, and below it, so that a change
// repaints a part of the window only.
constexpr int window_width = s_channel_scene::width + 180;
constexpr int window_height = s_channel_scene::height + 60;

// The pixels where two frames differ, with the first of them.
std::string difference(const s_graph::s_rgba_image& a, const s_graph::s_rgba_image& b) {
  if (a.width != b.width || a.height != b.height)
    return "sizes differ";
  long count = 0;
  std::string first;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (!std::equal(a.at(x, y), a.at(x, y) + 4, b.at(x, y)) && count++ == 0)
        first = " first at " + std::to_string(x) + "," + std::to_string(y);
  return count ? std::to_string(count) + " pixels differ" + first : "";
}

// The window's root, counting the passes that paint it.
struct s_counted_root final : s_gui_container<i_gui_ctrl> {
  void paint(s_graph::i_double_buffer* surface) override {
    ++passes;
    s_gui_container<i_gui_ctrl>::paint(surface);
  }
  int passes = 0;
};

// An opaque fill that counts the pixels it fills (an occlusion query).
struct s_counted_fill final : s_gui_ctrl<i_gui_ctrl> {
  void draw(s_graph::i_double_buffer* surface) override {
    const tpl_s_color<uint8_t> ink{200, 0, 200, 255};
    const s_rect all{0, 0, get_width(), get_height()};
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_SAMPLES_PASSED, query);
    surface->fill_gradient_rect(&all, &ink, &ink);
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint filled = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &filled);
    glDeleteQueries(1, &query);
    pixels += filled;
  }
  uint64_t pixels = 0;
};

class panelset_partial_frames : public ::testing::Test {
protected:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "GL drawing is not checked under ThreadSanitizer";
#endif
    ASSERT_NE(canvas.surface(), nullptr) << "no headless GL surface";
    std::wstring error;
    ASSERT_TRUE(s_test::fill_from_theme_module(theme, s_platform::from_utf8(KVR_BIN_DIR "/themes/carbon.thm"),
                                               0, s_channel_scene::theme_names(), error))
        << s_platform::to_utf8(error);
    scene = std::make_unique<s_channel_scene>(theme, canvas.surface());
    font = theme.get_font(L"sns_font_18");
    root.set_size(window_width, window_height);
    // Under the a-scope, as the panels' backgrounds lie under it on screen.
    const s_rect* ascope = scene->view()->ascope()->get_rect();
    under.set_pos(ascope->x, ascope->y);
    under.set_size(ascope->width, ascope->height);
    root.add_ctrl(&under);
    root.add_ctrl(scene->view());
    root.add_ctrl(scene->banner());
    clock.set_font(font);
    clock.set_text(L"12:00:00");
    clock.set_pos(s_channel_scene::width + 10, 10);
    clock.set_size(150, 30);
    root.add_ctrl(&clock);
    const tpl_s_color<uint8_t> ink{255, 255, 255, 255};
    tooltip.set_size(window_width, window_height);
    tooltip.set_font(font);
    tooltip.set_text_color(&ink);
    painter.paint(canvas.surface(), &root, &tooltip, false, [] {});
  }
  void TearDown() override {
    root.remove_all_ctrls();
  }

  // A frame of what was asked for, then the whole window drawn again over
  // it: the two must be the same.
  void expect_whole_frame(const std::string& after) {
    bool drawn = false;
    painter.paint(canvas.surface(), &root, &tooltip, false, [&] { drawn = true; });
    ASSERT_TRUE(drawn) << after << ": a change makes a frame";
    const s_graph::s_rgba_image part = canvas.frame();
    painter.paint(canvas.surface(), &root, &tooltip, true, [] {});
    EXPECT_EQ(difference(part, canvas.frame()), "") << after;
  }

  void echo_line() {
    const s_test::s_echo_synth synth(11);
    std::vector<uint16_t> cm;
    const s_test::s_synth_line line = s_test::picture_scene(ping, 720, 60);
    synth.line(line, uint32_t(ping++), cm);
    s_gui_snd_ch* view = scene->view();
    view->put_line_white(line.bottom_m, unsigned(cm.size()), cm.data());
    view->mark_bottom(2, line.bottom_m);
    view->commit_line();
    view->depth_digits()->set_depth(line.bottom_m);
    view->invalidate_echo();
  }

  s_graph::s_headless_canvas canvas{window_width, window_height};
  s_test::s_fake_theme_mgr theme;
  std::unique_ptr<s_channel_scene> scene;
  s_graph::i_font* font = nullptr;
  s_counted_root root;
  s_counted_fill under;
  s_gui_static_ctrl<i_gui_static_ctrl> clock;
  s_gui_tooltip_ctrl tooltip;
  s_frame_painter painter;
  int ping = 720;
};

TEST_F(panelset_partial_frames, equal_the_whole_repaint_through_lines_ticks_tooltips_and_palettes) {
  for (int k = 0; k < 3; ++k) {
    echo_line();
    expect_whole_frame("echo line " + std::to_string(k));
  }
  clock.set_text(L"12:00:01");
  clock.invalidate();
  expect_whole_frame("a clock tick");

  const s_point at{200, 120};
  tooltip.set_text(L"Depth 42.0 m");
  tooltip.set_pos(&at);
  tooltip.show(7);
  tooltip.tick(1000);
  expect_whole_frame("a tooltip shown");
  echo_line();
  expect_whole_frame("an echo line under the tooltip");
  const s_point moved{640, 300};
  tooltip.set_pos(&moved);
  tooltip.invalidate();
  expect_whole_frame("the tooltip moved over the view's edge");
  tooltip.hide(7);
  expect_whole_frame("the tooltip hidden");

  // At the grid's left edge: the column's caps reach outside the grid.
  scene->view()->grid()->set_mark_column(true);
  expect_whole_frame("the mark column at the grid's edge");
  scene->view()->grid()->set_mark_column(false);
  expect_whole_frame("the mark column gone");

  scene->view()->set_scale_db(2);
  expect_whole_frame("a new dB step");
  scene->view()->set_palette_gain(-20);
  expect_whole_frame("a weaker palette gain");
  scene->view()->set_palette_filter(3);
  expect_whole_frame("a palette filter");
  echo_line();
  clock.set_text(L"12:00:02");
  clock.invalidate();
  expect_whole_frame("an echo line and a tick in one frame");

  bool drawn = false;
  painter.paint(canvas.surface(), &root, &tooltip, false, [&] { drawn = true; });
  EXPECT_FALSE(drawn) << "nothing changed, nothing drawn";
}

// A new line repaints the echogram and the a-scope beside it in one pass:
// the frame has as many passes as without the a-scope, and nothing under
// the a-scope is painted.
TEST_F(panelset_partial_frames, a_lines_frame_paints_the_a_scope_in_the_echograms_pass_over_nothing) {
  const auto line_frame = [&] {
    echo_line();
    root.passes = 0;
    under.pixels = 0;
    painter.paint(canvas.surface(), &root, &tooltip, false, [] {});
    return root.passes;
  };
  line_frame();
  const int with_ascope = line_frame();
  EXPECT_GT(with_ascope, 0);
  EXPECT_EQ(under.pixels, 0u) << "painted under the a-scope";

  scene->view()->show_ascope(false);
  painter.paint(canvas.surface(), &root, &tooltip, false, [] {});
  EXPECT_EQ(line_frame(), with_ascope) << "passes without the a-scope";
}

} // namespace
} // namespace s_core::s_gui
