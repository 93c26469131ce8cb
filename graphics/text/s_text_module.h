#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "shared/i_text.h"

namespace s_core::s_graph {

// A text laid out with a font; holds one reference to the font and one quad
// and one glyph pointer per character. The glyph pointers point into the
// font held, so they are looked up again whenever the font changes.
class s_text_module final : public i_text {
public:
  ~s_text_module() override;

  i_font* set_font(i_font* font) override;
  i_font* font() override { return m_font; }
  const wchar_t* text() override { return m_text.c_str(); }
  int quad_count() override { return int(m_quads.size()); }
  bool get_quad_corners(float* corners, unsigned index) override;
  s_rectf bounds() override { return m_bounds; }
  float char_top(int index) override;
  float char_width(int index) override;
  float text_width() override;
  void move_by(float dx, float dy) override;
  void move_to(float x, float y) override;
  void align_h(int mode, float x, float width) override;
  void align_v(int mode, float y, float height) override;
  void layout(const wchar_t* text, const s_rectf* rect, float scale) override;
  void update_bounds() override;
  void reserved(int, int, int) override {}
  void draw(i_double_buffer* surface, int, const tpl_s_color<uint8_t>* color) override;
  void draw_outlined(i_double_buffer* surface, int, const tpl_s_color<uint8_t>* text,
                     const tpl_s_color<uint8_t>* outline) override;

private:
  void look_up_glyphs();
  // Places characters [first, end) from pen (x, y): y is the middle of
  // every quad.
  void place(size_t first, size_t end, float x, float y);
  void shift(size_t first, size_t end, float dx, float dy);
  // Whether there is anything to draw: a font, quads, and a glyph for at
  // least one of them.
  bool drawable() const;
  void draw_atlas(i_double_buffer* surface, i_bitmap* atlas, const tpl_s_color<uint8_t>* color);

  i_font* m_font = nullptr; // one reference
  std::wstring m_text;
  std::vector<const s_font_glyph*> m_glyphs;
  std::vector<s_glyph_quad> m_quads;
  size_t m_glyphs_found = 0; // characters with a glyph
  s_rectf m_bounds;
  s_rectf m_rect;
  float m_scale = 1.0f;
};

} // namespace s_core::s_graph
