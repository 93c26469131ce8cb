#pragma once
#include <cstdint>

#include "platform/gdi_bitmap.h"
#include "shared/i_ref.h"

namespace s_core::s_resources {

// The result of loading a picture: code 0 for success, otherwise four letters
// read high byte first ("FBCO"), with a detail number that the code defines.
struct s_bitmap_error {
  uint32_t code = 0;
  int32_t detail = 0;
};

// A picture on the CPU side: a 24-bit (or 8-bit indexed) bitmap with its size
// and, optionally, an alpha mask of another bitmap, exported rectangle by
// rectangle as tightly packed bytes for GL textures.
class i_bitmap_resource : public i_ref {
public:
  // Exports the rectangle (x, y, width, height), rows top-down, in format 5
  // (R, G, B) or 6 (R, G, B, A; A is the mask's red channel, 255 without a
  // mask). A buffer of the same format and rectangle is kept and not made
  // again. False for another format or a rectangle not inside the picture.
  virtual bool export_pixels(int format, int x, int y, int width, int height) = 0;
  // The exported bytes and their count; null (and 0) when nothing is exported.
  virtual const uint8_t* pixels(int* size) = 0;
  virtual void free_pixels() = 0;
  // The colour bitmap, borrowed.
  virtual s_platform::h_bitmap hbitmap() = 0;
  // Stretches the colour bitmap to width x height (halftone); a mask keeps
  // its size and so no longer applies. Nothing changes when the new picture
  // cannot be made; `error` is not written.
  virtual void stretch(int width, int height, s_bitmap_error* error) = 0;
  virtual int width() = 0;
  virtual int height() = 0;
  // Whether the picture has an alpha mask.
  virtual bool has_alpha() = 0;
};

} // namespace s_core::s_resources
