#include "graphics/text/s_font.h"

#include <new>

namespace s_core::s_graph {
namespace {

// Stands in for every code the font lacks: a font without a comma shows
// one as a full stop, the mark nearest to it.
constexpr int full_stop = 46;

} // namespace

i_font* create_font() {
  return new (std::nothrow) s_font();
}

s_font::~s_font() {
  safe_release(m_text);
  safe_release(m_outline);
}

i_bitmap* s_font::hold(i_bitmap*& held, i_bitmap* bitmap) {
  if (bitmap)
    bitmap->add_ref(); // first: the new atlas may be the one held
  safe_release(held);
  held = bitmap;
  return bitmap;
}

const s_font_glyph* s_font::glyph(int code) {
  if (code >= 0 && code < direct_codes)
    return m_direct[size_t(code)] ? m_direct[size_t(code)] : m_direct[full_stop];
  const auto it = m_glyphs.find(code);
  return it == m_glyphs.end() ? m_direct[full_stop] : &it->second;
}

void s_font::add_glyph(const s_font_glyph* glyph) {
  if (!glyph)
    return;
  const s_font_glyph& stored = m_glyphs[glyph->code] = *glyph;
  if (glyph->code >= 0 && glyph->code < direct_codes)
    m_direct[size_t(glyph->code)] = &stored;
}

} // namespace s_core::s_graph
