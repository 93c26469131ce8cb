/*
 * Copies a picture into a toolkit image pixel by pixel, three bytes each, top row first.
 */
#include "platform/wxdialogs/dib_image.h"

#include "platform/gdi_bitmap.h"

namespace s_core::s_dialogs {

wxImage image_of(const s_platform::s_dib& picture) {
  wxImage image(picture.width, picture.height);
  unsigned char* rgb = image.GetData();
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x, rgb += 3) {
      const s_platform::s_rgb c = picture.pixel(x, y);
      rgb[0] = c.r, rgb[1] = c.g, rgb[2] = c.b;
    }
  return image;
}

} // namespace s_core::s_dialogs
