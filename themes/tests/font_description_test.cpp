// Font descriptions into fonts: glyphs with inherited attributes, the added
// newline and space, and descriptions that leave the font as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/log_capture.h"
#include "themes/fonts/font_description.h"
#include "themes/tests/font_fixtures.h"

using namespace s_core;
using namespace s_core::s_resources;
using namespace s_core::s_test;
using s_graph::i_bitmap;
using s_graph::s_font_glyph;

namespace {

// A font that keeps what it is told, in order.
class s_recorded_font final : public s_graph::i_font {
public:
  // The getters return nothing, since only the reader's writes are checked. name() supplies the
  // name quoted by the warnings in the last test.
  const char* name() override { return "test_font"; }
  float line_height() override { return 0; }
  const s_font_glyph* glyph(int) override { return nullptr; }
  i_bitmap* text_bitmap() override { return nullptr; }
  i_bitmap* outline_bitmap() override { return nullptr; }
  float ascent() override { return 0; }
  float leading() override { return 0; }
  float descent() override { return 0; }
  void set_name(const char*) override { calls.push_back("set_name"); }
  i_bitmap* set_text_bitmap(i_bitmap* b) override { return calls.push_back("set_text_bitmap"), b; }
  i_bitmap* set_outline_bitmap(i_bitmap* b) override { return calls.push_back("set_outline_bitmap"), b; }
  // Glyphs are copied by value, so the list keeps them after add_glyph returns.
  void add_glyph(const s_font_glyph* g) override { glyphs.push_back(*g); }
  // Metrics are recorded truncated to int, e.g. "ascent 70".
  void set_ascent(float v) override { calls.push_back("ascent " + std::to_string(int(v))); }
  void set_descent(float v) override { calls.push_back("descent " + std::to_string(int(v))); }
  void set_leading(float v) override { calls.push_back("leading " + std::to_string(int(v))); }

  std::vector<std::string> calls;
  std::vector<s_font_glyph> glyphs;
};

// Passes the string's bytes and its size, without the terminating null.
bool read(s_recorded_font& font, const std::string& text) {
  return read_font_description(&font, text.data(), int(text.size()));
}

} // namespace

TEST(themes_font_description, a_digit_font_gives_its_glyphs_then_newline_and_space) {
  s_recorded_font font;
  ASSERT_TRUE(read(font, digit_font_xml));
  // Only the three metrics are set; set_name and the bitmap setters are not called for this
  // description.
  EXPECT_EQ(font.calls, (std::vector<std::string>{"ascent 70", "descent 0", "leading 3"}));

  // code, atlas x, y, width, height, advance, before, after; the drawn size
  // is the atlas size. Missing attributes come from the character before.
  struct s_want {
    int code;
    float x, y, width, height, advance, before, after;
  };
  // Rectangles are left, top, right, bottom: "0,0,20,70" gives width 20 and height 70. Code 46 has
  // no _o or o_ and takes 1 and 2 from 45. Code 51 has no w and takes 42 from 50.
  const s_want want[] = {
      {45, 0, 0, 20, 70, 22, 1, 2},   {46, 20, 0, 12, 70, 14, 1, 2},  {48, 32, 0, 40, 70, 42, 0, 2},
      {49, 72, 0, 28, 70, 30, 0, 2},  {50, 100, 0, 40, 70, 42, 0, 2}, {51, 140, 0, 40, 70, 42, 0, 2},
      {52, 180, 0, 44, 70, 46, 0, 2}, {53, 224, 0, 40, 70, 42, 0, 2}, {54, 264, 0, 40, 70, 42, 0, 2},
      {55, 304, 0, 40, 70, 42, 0, 2}, {56, 344, 0, 40, 70, 42, 0, 2}, {57, 384, 0, 40, 68, 42, 0, 0},
      {10, 0, 0, 0, 0, 0, 0, 0},      {32, 0, 0, 0, 0, 23, 0, 0}, // half the widest advance (46)
  };
  // Twelve characters, then newline and space.
  ASSERT_EQ(font.glyphs.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    const s_font_glyph& g = font.glyphs[i];
    const s_want& w = want[i];
    EXPECT_EQ(g.code, w.code) << i;
    EXPECT_EQ(g.atlas_x, w.x) << w.code;
    EXPECT_EQ(g.atlas_y, w.y) << w.code;
    EXPECT_EQ(g.atlas_width, w.width) << w.code;
    EXPECT_EQ(g.atlas_height, w.height) << w.code;
    EXPECT_EQ(g.advance, w.advance) << w.code;
    EXPECT_EQ(g.before, w.before) << w.code;
    EXPECT_EQ(g.after, w.after) << w.code;
    // Newline and space take the drawn size of the last character.
    EXPECT_EQ(g.width, i < 12 ? w.width : 40) << w.code;
    EXPECT_EQ(g.height, i < 12 ? w.height : 68) << w.code;
  }
}

TEST(themes_font_description, a_rectangle_of_other_than_four_numbers_keeps_the_cell_before) {
  s_recorded_font font;
  // Code 66 gives three numbers, so it keeps 65's cell (x 1, y 2, width 11 - 1 = 10) and its
  // advance 9. Code 67's "a1, b2 ,3 ,4" reads as 1, 2, 3, 4, giving width 3 - 1 = 2 and height 4 -
  // 2 = 2.
  ASSERT_TRUE(read(font, "<font cnt='3'><c code='65' r='1,2,11,22' w='9'/><c code='66' r='5,6,7'/>"
                         "<c code='67' r='a1, b2 ,3 ,4'/></font>"));
  ASSERT_EQ(font.glyphs.size(), 5u);
  EXPECT_EQ(font.glyphs[1].atlas_x, 1);
  EXPECT_EQ(font.glyphs[1].atlas_width, 10);
  EXPECT_EQ(font.glyphs[1].advance, 9);
  EXPECT_EQ(font.glyphs[2].atlas_x, 1); // letters and blanks do not count
  EXPECT_EQ(font.glyphs[2].atlas_y, 2);
  EXPECT_EQ(font.glyphs[2].atlas_width, 2);
  EXPECT_EQ(font.glyphs[2].atlas_height, 2);
  // A font without children still ends with newline and space.
  s_recorded_font empty;
  ASSERT_TRUE(read(empty, "<font cnt='1'/>"));
  ASSERT_EQ(empty.glyphs.size(), 2u);
  EXPECT_EQ(empty.glyphs[1].code, 32);
  // With no characters there is no widest advance to halve, so the space advances 0.
  EXPECT_EQ(empty.glyphs[1].advance, 0);
}

TEST(themes_font_description, other_texts_leave_the_font_unchanged) {
  struct s_case {
    const char* what;
    std::string text;
    const char* logged; // null: nothing
  };
  // Each case is refused with one warning: a root other than font; a missing, zero or non-numeric
  // cnt; a text of 10 << 20 spaces. An empty text is refused without a warning.
  const s_case cases[] = {
      {"another root", "<fnt cnt='1'><c code='65'/></fnt>", "no element 'font'"},
      {"no root", "<?xml version='1.0'?> just text", "no element 'font'"},
      {"count missing", "<font ascent='3'><c code='65'/></font>", "no character count"},
      {"count 0", "<font cnt='0' ascent='3'><c code='65'/></font>", "no character count"},
      {"count not a number", "<font cnt='x'><c code='65'/></font>", "no character count"},
      {"10 MB", "<font cnt='1'>" + std::string(10 << 20, ' ') + "</font>", "not a readable text"},
      {"empty", "", nullptr},
  };
  for (const s_case& c : cases) {
    s_log_capture log;
    s_recorded_font font;
    EXPECT_FALSE(read(font, c.text)) << c.what;
    // A refused text must not reach any setter or add any glyph: nothing is written before the
    // text is accepted.
    EXPECT_TRUE(font.calls.empty()) << c.what;
    EXPECT_TRUE(font.glyphs.empty()) << c.what;
    EXPECT_EQ(log.messages().size(), c.logged ? 1u : 0u) << c.what << "\n" << log.text();
    if (c.logged) {
      EXPECT_EQ(
          log.count_lines(std::string("|WARNING|\tFont description of 'test_font' not read: ") + c.logged),
          1u)
          << c.what << "\n"
          << log.text();
    }
  }
  s_recorded_font font;
  // A null text and a null font are refused as well.
  EXPECT_FALSE(read_font_description(&font, nullptr, 0));
  EXPECT_FALSE(read_font_description(nullptr, "<font cnt='1'/>", 15));
}
