// Texture sizes, upload formats and the driver check: pure tables, no GL.
#include <gmock/gmock.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include "graphics/driver_check.h"
#include "graphics/pixel_format.h"
#include "graphics/texture_size.h"

using namespace s_core::s_graph;

// Each row pairs a logical size with the extent expected. Sizes of zero or below still get a
// one-texel extent. One past max_texture_extent gives 0, the refusal. Worked example: 300 lies
// between 256 and 512, so it takes 512, while 1024 is already a power of two and stays.
TEST(graphics_sizes, texture_extent_is_the_smallest_power_of_two_not_below) {
  const struct {
    int logical, extent;
  } rows[] = {
      {-5, 1},
      {0, 1},
      {1, 1},
      {2, 2},
      {3, 4},
      {200, 256},
      {300, 512},
      {1024, 1024},
      {1025, 2048},
      {max_texture_extent, max_texture_extent},
      {max_texture_extent + 1, 0}, // past the limit: refused
  };
  for (const auto& r : rows)
    EXPECT_EQ(texture_extent(r.logical), r.extent) << r.logical;
}

// A texture is kept only when it covers the wanted size both ways. Unless reuse_larger is set,
// each side must also still be the smallest power of two for that size. For example, 250 across
// needs only 256, so a 512-wide texture is replaced, while 260 needs 512 and keeps it.
TEST(graphics_sizes, a_texture_is_kept_only_while_it_still_fits) {
  const struct {
    int texture_width, texture_height, width, height;
    bool reuse_larger, kept;
  } rows[] = {
      {512, 256, 300, 200, false, true},  // made for it
      {512, 256, 260, 140, false, true},  // still the smallest powers of two
      {512, 256, 250, 140, false, false}, // 256 would do across: replaced
      {512, 256, 250, 140, true, true},   // unless larger ones may be reused
      {512, 256, 600, 100, true, false},  // too narrow even so
      {512, 256, 512, 257, true, false},  {512, 256, 512, 256, false, true},  // exact
      {1, 1, 1, 1, false, true},          {256, 256, 256, 128, false, false}, // 128 would do down
  };
  for (const auto& r : rows)
    EXPECT_EQ(texture_fits(r.texture_width, r.texture_height, r.width, r.height, r.reuse_larger), r.kept)
        << r.texture_width << "x" << r.texture_height << " for " << r.width << "x" << r.height
        << (r.reuse_larger ? " reusing larger" : "");
}

// Format values 0 to 10 map in order onto these GL enums. Any other value makes gl_pixel_format
// return false.
TEST(graphics_sizes, upload_formats_keep_their_component_order) {
  const struct {
    int format;
    GLenum gl;
  } rows[] = {
      {0, GL_COLOR_INDEX},     {1, GL_RED}, {2, GL_GREEN}, {3, GL_BLUE},
      {4, GL_ALPHA},           {5, GL_RGB}, {6, GL_RGBA},  {7, GL_LUMINANCE},
      {8, GL_LUMINANCE_ALPHA}, {9, GL_BGR}, {10, GL_BGRA},
  };
  for (const auto& r : rows) {
    GLenum gl = 0;
    EXPECT_TRUE(gl_pixel_format(e_pixel_format(r.format), &gl)) << r.format;
    EXPECT_EQ(gl, r.gl) << r.format;
  }
  for (const int outside : {-1, 11, 255}) {
    // The sentinel must survive, showing that a refused format writes nothing to the output.
    GLenum gl = 0x1234;
    EXPECT_FALSE(gl_pixel_format(e_pixel_format(outside), &gl)) << outside;
    EXPECT_EQ(gl, 0x1234u);
  }
}

// The software renderer is recognised by the full vendor name anywhere in the vendor text. The
// version is read as a decimal number that stops at a second dot, so "1.10" reads 1.1. Text that
// does not begin with a number reads 0. In these rows 1.1 and below count as old and 1.2 is
// accepted. Null vendor and version texts count as old with version 0.
TEST(graphics_sizes, driver_check_refuses_the_software_renderer_and_old_versions) {
  const struct {
    const char* vendor;
    const char* version_text;
    e_driver_check result;
    double version;
  } rows[] = {
      {"Microsoft Corporation", "4.5", e_driver_check::software_renderer, 0},
      {"Vendor Microsoft Corporation Ltd", "1.1.0", e_driver_check::software_renderer, 0},
      {"Microsoft", "2.0", e_driver_check::accepted, 2.0}, // only the full name counts
      {"Mesa", "4.5 (Compatibility Profile) Mesa 22.3.6", e_driver_check::accepted, 4.5},
      {"Mesa", "1.2 Mesa 7.0", e_driver_check::accepted, 1.2},
      {"Mesa", "1.1.0", e_driver_check::old_version, 1.1}, // the number stops at the second dot
      {"Mesa", "1.10", e_driver_check::old_version, 1.1},  // a decimal number, not major.minor
      {"Mesa", "1.0", e_driver_check::old_version, 1.0},
      {"Mesa", "", e_driver_check::old_version, 0},
      {"Mesa", "version 3", e_driver_check::old_version, 0},
      {nullptr, nullptr, e_driver_check::old_version, 0},
  };
  for (const auto& r : rows) {
    // Starting at -1 shows that check_driver itself wrote the 0 expected by some rows.
    double version = -1;
    EXPECT_EQ(check_driver(r.vendor, r.version_text, &version), r.result)
        << (r.vendor ? r.vendor : "(null)") << " / " << (r.version_text ? r.version_text : "(null)");
    // Rows refused as software carry no version expectation, so their version is not compared.
    if (r.result != e_driver_check::software_renderer) {
      EXPECT_DOUBLE_EQ(version, r.version) << r.version_text;
    }
  }
}

// Renderer texts naming llvmpipe, softpipe or a software rasterizer count as software. LLVM alone,
// as in the Radeon text, does not. Empty and null texts read as not software.
TEST(graphics_sizes, software_rasterisers_are_told_by_their_renderer_text) {
  const struct {
    const char* renderer;
    bool software;
  } rows[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa DRI Intel(R) HD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"Software Rasterizer", true},
      {"", false},
      {nullptr, false},
  };
  for (const auto& r : rows)
    EXPECT_EQ(software_rasteriser(r.renderer), r.software) << (r.renderer ? r.renderer : "(null)");
}
