// Text layout: placing glyph quads, word wrap, measuring, alignment and
// moves, with a font of equal cells (letters 10 wide, the space 5, lines 20
// high). No GL.
#include <gmock/gmock.h>

#include <memory>
#include <string>

#include "shared/i_text.h"
#include "tests/support/fake_bitmap.h"
#include "tests/support/fixed_font.h"

using namespace s_core;
using namespace s_core::s_graph;

namespace {

constexpr float line_height = 20;

class graphics_text_layout : public ::testing::Test {
protected:
  ~graphics_text_layout() override {
    m_text.reset();
    m_font->release();
    m_atlas->release();
  }

  void lay_out(const wchar_t* text, float width, float x = 0, float y = 0, float scale = 1) {
    const s_rectf rect{x, y, width, 100};
    m_text->layout(text, &rect, scale);
  }

  // Corners as x, y pairs: 0 lower-left, 1 upper-left, 2 lower-right, 3 upper-right.
  struct s_box {
    float left, top, right, bottom;
  };
  s_box box(unsigned index) {
    float c[8] = {};
    EXPECT_TRUE(m_text->get_quad_corners(c, index)) << index;
    EXPECT_EQ(c[0], c[2]) << index; // a quad is a rectangle
    EXPECT_EQ(c[1], c[5]) << index;
    EXPECT_EQ(c[3], c[7]) << index;
    EXPECT_EQ(c[4], c[6]) << index;
    return {c[2], c[3], c[6], c[1]};
  }

  // The line of every character, counted from the top, as digits.
  std::string lines(float top = 0) {
    std::string out;
    for (int i = 0; i < m_text->quad_count(); ++i)
      out += char('0' + int((box(unsigned(i)).top - top) / line_height));
    return out;
  }

  i_bitmap* m_atlas = new s_test::s_fake_bitmap(512, 32);
  i_font* m_font = s_test::create_fixed_font(L"abcdefghijklmnopqrstuvwxyz.", 10, line_height, m_atlas);
  std::unique_ptr<i_text> m_text{create_text()};
};

} // namespace

TEST_F(graphics_text_layout, one_line_from_the_rectangles_corner) {
  ASSERT_EQ(m_text->set_font(m_font), m_font);
  EXPECT_EQ(m_font->ref_count(), 2);
  lay_out(L"ab.c", 1000, 5, 7);
  ASSERT_EQ(m_text->quad_count(), 4);
  EXPECT_STREQ(m_text->text(), L"ab.c");
  float corners[8];
  ASSERT_TRUE(m_text->get_quad_corners(corners, 0));
  EXPECT_THAT(corners, testing::ElementsAre(5, 27, 5, 7, 15, 27, 15, 7));
  for (unsigned i = 0; i < 4; ++i) {
    const auto b = box(i);
    EXPECT_EQ(b.left, 5 + 10 * i);
    EXPECT_EQ(b.top, 7);
  }
  EXPECT_FALSE(m_text->get_quad_corners(corners, 4));
  EXPECT_FALSE(m_text->get_quad_corners(nullptr, 0));
  EXPECT_EQ(m_text->text_width(), 40);
  EXPECT_EQ(m_text->char_width(1), 10);
  EXPECT_EQ(m_text->char_width(4), 0);
  EXPECT_EQ(m_text->char_width(-1), 0);
  EXPECT_EQ(m_text->char_top(3), 7);

  // Twice the size: the pen, the quads and the widths scale.
  lay_out(L"ab", 1000, 0, 0, 2);
  ASSERT_EQ(m_text->quad_count(), 2);
  EXPECT_EQ(box(1).left, 20);
  EXPECT_EQ(box(1).right, 40);
  EXPECT_EQ(box(1).bottom, 40);
  EXPECT_EQ(m_text->text_width(), 40);
  EXPECT_EQ(m_text->char_top(0), 0);
}

TEST_F(graphics_text_layout, the_space_before_a_glyph_moves_the_pen_twice_but_counts_once) {
  i_font* font = create_font();
  font->set_ascent(10);
  font->set_descent(10);
  const s_font_glyph a{'a', 0, 0, 8, 20, 8, 20, 10, 2, 3};
  font->add_glyph(&a);
  m_text->set_font(font);
  font->release();
  lay_out(L"aa", 1000);
  EXPECT_EQ(box(0).left, 2);
  EXPECT_EQ(box(0).right, 10);
  EXPECT_EQ(box(1).left, 2 + 15 + 2);
  EXPECT_EQ(m_text->char_width(0), 15);
  EXPECT_EQ(m_text->text_width(), 30);
}

TEST_F(graphics_text_layout, word_wrap) {
  m_text->set_font(m_font);
  const struct {
    const wchar_t* text;
    float width;
    const char* lines; // the line of each character
    const char* why;
  } rows[] = {
      {L"ab cd ef", 30, "00011111", "wraps before a word that does not fit; the last word never wraps"},
      {L"ab cd", 25, "00000", "the last word stays even when it does not fit"},
      {L"ab cd ", 25, "000111", "a word with its space that does not fit goes down"},
      {L"ab cd ", 50, "000000", "exactly fits"},
      {L"ab cd ef gh ", 25, "000111222333", "one word a line"},
      {L"ab\ncd", 1000, "00011", "a newline ends its line"},
      {L"ab\n", 1000, "000", "a last newline stays on the line"},
      {L"a\n\nb", 1000, "0012", "an empty line"},
      {L"abcdef gh ij", 15, "000000011111", "a first word wider than the rectangle stays on the first line"},
      {L"abcdef", 15, "000000", "a single word wider than the rectangle"},
      {L" abcdef gh", 10, "0000000000", "a word after a lone space stays with it"},
      {L"ab\nabcdef gh ij", 15, "000111111122222", "a word wider than the rectangle after a newline"},
      {L"", 10, "", "nothing"},
  };
  for (const auto& r : rows) {
    lay_out(r.text, r.width, 3, 0);
    ASSERT_EQ(m_text->quad_count(), int(std::wcslen(r.text))) << r.why;
    EXPECT_EQ(lines(), r.lines) << r.why;
    // Every line begins at the rectangle's left edge.
    for (int i = 0; i < m_text->quad_count(); ++i) {
      if (i == 0 || box(unsigned(i)).top != box(unsigned(i - 1)).top) {
        EXPECT_EQ(box(unsigned(i)).left, 3) << r.why << ": character " << i;
      }
    }
  }
}

TEST_F(graphics_text_layout, a_wrapped_lines_trailing_space_takes_the_place_of_the_letter_before_it) {
  m_text->set_font(m_font);
  lay_out(L"ab cd ef", 30);
  const auto b = box(1), space = box(2);
  EXPECT_EQ(space.left, b.left);
  EXPECT_EQ(space.right, b.right);
  EXPECT_EQ(space.top, b.top);
  // The second line is one line lower, and its space keeps its own place.
  EXPECT_EQ(box(3).top, line_height);
  EXPECT_EQ(box(5).left, 20);
  EXPECT_EQ(m_text->char_top(4), line_height);
  m_text->update_bounds();
  const s_rectf bounds = m_text->bounds();
  EXPECT_EQ(bounds.width, 45); // "cd ef": the space is 5 wide
  EXPECT_EQ(bounds.height, 2 * line_height);
}

TEST_F(graphics_text_layout, lines_align_one_by_one_and_the_block_as_a_whole) {
  m_text->set_font(m_font);
  // Line 0 "ab " reaches 0 to 20 (its space sits on the b), line 1 "cd ef" 0 to 45.
  const struct {
    int mode;
    float x, width;
    float line0_left, line1_left;
  } horizontal[] = {
      {0, 0, 100, 40, 27.5f}, {1, 0, 100, 80, 55}, {-1, 7, 100, 7, 7}, {2, 0, 100, 0, 0}, {-2, 0, 100, 0, 0},
  };
  for (const auto& h : horizontal) {
    lay_out(L"ab cd ef", 30);
    m_text->align_h(h.mode, h.x, h.width);
    EXPECT_EQ(box(0).left, h.line0_left) << h.mode;
    EXPECT_EQ(box(2).left, h.line0_left + 10) << h.mode;
    EXPECT_EQ(box(3).left, h.line1_left) << h.mode;
    EXPECT_EQ(box(7).left, h.line1_left + 35) << h.mode;
    EXPECT_EQ(box(7).top, line_height) << h.mode; // only sideways
  }

  // The block reaches from 0 to 40 down.
  const struct {
    int mode;
    float y, height;
    float top;
  } vertical[] = {{1, 0, 100, 60}, {0, 0, 100, 30}, {-1, 10, 0, 10}, {3, 0, 100, 0}};
  for (const auto& v : vertical) {
    lay_out(L"ab cd ef", 30, 4);
    m_text->align_v(v.mode, v.y, v.height);
    EXPECT_EQ(box(0).top, v.top) << v.mode;
    EXPECT_EQ(box(7).top, v.top + line_height) << v.mode;
    EXPECT_EQ(box(7).left, 4 + 35) << v.mode; // only up or down
  }

  lay_out(L"", 30); // nothing to align
  m_text->align_h(0, 0, 100);
  m_text->align_v(0, 0, 100);
  EXPECT_EQ(m_text->quad_count(), 0);
}

TEST_F(graphics_text_layout, moves_and_bounds) {
  m_text->set_font(m_font);
  m_text->update_bounds();
  EXPECT_EQ(m_text->bounds().width, 0);
  lay_out(L"ab", 1000, 5, 7);
  const s_rectf none = m_text->bounds(); // only update_bounds computes them
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.width, 0);
  m_text->update_bounds();
  s_rectf b = m_text->bounds();
  EXPECT_EQ(b.x, 5);
  EXPECT_EQ(b.y, 7);
  EXPECT_EQ(b.width, 20);
  EXPECT_EQ(b.height, 20);

  m_text->move_to(100, 200);
  m_text->move_to(100, 200); // the origin is already there
  m_text->move_by(1, -2);
  EXPECT_EQ(box(0).left, 101);
  EXPECT_EQ(box(0).top, 198);
  EXPECT_EQ(m_text->bounds().x, 5);
  m_text->update_bounds();
  b = m_text->bounds();
  EXPECT_EQ(b.x, 101);
  EXPECT_EQ(b.y, 198);
  EXPECT_EQ(b.width, 20);
}

TEST_F(graphics_text_layout, without_a_font_nothing_is_laid_out) {
  lay_out(L"ab", 1000);
  EXPECT_EQ(m_text->quad_count(), 0);
  EXPECT_STREQ(m_text->text(), L"");
  EXPECT_EQ(m_text->font(), nullptr);
  EXPECT_EQ(m_text->char_top(0), 0);

  m_text->set_font(m_font);
  lay_out(nullptr, 1000);
  EXPECT_EQ(m_text->quad_count(), 0);
  m_text->layout(L"ab", nullptr, 1); // no rectangle: nothing changes
  EXPECT_EQ(m_text->quad_count(), 0);
}

// The newline has a glyph's size in the fonts, drawn blank: it takes no
// room at the end of its line, in the bounds or when the line is aligned.
TEST_F(graphics_text_layout, a_newline_takes_no_room_in_its_line) {
  m_text->set_font(m_font);
  for (const wchar_t* text : {L"ab\ncd", L"ab\n\ncd"}) {
    lay_out(text, 1000);
    const auto newline = box(2);
    EXPECT_EQ(newline.left, 20);
    EXPECT_EQ(newline.right, 20);
    m_text->update_bounds();
    EXPECT_EQ(m_text->bounds().width, 20);
    m_text->align_h(1, 0, 100);
    EXPECT_EQ(box(1).right, 100) << "the line ends at the right edge";
    m_text->align_h(0, 0, 100);
    EXPECT_EQ(box(0).left, 40) << "the line is centred";
  }
}

TEST_F(graphics_text_layout, a_new_font_replaces_the_glyphs_of_the_old_one) {
  i_font* wide = s_test::create_fixed_font(L"ab.", 30, line_height, m_atlas);
  m_text->set_font(wide);
  wide->release(); // the text holds the only reference
  lay_out(L"ab", 1000);
  EXPECT_EQ(m_text->char_width(0), 30);
  m_text->set_font(m_font); // the wide font goes: no glyph of it may stay in use
  EXPECT_EQ(m_text->char_width(0), 10);
  EXPECT_EQ(m_text->text_width(), 20);
  m_text->set_font(nullptr);
  EXPECT_EQ(m_text->text_width(), 0);
  EXPECT_EQ(m_font->ref_count(), 1);
}

TEST_F(graphics_text_layout, a_font_without_glyphs_places_empty_quads) {
  i_font* empty = create_font();
  m_text->set_font(empty);
  empty->release();
  lay_out(L"ab cd\nef", 10, 3, 4);
  ASSERT_EQ(m_text->quad_count(), 8);
  EXPECT_EQ(m_text->text_width(), 0);
  for (unsigned i = 0; i < 8; ++i) {
    const auto b = box(i);
    EXPECT_EQ(b.left, b.right) << i;
    EXPECT_EQ(b.top, b.bottom) << i;
  }
  m_text->align_h(0, 0, 100);
  m_text->align_v(0, 0, 100);
  m_text->update_bounds();
  EXPECT_EQ(m_text->bounds().width, 0);
}
