#include "graphics/text/s_text_module.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace s_core::s_graph {
namespace {

constexpr int space = 32;
constexpr int newline = 10;

float pen_advance(const s_font_glyph* g) {
  return g ? g->before + g->advance + g->after : 0.0f;
}

} // namespace

i_text* create_text() {
  return new (std::nothrow) s_text_module();
}

s_text_module::~s_text_module() {
  safe_release(m_font);
}

i_font* s_text_module::set_font(i_font* font) {
  if (font)
    font->add_ref(); // first: the new font may be the one held
  safe_release(m_font);
  m_font = font;
  look_up_glyphs();
  return font;
}

void s_text_module::look_up_glyphs() {
  m_glyphs_found = 0;
  for (size_t i = 0; i < m_text.size(); ++i) {
    m_glyphs[i] = m_font ? m_font->glyph(int(m_text[i])) : nullptr;
    m_glyphs_found += m_glyphs[i] != nullptr;
  }
}

bool s_text_module::get_quad_corners(float* corners, unsigned index) {
  if (!corners || index >= m_quads.size())
    return false;
  for (int c = 0; c < 4; ++c) {
    corners[2 * c] = m_quads[index].corner[c].x;
    corners[2 * c + 1] = m_quads[index].corner[c].y;
  }
  return true;
}

float s_text_module::char_top(int index) {
  if (!m_font || index < 0 || size_t(index) >= m_quads.size())
    return 0;
  const s_font_glyph* g = m_glyphs[size_t(index)];
  const float height = g ? g->height : 0.0f;
  return m_quads[size_t(index)].corner[1].y + (height / 2 - m_font->ascent()) * m_scale;
}

float s_text_module::char_width(int index) {
  if (index < 0 || size_t(index) >= m_glyphs.size())
    return 0;
  return pen_advance(m_glyphs[size_t(index)]) * m_scale;
}

float s_text_module::text_width() {
  float width = 0;
  for (const s_font_glyph* g : m_glyphs)
    width += pen_advance(g);
  return width * m_scale;
}

void s_text_module::shift(size_t first, size_t end, float dx, float dy) {
  for (size_t i = first; i < end; ++i)
    for (auto& corner : m_quads[i].corner) {
      corner.x += dx;
      corner.y += dy;
    }
}

void s_text_module::move_by(float dx, float dy) {
  shift(0, m_quads.size(), dx, dy);
}

void s_text_module::move_to(float x, float y) {
  move_by(x - m_rect.x, y - m_rect.y);
  m_rect.x = x;
  m_rect.y = y;
}

void s_text_module::align_h(int mode, float x, float width) {
  if (mode < -1 || mode > 1)
    return;
  // A line is a run of quads whose tops are level.
  for (size_t first = 0, end = 0; first < m_quads.size(); first = end) {
    for (end = first + 1; end < m_quads.size() && m_quads[end].corner[1].y == m_quads[first].corner[1].y;)
      ++end;
    const float left = m_quads[first].corner[1].x;
    const float right = m_quads[end - 1].corner[3].x;
    const float dx = mode == 1    ? x + width - right
                     : mode == -1 ? x - left
                                  : x + width / 2 - (left + right) / 2;
    shift(first, end, dx, 0);
  }
}

void s_text_module::align_v(int mode, float y, float height) {
  if (mode < -1 || mode > 1 || m_quads.empty())
    return;
  const float top = m_quads.front().corner[1].y;
  const float bottom = m_quads.back().corner[0].y;
  const float dy = mode == 1    ? y + height - bottom
                   : mode == -1 ? y - top
                                : y + height / 2 - (top + bottom) / 2;
  move_by(0, dy);
}

void s_text_module::place(size_t first, size_t end, float x, float y) {
  const float s = m_scale;
  for (size_t i = first; i < end; ++i) {
    s_glyph_quad& q = m_quads[i];
    const s_font_glyph* g = m_glyphs[i];
    if (!g) {
      q = s_glyph_quad{}; // an empty quad at the pen: draws nothing, moves nothing
      for (auto& corner : q.corner)
        corner = {x, y};
      continue;
    }
    // The before space moves the pen here and once more in the advance: the
    // themes' font metrics are made for that.
    x += s * g->before;
    const float x1 = x + s * g->width;
    const float top = y - s * g->height / 2, bottom = y + s * g->height / 2;
    const float u0 = g->atlas_x, u1 = g->atlas_x + g->atlas_width;
    const float v0 = g->atlas_y, v1 = g->atlas_y + g->atlas_height;
    q.corner[0] = {x, bottom};
    q.corner[1] = {x, top};
    q.corner[2] = {x1, bottom};
    q.corner[3] = {x1, top};
    q.u[0] = q.u[1] = u0;
    q.u[2] = q.u[3] = u1;
    q.v[0] = q.v[2] = v1;
    q.v[1] = q.v[3] = v0;
    x += s * pen_advance(g);
  }
}

void s_text_module::layout(const wchar_t* text, const s_rectf* rect, float scale) {
  if (!rect)
    return;
  m_scale = scale;
  m_rect = *rect;
  if (!m_font)
    return;
  if (!text)
    text = L"";
  if (m_text != text) {
    m_text = text;
    m_glyphs.resize(m_text.size());
    m_quads.resize(m_text.size());
  }
  look_up_glyphs();

  const float s = scale;
  const float line_height = s * m_font->line_height();
  const size_t length = m_text.size();
  float pen_y = rect->y + s * m_font->ascent();
  size_t line_start = 0;
  float line_width = 0;
  for (size_t i = 0; i < length;) {
    // The next word runs up to and including a space or a newline.
    size_t next = i;
    float word = 0;
    int ending = 0;
    while (next < length) {
      const s_font_glyph* g = m_glyphs[next++];
      word += pen_advance(g);
      if (g && (g->code == space || g->code == newline)) {
        ending = g->code;
        break;
      }
    }
    word *= s;

    if (line_width + word > rect->width || ending != space) {
      if (ending == space) {
        // A word that does not fit. One that starts the line (nothing before
        // its space to stand in for the line's trailing space) stays and
        // overruns the rectangle.
        if (i - line_start < 2) {
          line_width += word;
          i = next;
          continue;
        }
        // The line so far; its trailing space takes the place of the
        // character before it, so it adds nothing to the line's extent. The
        // word begins the next line.
        place(line_start, i, rect->x, pen_y);
        m_quads[i - 1] = m_quads[i - 2];
        line_start = i;
        line_width = word;
      } else {
        // A newline, or the end of the text: the line with this word, even
        // when the last word does not fit.
        place(line_start, next, rect->x, pen_y);
        if (ending == newline) {
          // The newline ends its line and takes no room in it: the fonts
          // give it a glyph's size, drawn blank, which would widen the line
          // and shift it when aligned. Its quad shrinks to nothing where
          // the line's last character ends.
          s_glyph_quad& q = m_quads[next - 1];
          const float x = next - 1 > line_start ? m_quads[next - 2].corner[2].x : q.corner[0].x;
          for (auto& corner : q.corner)
            corner.x = x;
        }
        line_start = next;
        line_width = 0;
      }
      pen_y += line_height;
    } else {
      line_width += word;
    }
    i = next;
  }
  if (line_start < length)
    place(line_start, length, rect->x, pen_y);
}

void s_text_module::update_bounds() {
  if (m_quads.empty()) {
    m_bounds = {};
    return;
  }
  float left = m_quads.front().corner[0].x, right = left;
  float top = m_quads.front().corner[0].y, bottom = top;
  for (const auto& q : m_quads)
    for (const auto& corner : q.corner) {
      left = std::min(left, corner.x);
      right = std::max(right, corner.x);
      top = std::min(top, corner.y);
      bottom = std::max(bottom, corner.y);
    }
  m_bounds = {left, top, right - left, bottom - top};
}

bool s_text_module::drawable() const {
  return m_font && !m_quads.empty() && m_glyphs_found > 0;
}

void s_text_module::draw_atlas(i_double_buffer* surface, i_bitmap* atlas, const tpl_s_color<uint8_t>* color) {
  // The surface takes at most INT16_MAX quads a call.
  for (size_t first = 0; first < m_quads.size(); first += INT16_MAX)
    surface->draw_quads(atlas, &m_quads[first], int16_t(std::min<size_t>(INT16_MAX, m_quads.size() - first)),
                        color);
}

void s_text_module::draw(i_double_buffer* surface, int, const tpl_s_color<uint8_t>* color) {
  if (!surface || !drawable())
    return;
  if (i_bitmap* atlas = m_font->text_bitmap())
    draw_atlas(surface, atlas, color);
}

void s_text_module::draw_outlined(i_double_buffer* surface, int, const tpl_s_color<uint8_t>* text,
                                  const tpl_s_color<uint8_t>* outline) {
  if (!surface || !drawable())
    return;
  if (i_bitmap* atlas = m_font->outline_bitmap())
    draw_atlas(surface, atlas, outline);
  if (i_bitmap* atlas = m_font->text_bitmap())
    draw_atlas(surface, atlas, text);
}

} // namespace s_core::s_graph
