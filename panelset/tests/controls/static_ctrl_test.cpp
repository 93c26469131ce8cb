// Labels: where the text lands for each alignment and margins, how a fitted
// label keeps to its space, the colour of the enabled, disabled and outlined
// looks, and when the text is laid out.
#include <gmock/gmock.h>

#include <algorithm>
#include <cwchar>
#include <limits>

#include "panelset/controls/s_gui_static_ctrl.h"
#include "platform/utf16.h"
#include "tests/support/fake_bitmap.h"
#include "tests/support/fixed_font.h"
#include "tests/support/recording_surface.h"

using namespace s_core;
using namespace s_core::s_gui;
using namespace s_core::s_test;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using label = s_gui_static_ctrl<i_gui_static_ctrl>;

class panelset_static : public ::testing::Test {
protected:
  panelset_static() {
    surface.name(atlas, "atlas");
    surface.name(outline, "outline");
    text.set_font(font);
    text.set_text(L"AB");
    text.set_size(100, 30);
  }
  ~panelset_static() override {
    font->release();
    atlas->release();
    outline->release();
  }

  s_rect text_rect() {
    s_rect r;
    text.get_text_rect(&r);
    return r;
  }

  s_fake_bitmap* atlas = new s_fake_bitmap(256, 32);
  s_fake_bitmap* outline = new s_fake_bitmap(256, 32);
  // Letters 10 wide and 20 high.
  s_graph::i_font* font = create_fixed_font(L"ABCDEFGHIJKLMNOPQRSTUVWXYZ.", 10, 20, atlas, outline);
  label text;
  s_recording_surface surface;
};

TEST_F(panelset_static, the_text_is_aligned_inside_the_margins) {
  struct s_case {
    int align_h, align_v;
    int left, top, right, bottom;
    int x, y; // where the 20 x 20 text lands
  };
  for (const s_case c : {s_case{0, 0, 2, 2, 2, 2, 40, 5},
                         {-1, -1, 2, 2, 2, 2, 2, 2},
                         {1, 1, 2, 2, 2, 2, 78, 8},
                         {1, -1, 10, 4, 6, 2, 74, 4},
                         {-1, 1, 10, 4, 6, 2, 10, 8}}) {
    text.set_align_h(c.align_h);
    text.set_align_v(c.align_v);
    text.set_margins(c.left, c.top, c.right, c.bottom);
    text.paint(&surface);
    const s_rect r = text_rect();
    EXPECT_EQ(r.x, c.x) << c.align_h << " " << c.align_v;
    EXPECT_EQ(r.y, c.y) << c.align_h << " " << c.align_v;
    EXPECT_EQ(r.width, 20);
    EXPECT_EQ(r.height, 20);
  }
}

TEST_F(panelset_static, enabled_disabled_and_outlined_looks_take_their_colour_index) {
  const tpl_s_color<uint8_t> white{255, 255, 255, 255}, grey{128, 128, 128, 255}, red{255, 0, 0, 255};
  text.paint(&surface);
  text.disable();
  text.paint(&surface);
  EXPECT_THAT(surface.lines({e_surface_op::draw_quads}),
              ElementsAre("draw_quads(atlas, 2 quads, rgba 0 0 0 255)",
                          "draw_quads(atlas, 2 quads, rgba 0 0 0 100)"));

  text.set_text_color(&white, 0);
  text.set_text_color(&grey, 1);
  text.set_outline_color(&red, 1);
  text.set_flag(0);
  surface.forget();
  text.paint(&surface);
  text.enable();
  text.paint(&surface);
  EXPECT_THAT(surface.lines({e_surface_op::draw_quads}),
              ElementsAre("draw_quads(outline, 2 quads, rgba 255 0 0 255)",
                          "draw_quads(atlas, 2 quads, rgba 128 128 128 255)",
                          "draw_quads(outline, 2 quads, rgba 255 255 255 255)",
                          "draw_quads(atlas, 2 quads, rgba 255 255 255 255)"));
}

TEST_F(panelset_static, the_text_is_laid_out_at_the_first_draw_with_a_size) {
  // Asked before any draw: nothing laid out yet.
  EXPECT_EQ(text_rect().width, 0);
  text.paint(&surface);
  EXPECT_EQ(text_rect().width, 20);
  EXPECT_FALSE(text.is_layout_stale());

  // A new text is not measured until it is drawn.
  text.set_text(L"ABCD");
  EXPECT_TRUE(text.is_layout_stale());
  EXPECT_EQ(text_rect().width, 20);
  text.layout_text();
  EXPECT_EQ(text_rect().width, 40);

  // Without a size nothing is laid out or painted.
  text.set_size(0, 0);
  text.set_text(L"A");
  surface.forget();
  text.paint(&surface);
  text.layout_text();
  EXPECT_TRUE(text.is_layout_stale());
  EXPECT_THAT(surface.lines(), IsEmpty());
  EXPECT_EQ(text_rect().width, 40);
}

TEST_F(panelset_static, a_fitted_text_is_drawn_smaller_to_keep_to_its_space) {
  struct s_case {
    const wchar_t* text;
    int align_h;
    int left_margin, right_margin;
    int fit_left, fit_right; // the neighbour's edge, the parent's edge
    int x, width, height;    // where the text lands in the 100 x 30 label
  };
  const int none = std::numeric_limits<int>::max();
  for (const s_case c : {
           s_case{L"AB", 1, 10, 10, 0, none, 70, 20, 20},       // fits: as an unfitted label
           {L"ABCDEFGHIJ", 1, 10, 10, 0, none, 10, 80, 16},     // 100 wide in 80
           {L"ABCDE FGHIJ", 1, 10, 10, 0, none, 10, 80, 15},    // one line, never wrapped
           {L"ABCDEFGH\nAB", 1, 10, 10, 0, none, 10, 80, 40},   // lines measured apart: each fits
           {L"AB\nABCDEFGHIJ", 1, 10, 10, 0, none, 10, 80, 32}, // the widest line decides
           {L"ABCDEF", 1, 10, 10, 40, none, 40, 50, 16},        // right of a neighbour's text
           {L"ABCDEFGHIJ", -1, 10, -15, 0, none, 10, 90, 18},   // not past the label's edge
           {L"ABCDEFGHIJ", -1, 10, -15, 0, 80, 10, 70, 14},     // nor the parent's
       }) {
    SCOPED_TRACE(s_platform::to_utf8(c.text));
    text.set_text(c.text);
    text.set_align_h(c.align_h);
    text.set_margins(c.left_margin, 0, c.right_margin, 0);
    text.set_fit(true, c.fit_left, c.fit_right);
    text.paint(&surface);
    const s_rect r = text_rect();
    EXPECT_NEAR(r.x, c.x, 1);
    EXPECT_NEAR(r.width, c.width, 1);
    EXPECT_NEAR(r.height, c.height, 1);
  }
}

TEST_F(panelset_static, a_fitted_text_shrinks_to_60_percent_at_most_then_is_cut_but_never_vanishes) {
  struct s_case {
    const wchar_t* text;
    int fit_left;         // the value's space is 90 - fit_left wide
    const wchar_t* shown; // what is drawn, at 60 %: 6 pixels a letter
  };
  for (const s_case c : {
           s_case{L"ABCDEFGHIJ", 30, L"ABCDEFGHIJ"}, // 60 in 60: just fits
           {L"ABCDEFGHIJ", 50, L"ABC..."},           // 40: three letters and the dots
           {L"ABCDEFGHIJ", 95, L"..."},              // no room: the dots still show a value
       }) {
    SCOPED_TRACE(c.fit_left);
    text.set_text(c.text);
    text.set_align_h(-1);
    text.set_margins(10, 0, 10, 0);
    text.set_fit(true, c.fit_left);
    surface.forget();
    text.paint(&surface);
    const s_rect r = text_rect();
    EXPECT_EQ(r.height, 12) << "drawn at 60 %";
    EXPECT_NEAR(r.width, 6 * int(std::wcslen(c.shown)), 1);
    EXPECT_EQ(r.x, std::max(10, c.fit_left));
    ASSERT_EQ(surface.count(e_surface_op::draw_quads), 1u);
  }
}

TEST_F(panelset_static, a_label_without_font_shows_nothing) {
  label bare;
  bare.set_text(L"AB");
  bare.set_font(nullptr);
  bare.set_size(100, 30);
  bare.paint(&surface);
  EXPECT_EQ(surface.count(e_surface_op::draw_quads), 0u);
}

} // namespace
