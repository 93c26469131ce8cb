#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// GDI pictures on Linux. A bitmap handle is an owned picture in CPU memory,
// laid out as a device-independent bitmap holds it; theme resources (packed
// bitmaps), decoded JPEG files and screenshots all become such pictures.
namespace s_core::s_platform {

// A colour as GDI passes it: 0x00BBGGRR.
using colorref = uint32_t;

constexpr colorref rgb(uint8_t r, uint8_t g, uint8_t b) {
  return colorref(r) | colorref(g) << 8 | colorref(b) << 16;
}

struct s_rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;

  bool operator==(const s_rgb&) const = default;
};

// Pictures are at most this many pixels wide and high.
constexpr int max_dib_side = 16384;

struct s_dib {
  int width = 0;
  int height = 0;
  // 24: B, G, R bytes a pixel; 8: one palette index a pixel.
  int bits_per_pixel = 24;
  // Bytes a row, a multiple of 4.
  size_t stride = 0;
  // Rows top-down.
  std::vector<uint8_t> bits;
  // The colours of an 8-bit picture by index.
  std::array<s_rgb, 256> palette{};

  // The colour at column x of row y (counted from the top); both in range.
  s_rgb pixel(int x, int y) const {
    const uint8_t* row = bits.data() + size_t(y) * stride;
    if (bits_per_pixel == 8)
      return palette[row[x]];
    const uint8_t* p = row + size_t(x) * 3;
    return {p[2], p[1], p[0]};
  }
};

// The handle that pictures are passed by; delete_bitmap frees it.
using h_bitmap = s_dib*;

// A black 24-bit picture; null for a size outside 1 to max_dib_side or when
// memory runs out.
h_bitmap create_dib_section(int width, int height);

// A picture read from a packed bitmap (an information header followed by the
// palette and the rows, as a bitmap resource stores it): 8 or 24 bits a
// pixel, uncompressed, rows bottom-up or top-down. Null for anything else, for
// data that ends early and when memory runs out.
h_bitmap load_packed_dib(const uint8_t* data, size_t size);

void delete_bitmap(h_bitmap bitmap);

// A new 24-bit picture of width x height made from the whole of `source`,
// each target pixel the average of the source area it covers (what halftone
// stretching does). Null for a size outside 1 to max_dib_side or when memory
// runs out.
h_bitmap stretch_halftone(const s_dib& source, int width, int height);

} // namespace s_core::s_platform
