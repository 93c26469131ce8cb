/*
 * Shared helpers for GL tests: named opaque colours, a read of one pixel from a captured RGBA
 * frame, a per-channel comparison that reports its result as a gtest assertion, and builders of
 * small test bitmaps uploaded as RGBA. Each builder returns a bitmap whose reference the caller
 * must release.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "graphics/headless/s_gl_target_egl.h"
#include "shared/graph_types.h"
#include "shared/i_bitmap.h"

namespace s_core::s_test {

using s_graph::tpl_s_color;
using rgba = tpl_s_color<uint8_t>;

inline const rgba red{255, 0, 0, 255};
inline const rgba green{0, 255, 0, 255};
inline const rgba blue{0, 0, 255, 255};
inline const rgba white{255, 255, 255, 255};
inline const rgba black{0, 0, 0, 255};

// frame.at gives four bytes in r, g, b, a order; no bounds check happens here.
inline rgba pixel(const s_graph::s_rgba_image& frame, int x, int y) {
  const uint8_t* p = frame.at(x, y);
  return {p[0], p[1], p[2], p[3]};
}

// The channels promote to int before subtracting, so 253 against 255 gives 2, which passes at
// tolerance 2, instead of wrapping.
inline bool near(const rgba& a, const rgba& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

// Returns an AssertionResult so EXPECT_TRUE prints the coordinates and both colours; the default
// tolerance is 2, and tests pass 0 for an exact match.
inline ::testing::AssertionResult pixel_is(const s_graph::s_rgba_image& frame, int x, int y, const rgba& want,
                                           int tolerance = 2) {
  const rgba got = pixel(frame, x, y);
  if (near(got, want, tolerance))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "pixel (" << x << ", " << y << ") is (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b)
         << ", " << int(got.a) << "), want (" << int(want.r) << ", " << int(want.g) << ", " << int(want.b)
         << ", " << int(want.a) << ")";
}

// An RGBA bitmap of width x height whose four quadrants are red (upper
// left), green (upper right), blue (lower left) and white (lower right).
// Caller releases.
inline s_graph::i_bitmap* quadrant_bitmap(int width, int height) {
  s_graph::i_bitmap* bitmap = s_graph::create_bitmap();
  bitmap->create(true, width, height, false, false, false);
  std::vector<uint8_t> bytes(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // For an odd width such as 5, width / 2 is 2, so columns 2 to 4 count as right and the right
      // half is one column wider.
      const bool right = x >= width / 2, lower = y >= height / 2;
      const rgba c = lower ? (right ? white : blue) : (right ? green : red);
      // Row-major, four bytes per pixel; size_t keeps the index arithmetic out of int.
      uint8_t* p = &bytes[(size_t(y) * width + x) * 4];
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  bitmap->upload(0, 0, width, height, bytes.data(), s_graph::pf_rgba);
  return bitmap;
}

// A bitmap of one colour. Caller releases.
inline s_graph::i_bitmap* plain_bitmap(int width, int height, const rgba& c) {
  s_graph::i_bitmap* bitmap = s_graph::create_bitmap();
  bitmap->create(false, width, height, false, false, false);
  std::vector<uint8_t> bytes;
  // Four bytes per pixel, width times height pixels, matching the pf_rgba upload.
  for (int i = 0; i < width * height; ++i)
    bytes.insert(bytes.end(), {c.r, c.g, c.b, c.a});
  bitmap->upload(0, 0, width, height, bytes.data(), s_graph::pf_rgba);
  return bitmap;
}

} // namespace s_core::s_test
