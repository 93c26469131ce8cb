// A JPEG file as the screenshot lists load it: decoded within limits, made a
// picture, stretched and exported whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "shared/i_bitmap.h"
#include "themes/pictures/picture_file.h"

using namespace s_core::s_resources;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Tighter than the program's limits, so that one input costs milliseconds.
  s_jpeg_limits limits;
  limits.max_bytes = size_t(16) << 20;
  limits.max_scans = 100;
  const int width = size % 3 ? 0 : int(1 + size % 37);
  const int height = size % 3 ? 0 : int(1 + size % 23);
  s_bitmap_error error{1, 1};
  i_bitmap_resource* picture = picture_from_jpeg(data, size, width, height, &error, limits);
  if (!picture) {
    if (error.code == 0)
      std::abort();
    return 0;
  }
  if (error.code != 0 || (width && (picture->width() != width || picture->height() != height)))
    std::abort();
  int bytes = 0;
  if (!picture->export_pixels(s_core::s_graph::pf_rgba, 0, 0, picture->width(), picture->height()) ||
      !picture->pixels(&bytes) || size_t(bytes) != size_t(picture->width()) * size_t(picture->height()) * 4)
    std::abort();
  picture->release();
  return 0;
}
