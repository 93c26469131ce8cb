#pragma once
// Reading a screenshot of the display program: texts found by their shape,
// drawn beforehand with the theme's own fonts through the headless surface,
// and the columns of an echogram that echo lines have filled.
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/headless/s_headless_canvas.h"
#include "panelset/controls/i_gui_window.h"
#include "shared/i_font.h"
#include "tools/picture/png_reader.h"

namespace s_core::s_test {

struct s_spot_xy {
  int x = 0, y = 0;
};

// A text as drawn: how much of each pixel its glyphs cover (0 to 1), where
// it must differ from them (its outline, or for plain text anything clear of
// the glyphs), for outlined text where the glyphs and the outline together
// cover the pixel fully (its colour is theirs, blended by the cover), and
// the pixel of its thickest stroke, which shows the text's colour.
struct s_text_shape {
  std::wstring text;
  int width = 0, height = 0;
  std::vector<float> cover; // rows top-down
  std::vector<bool> ground; // likewise
  std::vector<bool> solid;  // likewise
  bool outlined = false;
  s_spot_xy core;
  s_spot_xy origin; // the box's top left corner in the frame it was drawn in
  float at(int x, int y) const { return cover[size_t(y) * size_t(width) + size_t(x)]; }
  bool ground_at(int x, int y) const { return ground[size_t(y) * size_t(width) + size_t(x)]; }
  bool solid_at(int x, int y) const { return solid[size_t(y) * size_t(width) + size_t(x)]; }
};

// The shapes are drawn on a headless canvas of their own.
class s_text_shapes {
public:
  s_text_shapes();
  bool ready() { return m_canvas.surface() != nullptr; }

  // The texts of a data panel of the panel library as it draws them at
  // this size, in whatever place and scale its labels give them: what its
  // text colour covers (the panel drawn in white text and in black; all
  // else cancels out). The panel keeps the text colour black.
  s_text_shape panel_texts(s_gui::i_gui_window* panel, int width, int height);
  // The bottom depth over a channel view, as its depth panel draws it in a
  // room `room` pixels wide (the value outlined, at the scale that room
  // gives it, never below `least_line`, the scale labels' line height, where
  // that is given); the unit is left out.
  s_text_shape depth_readout(s_graph::i_font* value_font, s_graph::i_font* unit_font, double depth, int room,
                             float least_line = 0);
  // A channel view's caption as its label draws it in a room `room` pixels
  // wide (outlined, on one line, smaller and then cut where it is wider).
  s_text_shape caption(s_graph::i_font* font, const std::wstring& text, int room);

private:
  s_text_shape shape_of(const s_graph::s_rgba_image& frame, const std::wstring& text, bool outlined);

  s_graph::s_headless_canvas m_canvas;
};

struct s_area {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// Where the shape appears in the screenshot within the area (which holds
// the whole shape): every top-left corner at which the pixels its glyphs
// cover fully have one colour (the text's, whatever the display's scheme
// makes it), and its outline (outlined text) or the pixels close to its
// glyphs that they do not touch (plain text) another; every other pixel the
// text and its outline cover (outlined text), or of its box (plain text),
// is their blend. Shapes are drawn by the panel code that draws the screen,
// so they match pixel for pixel.
std::vector<s_spot_xy> find_text(const s_picture::s_png_image& screen, const s_text_shape& shape,
                                 const s_area& area);

// Runs of neighbouring columns, at least `min_width` wide, in which nearly
// every pixel between rows top and bottom has an echo colour (a clear hue:
// neither the white or black of the view nor the grey of the panels).
struct s_column_run {
  int left = 0, width = 0;
};
std::vector<s_column_run> echo_columns(const s_picture::s_png_image& screen, int top, int bottom,
                                       int min_width);

} // namespace s_core::s_test
