// Bitmaps and pixel buffers on a headless window: texture sizes, upload
// formats, test pattern, clearing, errors, and the picture loader's context.
#include <gmock/gmock.h>

#include <EGL/egl.h>
#include <GL/gl.h>

#include <thread>
#include <utility>

#include "graphics/tests/pixels.h"
#include "shared/i_pixel_buffer.h"
#include "tests/support/headless_surface.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using namespace s_core::s_graph;
using namespace s_core::s_test;

namespace {

class graphics_bitmap : public gl_test {
protected:
  void TearDown() override { safe_release(m_bitmap); }

  // Draws the bitmap's whole texture 1:1 at the window's upper-left corner.
  s_rgba_image texture_on_screen() {
    const s_rect texture{0, 0, m_bitmap->texture_width(), m_bitmap->texture_height()};
    m_surface->draw_bitmap(m_bitmap, &texture, &texture, &white);
    return m_gl.frame();
  }

  s_log_capture m_log;
  i_bitmap* m_bitmap = create_bitmap();
};

} // namespace

TEST_F(graphics_bitmap, textures_are_powers_of_two_kept_while_they_fit) {
  ASSERT_TRUE(m_bitmap->create(false, 300, 200, false, false, false));
  EXPECT_EQ(m_bitmap->texture_width(), 512);
  EXPECT_EQ(m_bitmap->texture_height(), 256);
  EXPECT_DOUBLE_EQ(m_bitmap->u_scale(), 300.0 / 512);
  EXPECT_DOUBLE_EQ(m_bitmap->v_scale(), 200.0 / 256);
  const unsigned texture = m_bitmap->texture_id();
  EXPECT_NE(texture, 0u);

  ASSERT_TRUE(m_bitmap->create(false, 260, 140, false, false, false));
  EXPECT_EQ(m_bitmap->texture_id(), texture);
  EXPECT_EQ(m_bitmap->width(), 260);
  EXPECT_DOUBLE_EQ(m_bitmap->u_scale(), 260.0 / 512);

  ASSERT_TRUE(m_bitmap->create(false, 250, 140, false, true, false)); // larger ones may serve
  EXPECT_EQ(m_bitmap->texture_id(), texture);
  ASSERT_TRUE(m_bitmap->create(false, 250, 140, false, false, false)); // otherwise replaced
  EXPECT_EQ(m_bitmap->texture_width(), 256);
  EXPECT_EQ(m_bitmap->texture_height(), 256);
  GLint width = 0;
  glBindTexture(GL_TEXTURE_2D, m_bitmap->texture_id());
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_EQ(width, 256);

  ASSERT_TRUE(m_bitmap->create(false, 1, 3, false, false, false));
  EXPECT_EQ(m_bitmap->texture_width(), 1);
  EXPECT_EQ(m_bitmap->texture_height(), 4);
  m_bitmap->release_texture();
  EXPECT_EQ(m_bitmap->texture_id(), 0u);
  EXPECT_TRUE(m_log.messages().empty()) << m_log.text();
}

// Mesa takes textures of any size: an exact bitmap costs its picture's
// texels, not a power of two's (a 1280 x 1000 echogram ring 5 MB, not 8).
TEST_F(graphics_bitmap, an_exact_bitmap_is_as_large_as_its_picture) {
  i_bitmap* exact = create_exact_bitmap();
  ASSERT_NE(exact, nullptr);
  ASSERT_TRUE(exact->create(true, 1280, 1000, false, true, false));
  EXPECT_EQ(exact->texture_width(), 1280);
  EXPECT_EQ(exact->texture_height(), 1000);
  EXPECT_DOUBLE_EQ(exact->u_scale(), 1.0);
  const auto gl_size = [&] {
    GLint width = 0, height = 0;
    glBindTexture(GL_TEXTURE_2D, exact->texture_id());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glBindTexture(GL_TEXTURE_2D, 0);
    return std::pair<int, int>(width, height);
  };
  EXPECT_EQ(gl_size(), std::make_pair(1280, 1000));
  const unsigned texture = exact->texture_id();
  ASSERT_TRUE(exact->create(false, 1100, 1000, false, true, false)); // a larger one may serve
  EXPECT_EQ(exact->texture_id(), texture);
  EXPECT_DOUBLE_EQ(exact->u_scale(), 1100.0 / 1280);
  ASSERT_TRUE(exact->create(false, 1100, 1000, false, false, false)); // otherwise exactly
  EXPECT_EQ(gl_size(), std::make_pair(1100, 1000));
  exact->release();
  EXPECT_TRUE(m_log.messages().empty()) << m_log.text();
}

TEST_F(graphics_bitmap, uploads_keep_red_and_blue_apart) {
  ASSERT_TRUE(m_bitmap->create(true, 8, 1, false, false, false));
  const uint8_t bytes[] = {200, 100, 50, 255}; // read as each format in turn
  const struct {
    e_pixel_format format;
    rgba shown;
  } rows[] = {
      {pf_rgba, {200, 100, 50, 255}}, {pf_bgra, {50, 100, 200, 255}},       {pf_rgb, {200, 100, 50, 255}},
      {pf_bgr, {50, 100, 200, 255}},  {pf_luminance, {200, 200, 200, 255}}, {pf_red, {200, 0, 0, 255}},
  };
  for (int i = 0; i < int(std::size(rows)); ++i)
    m_bitmap->upload(i, 0, 1, 1, bytes, rows[i].format);
  m_bitmap->upload(7, 0, 1, 1, bytes, e_pixel_format(11)); // not a format: nothing
  const auto frame = texture_on_screen();
  for (int i = 0; i < int(std::size(rows)); ++i)
    EXPECT_TRUE(pixel_is(frame, i, 0, rows[i].shown, 1)) << "format " << int(rows[i].format);
  EXPECT_TRUE(pixel_is(frame, 7, 0, black, 0)); // still the cleared texel, drawn transparent
  EXPECT_TRUE(m_log.messages().empty()) << m_log.text();
}

TEST_F(graphics_bitmap, a_luminance_bitmap_takes_every_upload_as_luminance) {
  ASSERT_TRUE(m_bitmap->create(true, 4, 1, false, false, true));
  const uint8_t bytes[] = {10, 60, 110, 160};
  m_bitmap->upload(0, 0, 4, 1, bytes, pf_bgra); // four texels, one byte each
  const auto frame = texture_on_screen();
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(pixel_is(frame, i, 0, rgba{bytes[i], bytes[i], bytes[i], 255}, 1)) << i;
}

TEST_F(graphics_bitmap, test_pattern_ends_every_row_in_magenta_and_clear_zeroes_it) {
  ASSERT_TRUE(m_bitmap->create(false, 20, 10, false, false, false));
  m_bitmap->fill_test_pattern();
  auto frame = texture_on_screen();
  for (int y = 0; y < 16; ++y)
    EXPECT_TRUE(pixel_is(frame, 31, y, rgba{255, 0, 255, 255}, 0)) << y;

  m_surface->clear();
  m_bitmap->clear(0, 0, 0, 0);
  frame = texture_on_screen();
  EXPECT_TRUE(pixel_is(frame, 31, 0, black, 0)); // zero texels are transparent black

  i_bitmap* luminance = create_bitmap();
  ASSERT_TRUE(luminance->create(true, 4, 4, false, false, true));
  luminance->fill_test_pattern(); // RGBA bitmaps only
  luminance->release();
  EXPECT_TRUE(m_log.messages().empty()) << m_log.text();
}

TEST_F(graphics_bitmap, gl_errors_are_logged_and_a_failed_texture_is_not_kept) {
  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  EXPECT_FALSE(m_bitmap->create(false, max_size + 1, 4, false, false, false));
  EXPECT_EQ(m_log.count("Cannot create Bitmap : err '1281', width:'" + std::to_string(2 * max_size) +
                        "', height:'4'"),
            1u)
      << m_log.text();
  EXPECT_EQ(m_bitmap->texture_id(), 0u);
  // The same request again must not pass for a fitting texture.
  EXPECT_FALSE(m_bitmap->create(false, max_size + 1, 4, false, false, false));
  EXPECT_FALSE(m_bitmap->create(false, (1 << 30) + 1, 4, false, false, false));
  EXPECT_EQ(m_log.count("Cannot create Bitmap : err '1281'"), 3u);

  ASSERT_TRUE(m_bitmap->create(false, 4, 4, false, false, false));
  const uint8_t bytes[64] = {};
  m_bitmap->upload(2, 2, 4, 4, bytes, pf_rgba); // past the texture
  EXPECT_EQ(m_log.count("Cannot glTexSubImage2D : err '1281'"), 1u) << m_log.text();
  // A stale error of someone else does not fail the next texture.
  glEnd();
  EXPECT_TRUE(m_bitmap->create(false, 64, 64, false, false, false));
  EXPECT_EQ(m_log.messages().size(), 4u) << m_log.text();
}

TEST_F(graphics_bitmap, a_pixel_buffer_uploads_the_locked_rectangle_where_it_lies) {
  ASSERT_TRUE(m_bitmap->create(true, 16, 16, false, false, false));
  i_pixel_buffer* pixels = create_pixel_buffer();
  ASSERT_TRUE(pixels->init(16, 16));
  const s_rect rect{4, 2, 3, 2};
  int pitch = 0;
  auto* bytes = static_cast<uint8_t*>(pixels->lock(&rect, &pitch));
  ASSERT_NE(bytes, nullptr);
  ASSERT_EQ(pitch, 12);
  for (int i = 0; i < 6; ++i) { // BGRA: blue
    bytes[i * 4 + 0] = 255;
    bytes[i * 4 + 1] = 0;
    bytes[i * 4 + 2] = 0;
    bytes[i * 4 + 3] = 255;
  }
  pixels->unlock(nullptr, m_bitmap);
  pixels->unlock(nullptr, m_bitmap); // unlocked already: nothing
  const auto frame = texture_on_screen();
  EXPECT_TRUE(pixel_is(frame, 4, 2, blue, 0));
  EXPECT_TRUE(pixel_is(frame, 6, 3, blue, 0));
  EXPECT_TRUE(pixel_is(frame, 7, 2, black, 0));
  EXPECT_TRUE(pixel_is(frame, 4, 4, black, 0));
  EXPECT_TRUE(pixel_is(frame, 3, 2, black, 0));
  pixels->release();
}

TEST_F(graphics_bitmap, the_picture_loader_thread_fills_bitmaps_the_ui_thread_draws) {
  bool current = false;
  std::thread loader([&] {
    current = m_surface->make_thread_context_current();
    if (!current)
      return;
    m_bitmap->create(false, 32, 32, false, false, false);
    std::vector<uint8_t> bytes(32 * 32 * 4);
    for (size_t i = 0; i < bytes.size(); i += 4)
      bytes[i + 1] = bytes[i + 3] = 255;
    m_bitmap->upload(0, 0, 32, 32, bytes.data(), pf_rgba);
    glFinish(); // the UI thread's context sees finished uploads
    // A thread that ends with a context current leaves it to the driver for good.
    eglReleaseThread();
  });
  loader.join();
  ASSERT_TRUE(current);
  const s_rect whole{0, 0, 32, 32};
  const s_rect dst{10, 10, 32, 32};
  m_surface->draw_bitmap(m_bitmap, &dst, &whole, &white);
  const auto frame = m_gl.frame();
  EXPECT_TRUE(pixel_is(frame, 12, 12, green, 0));
  EXPECT_TRUE(pixel_is(frame, 40, 40, green, 0));
}

// Blending reads every pixel it writes: the opaque middle of a skin goes
// without it, while a part whose texels (or the neighbours a linear filter
// reads) are translucent still blends with what lies under it.
TEST_F(graphics_bitmap, a_skins_opaque_middle_is_drawn_without_blending_its_corners_with_it) {
  ASSERT_TRUE(m_bitmap->create(false, 8, 8, true, false, false));
  std::vector<uint8_t> bytes(8 * 8 * 4, 255);
  for (size_t i = 0; i < bytes.size(); i += 4)
    bytes[i] = bytes[i + 2] = 0; // green
  for (const auto& [x, y] : {std::pair{0, 0}, {7, 0}, {0, 7}, {7, 7}})
    bytes[size_t(y * 8 + x) * 4 + 3] = 0;
  m_bitmap->upload(0, 0, 8, 8, bytes.data(), pf_rgba);
  const s_rect under{0, 0, 64, 64};
  m_surface->fill_gradient_rect(&under, &white, &white);
  const struct {
    s_rect src;
    bool blends;
    const char* what;
  } cases[] = {
      {{2, 2, 4, 4}, false, "the middle"},
      {{1, 0, 6, 1}, true, "the top edge, whose neighbours are the corners"},
      {{0, 0, 1, 1}, true, "a corner"},
  };
  int x = 0;
  for (const auto& c : cases) {
    const s_rect dst{x, 0, 16, 16};
    m_surface->draw_bitmap(m_bitmap, &dst, &c.src, &white);
    EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, c.blends) << c.what;
    x += 16;
  }
  // The transparent corner, stretched, leaves the white under it.
  EXPECT_TRUE(pixel_is(m_gl.frame(), 32, 0, white, 0));
  // A translucent colour blends an opaque middle too.
  const rgba half{255, 255, 255, 128};
  const s_rect middle{2, 2, 4, 4}, dst{32, 32, 32, 32};
  m_surface->draw_bitmap(m_bitmap, &dst, &middle, &half);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));

  // A clear forgets what was opaque.
  m_bitmap->clear(0, 0, 0, 0);
  const s_rect whole{0, 0, 8, 8};
  m_surface->draw_bitmap(m_bitmap, &dst, &whole, &white);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
}
