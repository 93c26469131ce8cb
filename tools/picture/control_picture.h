#pragma once
#include <initializer_list>
#include <string>

#include "graphics/headless/s_headless_canvas.h"
#include "panelset/controls/i_gui_ctrl.h"
#include "tools/picture/png_reader.h"

// Control trees drawn through the real surface on a headless window: the
// pixels of panel tests and the pictures of docs/.
namespace s_core::s_picture {

// One frame as the application draws it: the canvas cleared to opaque black,
// then each control's paint in order (the root of the tree, then the
// tooltip). Returns the frame; empty when the canvas has no surface.
s_graph::s_rgba_image paint_controls(s_graph::s_headless_canvas& canvas,
                                     std::initializer_list<s_gui::i_gui_ctrl*> controls);
// The same, but only the frame's top left corner, `width` by `height`, is
// read back: controls drawn there cost little to read many times.
s_graph::s_rgba_image paint_controls(s_graph::s_headless_canvas& canvas,
                                     std::initializer_list<s_gui::i_gui_ctrl*> controls, int width,
                                     int height);

// How far two pictures differ: the pixels where any channel differs by more
// than the tolerance, and the largest difference of a channel. Pictures of
// different sizes differ in every pixel of the larger one.
struct s_picture_difference {
  long pixels = 0;
  int largest = 0;
};
s_picture_difference compare_pictures(const s_graph::s_rgba_image& drawn, const s_png_image& reference,
                                      int tolerance);

// Empty when a frame matches the reference picture in the PNG file up to the
// rasteriser's rounding (at most one pixel in 500 differs by more than 8 in
// a channel); a panel in the wrong place, size or look changes far more.
// Otherwise it says how far they differ (or why the reference cannot be
// read) and the frame is written to `drawn_copy` for a look.
std::string mismatch_with_reference(const s_graph::s_rgba_image& frame, const std::wstring& reference,
                                    const std::wstring& drawn_copy);

} // namespace s_core::s_picture
