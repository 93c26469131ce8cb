/*
 * Builds small JPEG files in memory with libjpeg and patches their frame headers for the picture
 * tests. make_jpeg draws a four-colour quadrant picture one scanline at a time, turns each pixel
 * into the components of the requested kind, and returns the compressed bytes. Any libjpeg error
 * aborts through fixture_error instead of returning. set_jpeg_size walks the marker segments and
 * rewrites the dimensions in the first frame header, so a file can claim a size its data does not
 * have.
 */
#include "themes/tests/jpeg_fixtures.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstdlib>

namespace s_core::s_test {
namespace {

struct s_rgb {
  uint8_t r, g, b;
};

// The picture splits at width / 2 and height / 2, so with an odd side the middle column or row
// goes to the right or lower half; for example, width 5 makes x >= 2 the right half.
s_rgb quadrant(int x, int y, int width, int height) {
  const bool right = x >= width / 2;
  const bool lower = y >= height / 2;
  if (!lower)
    return right ? s_rgb{0, 255, 0} : s_rgb{255, 0, 0};
  return right ? s_rgb{255, 255, 255} : s_rgb{0, 0, 255};
}

// Fixtures are made from fixed parameters: an error is a fault of the fixture.
[[noreturn]] void fixture_error(j_common_ptr cinfo) {
  (*cinfo->err->output_message)(cinfo);
  std::abort();
}

} // namespace

std::vector<uint8_t> make_jpeg(int width, int height, e_jpeg_kind kind) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  err.error_exit = fixture_error;
  jpeg_create_compress(&cinfo);
  // libjpeg allocates and grows this buffer itself. Only after jpeg_finish_compress does size hold
  // the final length, and only then are the bytes copied out and the buffer freed.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  switch (kind) {
  case e_jpeg_kind::grayscale:
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    break;
  case e_jpeg_kind::cmyk:
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    break;
  default: cinfo.input_components = 3; cinfo.in_color_space = JCS_RGB;
  }
  // Must follow the colour space settings, because jpeg_set_defaults derives the output components
  // from in_color_space.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  if (kind == e_jpeg_kind::progressive)
    jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  // One scanline reused for every row: width times 1, 3 or 4 components.
  std::vector<uint8_t> row(size_t(width) * size_t(cinfo.input_components));
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = int(cinfo.next_scanline);
    for (int x = 0; x < width; ++x) {
      const s_rgb c = quadrant(x, y, width, height);
      uint8_t* p = row.data() + size_t(x) * size_t(cinfo.input_components);
      if (kind == e_jpeg_kind::grayscale) {
        // The luma weights sum to 256, so white stays 255 and red becomes (255 * 77) >> 8 = 76.
        p[0] = uint8_t((c.r * 77 + c.g * 150 + c.b * 29) >> 8);
      } else if (kind == e_jpeg_kind::cmyk) {
        // Inverted RGB with no black ink, so red is stored as 0, 255, 255, 0.
        p[0] = uint8_t(255 - c.r);
        p[1] = uint8_t(255 - c.g);
        p[2] = uint8_t(255 - c.b);
        p[3] = 0;
      } else {
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
      }
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

bool set_jpeg_size(std::vector<uint8_t>& jpeg, uint16_t width, uint16_t height) {
  // Markers after SOI: FF xx, a 2-byte length, the segment. SOF0..SOF15 but
  // DHT (C4), JPG (C8) and DAC (CC) hold the size: P, height, width.
  for (size_t i = 2; i + 9 < jpeg.size();) {
    if (jpeg[i] != 0xFF)
      return false;
    const uint8_t marker = jpeg[i + 1];
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      // After the marker come the length at i+2 and the precision at i+4, so the big-endian height
      // is at i+5 and the width at i+7. The loop bound keeps i+8 inside the vector.
      jpeg[i + 5] = uint8_t(height >> 8);
      jpeg[i + 6] = uint8_t(height);
      jpeg[i + 7] = uint8_t(width >> 8);
      jpeg[i + 8] = uint8_t(width);
      return true;
    }
    // Skips the two marker bytes plus the segment length, which counts its own two bytes.
    i += 2 + size_t(jpeg[i + 2] << 8 | jpeg[i + 3]);
  }
  return false;
}

} // namespace s_core::s_test
