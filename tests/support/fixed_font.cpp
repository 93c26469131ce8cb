/*
 * Builds a font of equal cells laid side by side along the atlas top, so with advance 8 and "ab",
 * 'b' sits at x 8.
 */
#include "tests/support/fixed_font.h"

namespace s_core::s_test {
using namespace s_graph;

i_font* create_fixed_font(std::wstring_view chars, float advance, float height, i_bitmap* text_atlas,
                          i_bitmap* outline_atlas) {
  i_font* font = create_font();
  font->set_name("fixed");
  font->set_ascent(height / 2);
  font->set_descent(height / 2);
  font->set_text_bitmap(text_atlas);
  font->set_outline_bitmap(outline_atlas);
  float x = 0;
  for (const wchar_t c : chars) {
    const s_font_glyph glyph{int32_t(c), x, 0, advance, height, advance, height, advance, 0, 0};
    font->add_glyph(&glyph);
    x += advance;
  }
  // Newline and space are added afterwards, with empty atlas cells, only when chars lacks them.
  for (const s_font_glyph& extra : {s_font_glyph{10, 0, 0, 0, 0, advance, height, 0, 0, 0},
                                    s_font_glyph{32, 0, 0, 0, 0, advance, height, advance / 2, 0, 0}})
    if (chars.find(wchar_t(extra.code)) == std::wstring_view::npos)
      font->add_glyph(&extra);
  return font;
}

} // namespace s_core::s_test
