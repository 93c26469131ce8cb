// The tooltip: its tick sequence, who may hide it, where the box goes near
// the window's edges, and what it draws.
#include <gmock/gmock.h>

#include "panelset/controls/s_gui_tooltip_ctrl.h"
#include "tests/support/fake_bitmap.h"
#include "tests/support/fixed_font.h"
#include "tests/support/recording_surface.h"

using namespace s_core;
using namespace s_core::s_gui;
using namespace s_core::s_test;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// A 320 x 200 tooltip with a 24 x 24 skin of borders 3 and a font of
// 10 x 20 letters. A text of n letters is a 10n x 20 rectangle at (2, -2)
// in the label (left and bottom aligned within its margins), so the box
// lies at (pointer x + 2, pointer y + 18) unless an edge is in the way.
class panelset_tooltip : public ::testing::Test {
protected:
  panelset_tooltip() {
    surface.name(skin, "skin");
    surface.name(atlas, "atlas");
    tooltip->set_size(320, 200);
    tooltip->set_skin(skin, 3, 3, 3, 3, &skin_rect);
    tooltip->set_font(font);
    tooltip->set_text_color(&ink);
  }
  ~panelset_tooltip() override {
    tooltip->i_ref::release();
    font->release();
    atlas->release();
    skin->release();
  }

  void show_at(int x, int y, const wchar_t* text, unsigned owner = 5) {
    const s_point p{x, y};
    tooltip->set_text(text);
    tooltip->set_pos(&p);
    tooltip->show(owner);
  }
  // The box's rectangle after the next paint, or nothing painted.
  std::string box_after_paint() {
    surface.forget();
    tooltip->paint(&surface);
    if (surface.count(e_surface_op::draw_bitmap) == 0)
      return "none";
    const s_image_box& f = tooltip->frame();
    const s_rect first = f.dest(0), last = f.dest(8);
    return std::to_string(first.x) + " " + std::to_string(first.y) + " " +
           std::to_string(last.x + last.width - first.x) + " " +
           std::to_string(last.y + last.height - first.y);
  }

  const s_rect skin_rect{0, 0, 24, 24};
  const tpl_s_color<uint8_t> ink{10, 20, 30, 255};
  s_fake_bitmap* skin = new s_fake_bitmap(24, 24);
  s_fake_bitmap* atlas = new s_fake_bitmap(256, 32);
  s_graph::i_font* font = create_fixed_font(L"ABCDEFGHIJKLMNOPQRSTUVWXYZ.", 10, 20, atlas);
  s_gui_tooltip_ctrl* tooltip = static_cast<s_gui_tooltip_ctrl*>(create_gui_tooltip_ctrl());
  s_recording_surface surface;
};

TEST_F(panelset_tooltip, shows_at_the_first_tick_after_show_and_goes_at_the_seventh) {
  show_at(50, 50, L"AB");
  EXPECT_TRUE(tooltip->is_invalidated());
  EXPECT_EQ(box_after_paint(), "none");
  std::string seen;
  for (int tick = 1; tick <= 8; ++tick) {
    tooltip->reset_invalidated();
    tooltip->tick(1000);
    seen += tooltip->is_shown() ? 'S' : tooltip->is_visible() ? 'w' : '-';
    if (tick == 1 || tick == 7) {
      EXPECT_TRUE(tooltip->is_invalidated()) << "tick " << tick;
    }
  }
  EXPECT_EQ(seen, "SSSSSS--");
}

TEST_F(panelset_tooltip, only_the_control_that_showed_it_hides_it_but_close_and_a_resize_always_do) {
  const auto shown_by_7 = [this] {
    show_at(50, 50, L"AB", 7);
    tooltip->tick(1000);
  };
  shown_by_7();
  tooltip->hide(8);
  EXPECT_TRUE(tooltip->is_shown());
  tooltip->hide(7);
  EXPECT_FALSE(tooltip->is_visible());

  shown_by_7();
  tooltip->close();
  EXPECT_FALSE(tooltip->is_visible());

  shown_by_7();
  tooltip->set_size(640, 480);
  EXPECT_FALSE(tooltip->is_visible());
  EXPECT_EQ(box_after_paint(), "none");
}

TEST_F(panelset_tooltip, the_box_is_moved_back_inside_near_every_edge) {
  struct s_case {
    s_point pointer;
    const char* box;
  };
  for (const s_case c : {s_case{{50, 50}, "52 68 20 20"},
                         {{310, 50}, "300 68 20 20"},
                         {{50, 190}, "52 180 20 20"},
                         {{315, 195}, "300 180 20 20"},
                         {{-10, 50}, "0 68 20 20"},
                         {{50, -50}, "52 0 20 20"}}) {
    show_at(c.pointer.x, c.pointer.y, L"AB");
    tooltip->tick(1000);
    EXPECT_EQ(box_after_paint(), c.box) << c.pointer.x << "," << c.pointer.y;
  }
}

TEST_F(panelset_tooltip, the_box_stays_put_until_a_new_text_restarts_it_at_the_new_pointer) {
  show_at(50, 50, L"AB");
  tooltip->tick(1000);
  EXPECT_EQ(box_after_paint(), "52 68 20 20");
  const s_point moved{100, 100};
  tooltip->set_pos(&moved);
  EXPECT_EQ(box_after_paint(), "52 68 20 20");

  show_at(100, 100, L"ABC");
  EXPECT_FALSE(tooltip->is_shown()) << "both counters restart";
  EXPECT_EQ(box_after_paint(), "none");
  tooltip->tick(1000);
  EXPECT_EQ(box_after_paint(), "102 118 30 20");
}

TEST_F(panelset_tooltip, draws_the_frame_around_the_text_then_the_text) {
  show_at(50, 50, L"AB");
  tooltip->tick(1000);
  tooltip->paint(&surface);
  EXPECT_EQ(surface.count(e_surface_op::draw_bitmap), 9u);
  const auto lines =
      surface.lines({e_surface_op::draw_bitmap, e_surface_op::draw_quads, e_surface_op::translate});
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "translate(0, 0)");
  EXPECT_EQ(lines[1], "draw_bitmap(skin, rect 52 68 3 3, rect 0 0 3 3, rgba 255 255 255 255)");
  EXPECT_EQ(lines[10], "translate(50, 70)") << "the label, one text height below the pointer";
  EXPECT_EQ(lines[11], "draw_quads(atlas, 2 quads, rgba 10 20 30 255)");
}

} // namespace

namespace {

// The host closes the tooltip on every tick while the pointer is outside the
// window: a closed tooltip must ask for no frame. A shown one asks for its
// box only, where it was and where it goes.
TEST_F(panelset_tooltip, asks_to_repaint_its_box_only_and_nothing_when_closed_again) {
  s_dirty_region region;
  region.reset(320, 200);
  tooltip->take_dirty(&region);
  tooltip->close();
  EXPECT_FALSE(tooltip->is_invalidated());

  show_at(50, 50, L"AB");
  tooltip->tick(1000);
  region.reset(320, 200);
  tooltip->take_dirty(&region);
  ASSERT_FALSE(region.all());
  ASSERT_EQ(region.rects().size(), 1u);
  EXPECT_EQ(region.rects()[0].x, 52);
  EXPECT_EQ(region.rects()[0].y, 68);
  EXPECT_EQ(box_after_paint(), "52 68 20 20");

  tooltip->close();
  region.reset(320, 200);
  tooltip->take_dirty(&region);
  ASSERT_EQ(region.rects().size(), 1u) << "where the box was";
  EXPECT_EQ(region.rects()[0].x, 52);
  for (int tick = 0; tick < 3; ++tick)
    tooltip->close();
  EXPECT_FALSE(tooltip->is_invalidated());
}

} // namespace
