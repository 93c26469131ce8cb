#pragma once
#include <initializer_list>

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

// How far two pictures differ: the pixels where any channel differs by more
// than the tolerance, and the largest difference of a channel. Pictures of
// different sizes differ in every pixel of the larger one.
struct s_picture_difference {
  long pixels = 0;
  int largest = 0;
};
s_picture_difference compare_pictures(const s_graph::s_rgba_image& drawn, const s_png_image& reference,
                                      int tolerance);

} // namespace s_core::s_picture
