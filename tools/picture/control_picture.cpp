/*
 * Draws control trees through the headless canvas and measures how a drawn frame differs from a
 * reference PNG. `paint_controls` clears the surface, paints each non-null control in list order,
 * so later controls land on top of earlier ones, and reads back the requested corner.
 * `mismatch_with_reference` reads the PNG with `read_png`, compares it with `compare_pictures` at
 * a tolerance of 8, and writes the frame with `write_png` only when too many pixels differ.
 */
#include "tools/picture/control_picture.h"

#include <algorithm>
#include <cstdlib>

#include "platform/utf16.h"
#include "tools/picture/png_writer.h"

namespace s_core::s_picture {

s_graph::s_rgba_image paint_controls(s_graph::s_headless_canvas& canvas,
                                     std::initializer_list<s_gui::i_gui_ctrl*> controls) {
  // Reads back the whole render target, so the frame is the canvas's full size.
  return paint_controls(canvas, controls, canvas.target().width(), canvas.target().height());
}

s_graph::s_rgba_image paint_controls(s_graph::s_headless_canvas& canvas,
                                     std::initializer_list<s_gui::i_gui_ctrl*> controls, int width,
                                     int height) {
  s_graph::i_double_buffer* surface = canvas.surface();
  if (!surface)
    return {};
  surface->clear();
  for (s_gui::i_gui_ctrl* control : controls)
    if (control)
      control->paint(surface);
  return canvas.frame(width, height);
}

s_picture_difference compare_pictures(const s_graph::s_rgba_image& drawn, const s_png_image& reference,
                                      int tolerance) {
  // Different sizes count every pixel of the larger picture as differing, at the worst value: 4x3
  // against 5x3 gives 15 pixels and 255.
  if (drawn.width != reference.width || drawn.height != reference.height)
    return {long(std::max(drawn.width * drawn.height, reference.width * reference.height)), 255};
  s_picture_difference difference;
  // Bounded by both buffers, so a short pixel vector ends the comparison instead of reading past
  // it.
  for (size_t at = 0; at + 4 <= drawn.pixels.size() && at + 4 <= reference.rgba.size(); at += 4) {
    int worst = 0;
    for (size_t c = 0; c < 4; ++c)
      worst = std::max(worst, std::abs(int(drawn.pixels[at + c]) - int(reference.rgba[at + c])));
    difference.largest = std::max(difference.largest, worst);
    if (worst > tolerance)
      ++difference.pixels;
  }
  return difference;
}

std::string mismatch_with_reference(const s_graph::s_rgba_image& frame, const std::wstring& reference,
                                    const std::wstring& drawn_copy) {
  s_png_image expected;
  std::wstring error;
  if (!read_png(reference, expected, error))
    return s_platform::to_utf8(error);
  const s_picture_difference difference = compare_pictures(frame, expected, 8);
  // The allowance uses integer division: a 720x504 frame may have 725 differing pixels, and a
  // frame under 500 pixels may have none.
  if (difference.pixels <= long(frame.width) * frame.height / 500)
    return {};
  // The write's result is not checked; the message names the copy either way.
  write_png(drawn_copy, frame.width, frame.height, frame.pixels.data(), error);
  return std::to_string(difference.pixels) + " pixels differ (largest channel difference " +
         std::to_string(difference.largest) + "); the drawn picture is " + s_platform::to_utf8(drawn_copy);
}

} // namespace s_core::s_picture
