#pragma once
#include <cstdint>

#include "shared/export.h"
#include "shared/i_bitmap.h"
#include "shared/i_ref.h"

namespace s_core::s_graph {

// One character of a bitmap font: its cell in the atlas (texels from the
// atlas's upper-left corner), the size of its quad at scale 1, and the pen
// movement around it.
struct s_font_glyph {
  int32_t code = 0; // the character code (a UTF-16 value)
  float atlas_x = 0;
  float atlas_y = 0;
  float atlas_width = 0;
  float atlas_height = 0;
  float width = 0;
  float height = 0;
  float advance = 0;
  float before = 0; // space before the character
  float after = 0;  // space after it
};

// A bitmap font: a glyph atlas drawn in the text colour, an optional outline
// atlas of the same layout drawn underneath, metrics and one glyph per code.
// Filled by the theme manager; UI thread only.
class i_font : public i_ref {
public:
  virtual const char* name() = 0;
  // ascent + descent + leading.
  virtual float line_height() = 0;
  // The glyph of a code. ',' is drawn as '.', and so is every code the font
  // lacks; null only when the font has no '.' either. The glyph stays where
  // it is while the font lives (add_glyph replaces it in place).
  virtual const s_font_glyph* glyph(int code) = 0;
  // The atlases, no reference added; the outline may be null.
  virtual i_bitmap* text_bitmap() = 0;
  virtual i_bitmap* outline_bitmap() = 0;
  virtual float ascent() = 0;
  virtual float leading() = 0;
  virtual float descent() = 0;
  virtual void set_name(const char* name) = 0;
  // Each lets the atlas held go, keeps the new one (or none) with a
  // reference added, and returns it.
  virtual i_bitmap* set_text_bitmap(i_bitmap* bitmap) = 0;
  virtual i_bitmap* set_outline_bitmap(i_bitmap* bitmap) = 0;
  // Stores a copy under its code, replacing an earlier glyph of that code.
  virtual void add_glyph(const s_font_glyph* glyph) = 0;
  virtual void set_ascent(float ascent) = 0;
  virtual void set_descent(float descent) = 0;
  virtual void set_leading(float leading) = 0;
};

// An empty font (no glyphs, metrics 0, no atlases) with reference count 1;
// null when memory runs out.
KVR_EXPORT i_font* create_font();

} // namespace s_core::s_graph
