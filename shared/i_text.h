#pragma once
#include "shared/export.h"
#include "shared/graph_types.h"
#include "shared/i_double_buffer.h"
#include "shared/i_font.h"

namespace s_core::s_graph {

// A wide text laid out in a rectangle with a font: word wrap, alignment, and
// drawing as one textured quad per character. Not reference-counted: its
// creator owns it and deletes it. UI thread only.
class i_text {
public:
  virtual ~i_text() = default;

  // Lets the font held go and keeps the new one (or none) with a reference
  // added; returns it.
  virtual i_font* set_font(i_font* font) = 0;
  virtual i_font* font() = 0;
  // The text of the last layout.
  virtual const wchar_t* text() = 0;
  // One quad per character.
  virtual int quad_count() = 0;
  // The eight corner coordinates of a quad (x, y of corners 0 lower-left,
  // 1 upper-left, 2 lower-right, 3 upper-right); false when out of range.
  virtual bool get_quad_corners(float* corners, unsigned index) = 0;
  // As the last update_bounds found them.
  virtual s_rectf bounds() = 0;
  // The top of the line box of a character (its line's pen y minus the
  // scaled ascent); 0 out of range.
  virtual float char_top(int index) = 0;
  // (before + advance + after) of a character at the layout's scale; 0 out
  // of range or without a glyph.
  virtual float char_width(int index) = 0;
  virtual float text_width() = 0;
  virtual void move_by(float dx, float dy) = 0;
  // Moves the quads so that the layout rectangle's origin comes to (x, y).
  virtual void move_to(float x, float y) = 0;
  // Each line on its own: -1 left at x, 0 centred in x + width / 2, 1 right
  // at x + width. Other modes change nothing.
  virtual void align_h(int mode, float x, float width) = 0;
  // The whole block: -1 top at y, 0 centred, 1 bottom at y + height.
  virtual void align_v(int mode, float y, float height) = 0;
  // Lays the text out in the rectangle at a scale, wrapping at its width
  // after a space; a newline ends a line. The last word is never wrapped, nor
  // one that starts a line (it overruns the rectangle). Needs a font.
  virtual void layout(const wchar_t* text, const s_rectf* rect, float scale) = 0;
  // bounds := the smallest rectangle holding every quad.
  virtual void update_bounds() = 0;
  virtual void reserved(int, int, int) = 0;
  // The quads from the text atlas in the colour. The int is not used.
  virtual void draw(i_double_buffer* surface, int, const tpl_s_color<uint8_t>* color) = 0;
  // The outline atlas (when the font has one) in the outline colour, then
  // the text atlas in the text colour over it.
  virtual void draw_outlined(i_double_buffer* surface, int, const tpl_s_color<uint8_t>* text,
                             const tpl_s_color<uint8_t>* outline) = 0;
};

// An empty text object owned by the caller; null when memory runs out.
KVR_EXPORT i_text* create_text();

} // namespace s_core::s_graph
