// The font descriptions as the text they are handed out in: what the font
// reader and the text layout rely on (glyph count, codes, metrics, glyph
// rectangles inside their atlas and apart), and the atlases behind them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "shared/i_bitmap.h"
#include "themes/carbon/s_carbon_theme.h"
#include "themes/carbon/tests/expected_fonts.h"
#include "themes/carbon/tests/theme_ptr.h"

using namespace s_core;
using namespace s_core::s_resources;
using namespace s_core::s_test;

namespace {

// The fields are in the order of glyphs_of's capture groups: code, the r rectangle (left, top,
// right, bottom), then w, _o and o_.
struct s_glyph {
  int code, left, top, right, bottom, advance, before, after;
};

// Matches only char elements whose attributes come in exactly this order and form. Any other
// element is skipped here, and the first test catches it by counting every "<char " in the text.
std::vector<s_glyph> glyphs_of(const std::string& xml) {
  std::vector<s_glyph> glyphs;
  const std::regex element(
      R"re(<char code="(\d+)" r="(\d+),(\d+),(\d+),(\d+)" w="(-?\d+)" _o="(-?\d+)" o_="(-?\d+)"/>)re");
  for (std::sregex_iterator it(xml.begin(), xml.end(), element), end; it != end; ++it) {
    const std::smatch& m = *it;
    glyphs.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]),
                      std::stoi(m[6]), std::stoi(m[7]), std::stoi(m[8])});
  }
  return glyphs;
}

// Each test gets a new theme, initialised at variant 0 (day).
class font_descriptions : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(m_theme->init(0)); }

  theme_ptr m_theme{new s_carbon_theme()};
};

// A which of 0 to 3 keeps that byte of each RGBA pixel; 4 keeps the three colour bytes. A pixel
// (10, 20, 30, 40) gives 40 for which 3 and 10, 20, 30 for which 4. free_pixels comes first so
// that export_pixels builds the pixels afresh as RGBA.
std::vector<uint8_t> channel(i_bitmap_resource* picture, size_t which) {
  picture->free_pixels();
  EXPECT_TRUE(picture->export_pixels(s_graph::pf_rgba, 0, 0, picture->width(), picture->height()));
  int size = 0;
  const uint8_t* p = picture->pixels(&size);
  std::vector<uint8_t> out;
  for (int i = 0; i < size; i += 4)
    for (size_t c = 0; c < 4; ++c)
      if (which == 4 ? c < 3 : c == which)
        out.push_back(p[size_t(i) + c]);
  return out;
}

// Not a byte index: used as channel's selector for all three colour bytes.
constexpr size_t colour_bytes = 4;
constexpr size_t alpha_byte = 3;

} // namespace

TEST_F(font_descriptions, hold_the_glyph_counts_codes_and_metrics_in_plain_ascii) {
  for (const s_expected_font& e : expected_fonts) {
    const std::string name(e.name, e.name + wcslen(e.name));
    SCOPED_TRACE(name);
    int length = -1;
    const char* text = m_theme->font_xml(e.name, &length);
    ASSERT_NE(text, nullptr);
    // The length equals strlen, so the text holds no NUL before its end.
    ASSERT_EQ(size_t(length), strlen(text));
    const std::string xml(text, size_t(length));
    // rfind from 0 finds the declaration only at the very start.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u);
    for (char c : xml)
      ASSERT_TRUE(c > 0) << "a byte outside ASCII";
    // The font element must carry these attributes in exactly this order and spelling.
    EXPECT_NE(xml.find("<font img=\"" + name + "\" cnt=\"" + std::to_string(e.glyphs) + "\" ascent=\"" +
                       std::to_string(e.ascent) + "\" descent=\"" + std::to_string(e.descent) +
                       "\" leading=\"" + std::to_string(e.leading) + "\">"),
              std::string::npos);
    const std::vector<s_glyph> glyphs = glyphs_of(xml);
    std::vector<int> codes;
    for (const s_glyph& g : glyphs)
      codes.push_back(g.code);
    // The lists are compared in order, so the char elements must run in ascending code order, as
    // listed.
    EXPECT_EQ(codes, code_list(e.codes));
    // Every element is one the reader reads in full.
    size_t elements = 0;
    for (size_t at = xml.find("<char "); at != std::string::npos; at = xml.find("<char ", at + 1))
      ++elements;
    EXPECT_EQ(elements, glyphs.size());
  }
  // An unknown name gives null, and a null length pointer is accepted.
  EXPECT_EQ(m_theme->font_xml(L"no_such_font", nullptr), nullptr);
}

TEST_F(font_descriptions, glyph_rectangles_lie_apart_inside_their_atlas_and_keep_the_pen_whole) {
  for (const s_expected_font& e : expected_fonts) {
    SCOPED_TRACE(std::string(e.name, e.name + wcslen(e.name)));
    i_bitmap_resource* atlas = m_theme->bitmap_resource(e.name);
    ASSERT_NE(atlas, nullptr);
    const std::vector<s_glyph> glyphs = glyphs_of(m_theme->font_xml(e.name, nullptr));
    ASSERT_FALSE(glyphs.empty());
    for (size_t i = 0; i < glyphs.size(); ++i) {
      const s_glyph& g = glyphs[i];
      // Rectangles are half-open, so right may equal the atlas width and bottom its height.
      ASSERT_TRUE(0 <= g.left && g.left < g.right && g.right <= atlas->width()) << g.code;
      ASSERT_TRUE(0 <= g.top && g.top < g.bottom && g.bottom <= atlas->height()) << g.code;
      // One cell height for the whole font, so lines of text stay level.
      EXPECT_EQ(g.bottom - g.top, glyphs[0].bottom - glyphs[0].top) << g.code;
      // The layout moves the pen by 2 x before + advance + after: a glyph
      // starting before the pen still moves it on by a positive advance.
      EXPECT_GT(2 * g.before + g.advance + g.after, 0) << g.code;
      // The glyph never starts after the pen.
      EXPECT_LE(g.before, 0) << g.code;
      // Every pair is checked: sys_font's 315 glyphs make 49,455 pairs. Two rectangles are apart
      // when one axis separates them, and shared edges (right equal to left) count as apart.
      for (size_t j = i + 1; j < glyphs.size(); ++j) {
        const s_glyph& h = glyphs[j];
        const bool apart = g.right <= h.left || h.right <= g.left || g.bottom <= h.top || h.bottom <= g.top;
        ASSERT_TRUE(apart) << g.code << " overlaps " << h.code;
      }
    }
  }
}

TEST_F(font_descriptions, an_outlined_atlas_is_the_same_colour_seen_through_a_wider_mask) {
  for (const wchar_t* name : {L"sns_font_18", L"sns_font_36", L"sns_font_72"}) {
    SCOPED_TRACE(std::string(name, name + wcslen(name)));
    i_bitmap_resource* text = m_theme->bitmap_resource(name);
    i_bitmap_resource* outline = m_theme->bitmap_resource((std::wstring(name) + L"_conture").c_str());
    ASSERT_TRUE(text && outline);
    // Both pictures have the same colour bytes; only their alpha differs.
    EXPECT_EQ(channel(text, colour_bytes), channel(outline, colour_bytes));
    const std::vector<uint8_t> text_alpha = channel(text, alpha_byte);
    const std::vector<uint8_t> outline_alpha = channel(outline, alpha_byte);
    EXPECT_NE(text_alpha, outline_alpha);
    // The outline surrounds the glyph: it covers every pixel the glyph covers.
    size_t wider = 0;
    for (size_t i = 0; i < text_alpha.size(); ++i) {
      // At each pixel the outline's alpha is at least the glyph's.
      ASSERT_GE(outline_alpha[i], text_alpha[i]) << "pixel " << i;
      wider += outline_alpha[i] > text_alpha[i];
    }
    // More than one pixel in fifty must be wider; a 10,000-pixel atlas needs over 200. The
    // division is integer.
    EXPECT_GT(wider, text_alpha.size() / 50);
  }
}

TEST_F(font_descriptions, every_glyph_is_inked_in_its_cell_and_only_there) {
  // The sys_font's code 127 is a control character, drawn as the font's box
  // for a missing glyph; every cell holds ink, and nothing lies outside cells.
  for (const s_expected_font& e : expected_fonts) {
    SCOPED_TRACE(std::string(e.name, e.name + wcslen(e.name)));
    i_bitmap_resource* atlas = m_theme->bitmap_resource(e.name);
    const std::vector<uint8_t> alpha = channel(atlas, alpha_byte);
    // The alpha is stored row by row, so pixel (x, y) is at y * width + x.
    const int width = atlas->width();
    std::vector<bool> in_cell(alpha.size());
    for (const s_glyph& g : glyphs_of(m_theme->font_xml(e.name, nullptr))) {
      unsigned ink = 0;
      for (int y = g.top; y < g.bottom; ++y)
        for (int x = g.left; x < g.right; ++x) {
          in_cell[size_t(y * width + x)] = true;
          ink += alpha[size_t(y * width + x)];
        }
      // The sum of alpha over the cell; one covered pixel is enough.
      EXPECT_GT(ink, 0u) << "no ink for " << g.code;
    }
    for (size_t i = 0; i < alpha.size(); ++i) {
      // Reports x and y from the flat index: with width 256, index 600 is 88,2.
      if (!in_cell[i]) {
        ASSERT_EQ(alpha[i], 0) << "ink outside every cell at " << i % size_t(width) << ","
                               << i / size_t(width);
      }
    }
  }
}
