#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "shared/export.h"

// JPEG coding in memory through libjpeg. A fatal libjpeg error ends only the
// current decode or encode; libjpeg's messages go to the log as warnings.
namespace s_core::s_resources {

// Bounds on what a decode may allocate for pictures from outside: the sides,
// the decoded rows, libjpeg's own work memory and the scans of a progressive
// file (each scan costs a pass over the whole picture).
struct s_jpeg_limits {
  uint32_t max_side = 16384;
  size_t max_bytes = size_t(256) << 20;
  int max_scans = 500;
};

struct s_jpeg_image {
  int width = 0;
  int height = 0;
  // 8 x the components of the file: 24 for colour, 8 for grayscale, 32 for CMYK.
  int bits_per_pixel = 0;
  // Rows top-down, width x components bytes each, no padding.
  std::vector<uint8_t> rows;
};

// Decodes with libjpeg's default parameters (YCbCr comes out as RGB). False,
// with `image` emptied, when the data cannot be decoded or breaks a limit.
// With a size to reach (both non-zero), libjpeg scales while it decodes (by
// an eighth step, 1/8 to 8/8): the smallest picture at least that wide and
// high, so a thumbnail of a huge picture never holds the whole of it.
KVR_EXPORT bool decode_jpeg(const uint8_t* data, size_t size, s_jpeg_image& image,
                            const s_jpeg_limits& limits = {}, int reach_width = 0, int reach_height = 0);

// Encodes tightly packed R, G, B rows (top-down) as a baseline JPEG with the
// standard luminance and chrominance tables at scale 50 % (quality 75).
bool encode_jpeg(const uint8_t* rgb, int width, int height, std::vector<uint8_t>& out);

} // namespace s_core::s_resources
