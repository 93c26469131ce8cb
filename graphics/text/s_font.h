#pragma once
#include <array>
#include <map>
#include <string>

#include "shared/i_font.h"

namespace s_core::s_graph {

// A bitmap font; holds one reference to each atlas.
class s_font final : public i_font {
public:
  ~s_font() override;

  const char* name() override { return m_name.c_str(); }
  float line_height() override { return m_ascent + m_descent + m_leading; }
  const s_font_glyph* glyph(int code) override;
  i_bitmap* text_bitmap() override { return m_text; }
  i_bitmap* outline_bitmap() override { return m_outline; }
  float ascent() override { return m_ascent; }
  float leading() override { return m_leading; }
  float descent() override { return m_descent; }
  void set_name(const char* name) override { m_name = name ? name : ""; }
  i_bitmap* set_text_bitmap(i_bitmap* bitmap) override { return hold(m_text, bitmap); }
  i_bitmap* set_outline_bitmap(i_bitmap* bitmap) override { return hold(m_outline, bitmap); }
  void add_glyph(const s_font_glyph* glyph) override;
  void set_ascent(float ascent) override { m_ascent = ascent; }
  void set_descent(float descent) override { m_descent = descent; }
  void set_leading(float leading) override { m_leading = leading; }

private:
  // Codes below this (Latin and Cyrillic, the display's languages) are
  // looked up directly, the rest in the map.
  static constexpr int direct_codes = 0x500;

  static i_bitmap* hold(i_bitmap*& held, i_bitmap* bitmap);

  std::string m_name;
  float m_ascent = 0;
  float m_descent = 0;
  float m_leading = 0;
  i_bitmap* m_text = nullptr;                               // one reference
  i_bitmap* m_outline = nullptr;                            // one reference, or null
  std::map<int, s_font_glyph> m_glyphs;                     // nodes stay put: callers keep glyph pointers
  std::array<const s_font_glyph*, direct_codes> m_direct{}; // into m_glyphs
};

} // namespace s_core::s_graph
