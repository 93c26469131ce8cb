// Parts of a partial frame under a control that paints its rectangle
// opaquely: how a frame's rectangle is cut, and what a pass draws.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "panelset/controls/paint_cover.h"
#include "panelset/controls/s_frame_painter.h"
#include "panelset/controls/s_gui_container.h"
#include "tests/support/recording_surface.h"

namespace s_core::s_gui {
namespace {

using s_graph::s_rect;
using s_test::e_surface_op;

bool inside(const s_rect& inner, const s_rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// Stands for a cover in the cut only.
struct s_named_cover final : i_paint_cover {
  bool opaque_rect(i_gui_ctrl*, s_graph::i_double_buffer*, s_rect*) override { return false; }
  i_gui_ctrl* cover_ctrl() override { return nullptr; }
};

TEST(panelset_paint_cover, a_cut_paints_every_pixel_once_and_gives_covers_only_what_they_hide) {
  s_named_cover a, b;
  const s_rect frame{0, 0, 400, 300};
  const struct {
    std::vector<s_cover_rect> covers;
    size_t pieces, covered;
    const char* what;
  } cases[] = {
      {{}, 1, 0, "no cover"},
      {{{{-10, -10, 500, 400}, &a}}, 1, 1, "a cover over all of it"},
      {{{{100, 100, 100, 100}, &a}}, 5, 1, "a cover in the middle: four parts round it"},
      {{{{300, -50, 200, 400}, &a}}, 2, 1, "a cover over the right side"},
      {{{{-20, -20, 80, 80}, &a}}, 1, 0, "too small a part to be worth a pass of its own"},
      {{{{0, 0, 200, 300}, &a}, {{200, 0, 200, 300}, &b}}, 2, 2, "two views side by side"},
      {{{{0, 0, 250, 300}, &a}, {{150, 0, 250, 300}, &b}},
       2,
       2,
       "overlapping covers: the first takes the overlap"},
  };
  for (const auto& c : cases) {
    std::vector<s_paint_piece> pieces;
    cut_by_covers(frame, c.covers, pieces);
    EXPECT_EQ(pieces.size(), c.pieces) << c.what;
    std::vector<int> painted(size_t(frame.width) * frame.height, 0);
    size_t covered = 0;
    for (const s_paint_piece& piece : pieces) {
      ASSERT_TRUE(inside(piece.rect, frame)) << c.what;
      for (int y = piece.rect.y; y < piece.rect.y + piece.rect.height; ++y)
        for (int x = piece.rect.x; x < piece.rect.x + piece.rect.width; ++x)
          ++painted[size_t(y) * frame.width + x];
      if (!piece.cover)
        continue;
      ++covered;
      const auto it = std::find_if(c.covers.begin(), c.covers.end(),
                                   [&](const s_cover_rect& r) { return r.cover == piece.cover; });
      ASSERT_NE(it, c.covers.end());
      EXPECT_TRUE(inside(piece.rect, it->rect)) << c.what;
    }
    EXPECT_EQ(covered, c.covered) << c.what;
    EXPECT_EQ(std::count(painted.begin(), painted.end(), 1), std::ptrdiff_t(painted.size()))
        << c.what << ": every pixel painted once";
  }
}

// A control that fills its rectangle, and says it paints it opaquely while
// it is shown in the tree, for as many questions as it is given.
struct s_test_cover final : s_gui_ctrl<i_gui_ctrl>, i_paint_cover {
  s_test_cover() { add_paint_cover(this); }
  ~s_test_cover() override { remove_paint_cover(this); }
  bool opaque_rect(i_gui_ctrl* root, s_graph::i_double_buffer*, s_rect* rect) override {
    if (answers <= 0 || !is_visible() || get_parent() != root)
      return false;
    --answers;
    *rect = window_rect();
    return true;
  }
  i_gui_ctrl* cover_ctrl() override { return this; }
  void draw(s_graph::i_double_buffer* surface) override {
    const tpl_s_color<uint8_t> ink{1, 2, 3, 255};
    surface->fill_gradient_rect(&m_rect, &ink, &ink);
  }
  int answers = 1000;
};

// A control that draws an outline of itself.
struct s_outlined final : s_gui_ctrl<i_gui_ctrl> {
  void draw(s_graph::i_double_buffer* surface) override {
    const tpl_s_color<uint8_t> ink{9, 9, 9, 255};
    surface->draw_rect(&m_rect, &ink, 1, false);
  }
};

class panelset_covered_pass : public ::testing::Test {
protected:
  void SetUp() override {
    surface.set_keeps_frame(true);
    root.set_size(400, 300);
    under.set_size(400, 300);
    cover.set_pos(50, 50);
    cover.set_size(100, 100);
    beside.set_pos(150, 50);
    beside.set_size(50, 100);
    root.add_ctrl(&under);
    root.add_ctrl(&cover);
    root.add_ctrl(&beside);
    // Whole frames until the painter keeps what it shows.
    for (int i = 0; i < 2; ++i)
      painter.paint(&surface, &root, nullptr, false, [] {});
    surface.forget();
  }
  void TearDown() override { root.remove_all_ctrls(); }

  std::vector<std::string> frame() {
    surface.forget();
    painter.paint(&surface, &root, nullptr, false, [] {});
    return surface.lines({e_surface_op::begin_region, e_surface_op::clear, e_surface_op::draw_rect,
                          e_surface_op::fill_gradient_rect});
  }

  s_test::s_recording_surface surface{400, 300};
  s_gui_container<i_gui_ctrl> root;
  s_outlined under, beside;
  s_test_cover cover;
  s_frame_painter painter;
};

// The control under the cover draws into nothing; the cover opens the
// pass's rectangle; the part beside it is painted plainly.
TEST_F(panelset_covered_pass, nothing_is_drawn_before_the_cover_and_its_neighbour_is_painted_plainly) {
  cover.invalidate();
  beside.invalidate();
  EXPECT_EQ(frame(),
            (std::vector<std::string>{
                "begin_region(rect 50 50 100 100)", "begin_region(rect 0 0 0 0)", "clear()",
                "draw_rect(rect 0 0 400 300, rgba 9 9 9 255, 1, false)", "begin_region(rect 50 50 100 100)",
                "fill_gradient_rect(rect 50 50 100 100, rgba 1 2 3 255, rgba 1 2 3 255)",
                "draw_rect(rect 150 50 50 100, rgba 9 9 9 255, 1, false)", "begin_region(rect 150 50 50 100)",
                "clear()", "draw_rect(rect 0 0 400 300, rgba 9 9 9 255, 1, false)",
                "fill_gradient_rect(rect 50 50 100 100, rgba 1 2 3 255, rgba 1 2 3 255)",
                "draw_rect(rect 150 50 50 100, rgba 9 9 9 255, 1, false)"}));
}

// A cover that no longer paints opaquely when painting reaches it (or is
// not painted at all) leaves its part to be painted again plainly.
TEST_F(panelset_covered_pass, a_cover_that_fails_when_reached_has_its_part_painted_again) {
  cover.answers = 1; // found, then refused when reached
  cover.invalidate();
  EXPECT_EQ(frame(),
            (std::vector<std::string>{
                "begin_region(rect 50 50 100 100)", "begin_region(rect 0 0 0 0)", "clear()",
                "draw_rect(rect 0 0 400 300, rgba 9 9 9 255, 1, false)",
                "fill_gradient_rect(rect 50 50 100 100, rgba 1 2 3 255, rgba 1 2 3 255)",
                "draw_rect(rect 150 50 50 100, rgba 9 9 9 255, 1, false)", "begin_region(rect 50 50 100 100)",
                "clear()", "draw_rect(rect 0 0 400 300, rgba 9 9 9 255, 1, false)",
                "fill_gradient_rect(rect 50 50 100 100, rgba 1 2 3 255, rgba 1 2 3 255)",
                "draw_rect(rect 150 50 50 100, rgba 9 9 9 255, 1, false)"}));
  // Hidden, it covers nothing: a plain pass.
  cover.answers = 1000;
  cover.set_visible(false);
  EXPECT_EQ(frame(), (std::vector<std::string>{"begin_region(rect 50 50 100 100)", "clear()",
                                               "draw_rect(rect 0 0 400 300, rgba 9 9 9 255, 1, false)",
                                               "draw_rect(rect 150 50 50 100, rgba 9 9 9 255, 1, false)"}));
}

// A frame asked for whole (to measure a full repaint) is one plain pass and
// takes the requests: the next frame has nothing to draw.
TEST_F(panelset_covered_pass, a_whole_repaint_is_one_plain_pass_that_takes_the_requests) {
  cover.invalidate();
  painter.repaint_whole();
  EXPECT_EQ(frame(), (std::vector<std::string>{
                         "clear()", "draw_rect(rect 0 0 400 300, rgba 9 9 9 255, 1, false)",
                         "fill_gradient_rect(rect 50 50 100 100, rgba 1 2 3 255, rgba 1 2 3 255)",
                         "draw_rect(rect 150 50 50 100, rgba 9 9 9 255, 1, false)"}));
  EXPECT_TRUE(frame().empty());
}

// Echograms side by side, all changed at once: cut into no more passes than
// a frame is worth, the frame is cut round them; past that it is one plain
// pass over the whole window, however little of it changed besides.
TEST(panelset_whole_frame_rule, a_frame_cut_into_too_many_passes_is_one_plain_pass) {
  const struct {
    size_t views;
    bool plain;
  } cases[] = {
      {2, false}, {s_frame_painter::max_cut_passes, false}, {s_frame_painter::max_cut_passes + 1, true}};
  for (const auto& c : cases) {
    const int width = 100 * int(c.views);
    s_test::s_recording_surface surface{width, 400};
    surface.set_keeps_frame(true);
    s_gui_container<i_gui_ctrl> root;
    root.set_size(width, 400);
    s_outlined under;
    under.set_size(width, 400);
    root.add_ctrl(&under);
    std::vector<std::unique_ptr<s_test_cover>> views;
    for (size_t i = 0; i < c.views; ++i) {
      views.push_back(std::make_unique<s_test_cover>());
      views.back()->set_pos(100 * int(i), 0);
      views.back()->set_size(100, 100); // a quarter of the window: not whole by area
      root.add_ctrl(views.back().get());
    }
    s_frame_painter painter;
    for (int i = 0; i < 2; ++i)
      painter.paint(&surface, &root, nullptr, false, [] {});
    surface.forget();
    for (auto& view : views)
      view->invalidate();
    painter.paint(&surface, &root, nullptr, false, [] {});
    const auto regions = surface.count(e_surface_op::begin_region);
    EXPECT_EQ(regions == 0, c.plain) << c.views << " views, " << regions << " regions";
    EXPECT_EQ(surface.count(e_surface_op::clear), c.plain ? 1u : c.views) << c.views << " views";
    root.remove_all_ctrls();
  }
}

} // namespace
} // namespace s_core::s_gui
