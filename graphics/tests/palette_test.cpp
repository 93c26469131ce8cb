// The "palette" program on a headless window: which palette texel every echo
// value shows, drawn in the order the echo display uses.
#include <gmock/gmock.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/tests/pixels.h"
#include "tests/support/headless_surface.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using namespace s_core::s_graph;
using namespace s_core::s_test;

namespace {

constexpr int palette_rows = 128;

// Palette texel (column, row) is (2 row, 255 column, 77, 255), so a pixel
// tells which texel it came from.
i_bitmap* palette_bitmap() {
  i_bitmap* palette = create_bitmap();
  palette->create(false, 2, palette_rows, false, false, false);
  std::vector<uint8_t> bytes;
  for (int row = 0; row < palette_rows; ++row)
    for (int column = 0; column < 2; ++column)
      bytes.insert(bytes.end(), {uint8_t(2 * row), uint8_t(255 * column), 77, 255});
  palette->upload(0, 0, 2, palette_rows, bytes.data(), pf_rgba);
  return palette;
}

struct s_lookup_case {
  uint8_t r, g; // echo texel: column selector and echo value
  float gain;
  int column, row; // the palette texel expected
};

// The expected texel, from the program's definition: below g = 1/2 the row is
// t = 1 - clamp(2 g E) in column r, from 1/2 on t = 2 (g - 1/2) in the last
// column. A case must not sit on a border between two rows.
void expect_well_chosen(const s_lookup_case& c) {
  const double g = c.g / 255.0, r = c.r / 255.0;
  const bool lower = g - 0.5 < 0;
  const double s = lower ? r : 1.0;
  const double t = lower ? 1 - std::clamp(2 * g * c.gain, 0.0, 1.0) : 2 * (g - 0.5);
  const double row = t * palette_rows;
  if (row > 0 && row < palette_rows) { // the outer edges are clamped
    ASSERT_GT(std::abs(row - std::round(row)), 0.1) << "on a row border: " << row;
  }
  EXPECT_EQ(std::min(int(s * 2), 1), c.column);
  EXPECT_EQ(std::min(int(row), palette_rows - 1), c.row);
}

class graphics_palette : public gl_test {};

} // namespace

TEST_F(graphics_palette, each_echo_value_shows_its_palette_texel) {
  const s_lookup_case cases[] = {
      {0, 32, 1, 0, 95},   // a quarter of the lower half: three quarters up the column
      {0, 64, 1, 0, 63},   // about 0.25: the middle row
      {0, 127, 1, 0, 0},   // just below one half: the strongest row
      {0, 0, 1, 0, 127},   // t = 1: the last row
      {255, 64, 1, 1, 63}, // r picks the column in the lower half
      {0, 128, 1, 1, 0},   // one half and above: the last column, upwards, no gain
      {0, 129, 1, 1, 1},     {0, 130, 1, 1, 2}, {0, 131, 1, 1, 3},
      {0, 255, 1, 1, 127},   {0, 129, 0, 1, 1}, // the upper half ignores the gain
      {0, 10, 0, 0, 127},                       // no gain: every lower value at t = 1
      {0, 100, 0, 0, 127},   {0, 32, 2, 0, 63}, // gain 2 doubles the value
      {0, 64, 2, 0, 0},                         // and saturates
      {0, 33, 0.5f, 0, 111},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "r " << int(c.r) << " g " << int(c.g) << " gain " << c.gain);
    expect_well_chosen(c);
  }

  i_bitmap* palette = palette_bitmap();
  i_bitmap* echo = create_bitmap();
  ASSERT_TRUE(echo->create(true, 1, 1, false, false, false));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const uint8_t texel[] = {c.r, c.g, c.g, 255};
    echo->upload(0, 0, 1, 1, texel, pf_rgba);
    i_gpu_programm* program = m_surface->get_program(L"palette");
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->set_env(0, c.gain, c.gain, c.gain, c.gain));
    EXPECT_TRUE(program->enable());
    program->bind_texture(palette, 1);
    program->bind_texture(echo, 0);
    const s_rect src{0, 0, 1, 1};
    const s_rect dst{int(i % 16) * 16, int(i / 16) * 16, 16, 16};
    m_surface->draw_bitmap(echo, &dst, &src, &white);
    program->disable();
    program->release();
  }
  const auto frame = m_gl.frame();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    EXPECT_TRUE(pixel_is(frame, int(i % 16) * 16 + 8, int(i / 16) * 16 + 8,
                         rgba{uint8_t(2 * c.row), uint8_t(255 * c.column), 77, 255}, 0))
        << "r " << int(c.r) << " g " << int(c.g) << " gain " << c.gain;
  }
  palette->release();
  echo->release();
}

// Echo values are indices the palette colours, and a palette may make some
// of them transparent: a luminance echo texture given whole is still drawn
// blended, so what lies under a transparent entry shows through.
TEST_F(graphics_palette, a_transparent_palette_entry_shows_what_lies_under_a_luminance_echo) {
  i_bitmap* palette = create_bitmap();
  ASSERT_TRUE(palette->create(false, 2, palette_rows, false, false, false));
  const std::vector<uint8_t> clear(size_t(2 * palette_rows * 4), 0); // every entry transparent
  palette->upload(0, 0, 2, palette_rows, clear.data(), pf_rgba);
  i_bitmap* echo = create_exact_bitmap();
  ASSERT_TRUE(echo->create(true, 4, 4, false, false, true));
  const uint8_t values[16] = {};
  echo->upload(0, 0, 4, 4, values, pf_luminance); // the whole texture
  const s_rect under{0, 0, 16, 16};
  m_surface->fill_gradient_rect(&under, &white, &white);
  i_gpu_programm* program = m_surface->get_program(L"palette");
  ASSERT_NE(program, nullptr);
  EXPECT_TRUE(program->set_env(0, 1, 1, 1, 1));
  EXPECT_TRUE(program->enable());
  program->bind_texture(palette, 1);
  program->bind_texture(echo, 0);
  const s_rect src{0, 0, 4, 4};
  m_surface->draw_bitmap(echo, &under, &src, &white);
  program->disable();
  program->release();
  EXPECT_TRUE(pixel_is(m_gl.frame(), 8, 8, white, 0));
  palette->release();
  echo->release();
}

// The program's colour is the palette texel alone: a palette opaque in every
// texel of its texture draws the echo without blending. A palette whose
// texture is larger than the picture may be read in the cleared rest.
TEST_F(graphics_palette, an_opaque_palette_is_drawn_without_blending) {
  i_bitmap* echo = create_exact_bitmap();
  ASSERT_TRUE(echo->create(true, 4, 4, false, false, true));
  const uint8_t values[16] = {};
  echo->upload(0, 0, 4, 4, values, pf_luminance);
  i_gpu_programm* program = m_surface->get_program(L"palette");
  ASSERT_NE(program, nullptr);
  const struct {
    int rows;
    uint8_t alpha;
    bool blends;
  } cases[] = {{palette_rows, 255, false}, {palette_rows, 254, true}, {palette_rows - 28, 255, true}};
  for (const auto& c : cases) {
    i_bitmap* palette = create_bitmap();
    ASSERT_TRUE(palette->create(true, 2, c.rows, false, false, false));
    const std::vector<uint8_t> texels(size_t(2 * c.rows * 4), c.alpha);
    palette->upload(0, 0, 2, c.rows, texels.data(), pf_rgba);
    EXPECT_TRUE(program->enable());
    program->bind_texture(palette, 1);
    program->bind_texture(echo, 0);
    const s_rect src{0, 0, 4, 4}, dst{0, 0, 16, 16};
    m_surface->draw_bitmap(echo, &dst, &src, &white);
    EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, c.blends) << c.rows << " rows of alpha " << int(c.alpha);
    program->disable();
    palette->release();
  }
  // Without the program the luminance texture itself is never taken as opaque.
  const s_rect src{0, 0, 4, 4}, dst{0, 0, 16, 16};
  m_surface->draw_bitmap(echo, &dst, &src, &white);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  program->release();
  echo->release();
}

TEST_F(graphics_palette, only_the_name_palette_loads_and_once) {
  s_log_capture log;
  i_gpu_programm* program = m_surface->get_program(L"palette");
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(program->ref_count(), 2); // the surface's and ours
  program->release();
  EXPECT_EQ(m_surface->get_program(L"Palette"), nullptr);
  EXPECT_FALSE(m_surface->load_program(L"palette")); // loaded already
  EXPECT_FALSE(m_surface->load_program(L"Palette"));
  EXPECT_FALSE(m_surface->load_program(L"other"));
  EXPECT_EQ(m_surface->get_program(L"other"), nullptr);

  i_gpu_programm* own = create_mprogram();
  ASSERT_NE(own, nullptr);
  EXPECT_FALSE(own->load(L"Palette"));
  EXPECT_FALSE(own->load(nullptr));
  // An error someone else left behind does not fail the load.
  glEnd();
  EXPECT_TRUE(own->load(L"palette"));
  own->release();
  EXPECT_TRUE(log.messages().empty()) << log.text();
}
