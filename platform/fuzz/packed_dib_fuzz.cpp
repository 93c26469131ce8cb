// Arbitrary bytes as a packed bitmap: a picture is made only when the header
// and the rows it names fit the data, and every pixel of it is then readable.
#include <cstdint>
#include <cstdlib>

#include "platform/gdi_bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace s_core::s_platform;
  h_bitmap dib = load_packed_dib(data, size);
  if (!dib)
    return 0;
  if (dib->bits.size() < dib->stride * size_t(dib->height))
    std::abort();
  unsigned sum = 0;
  for (int y = 0; y < dib->height; ++y)
    for (int x = 0; x < dib->width; ++x)
      sum += dib->pixel(x, y).g;
  h_bitmap small = stretch_halftone(*dib, 7, 5);
  if (!small)
    std::abort();
  delete_bitmap(small);
  delete_bitmap(dib);
  return int(sum & 0);
}
