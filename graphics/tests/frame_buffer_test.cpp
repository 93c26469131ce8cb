// Render-to-texture on a headless window: what lands in which texture when
// several frame-buffer objects share the one frame buffer.
#include <gmock/gmock.h>

#include "graphics/tests/pixels.h"
#include "tests/support/headless_surface.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using namespace s_core::s_graph;
using namespace s_core::s_test;

namespace {

class graphics_frame_buffer : public gl_test {
protected:
  void SetUp() override {
    gl_test::SetUp();
    ASSERT_TRUE(is_frame_buffer_supported());
    for (i_bitmap*& target : m_targets) {
      target = create_bitmap();
      ASSERT_TRUE(target->create(true, 64, 64, false, false, false));
    }
  }
  void TearDown() override {
    for (i_bitmap*& target : m_targets)
      safe_release(target);
  }

  // Fills rows [y, y + 4) of the target through the frame-buffer object.
  bool band(i_frame_buffer_object* fbo, i_bitmap* target, int y, const rgba& color) {
    if (!m_surface->begin_fbo(fbo, target, true))
      return false;
    const s_rect rows{0, y, 64, 4};
    m_surface->fill_gradient_rect(&rows, &color, &color);
    m_surface->end_fbo(fbo);
    return true;
  }

  void show(i_bitmap* bitmap, int x) {
    const s_rect whole{0, 0, 64, 64};
    const s_rect dst{x, 0, 64, 64};
    m_surface->draw_bitmap(bitmap, &dst, &whole, &white);
  }

  i_bitmap* m_targets[2] = {};
  i_bitmap*& m_x = m_targets[0];
  i_bitmap*& m_y = m_targets[1];
};

} // namespace

TEST_F(graphics_frame_buffer, a_texture_drawn_into_comes_back_upside_down_and_twice_upright) {
  i_frame_buffer_object* fbo = create_frame_buffer();
  ASSERT_NE(fbo, nullptr);
  ASSERT_TRUE(band(fbo, m_x, 0, red)); // the top rows of the frame buffer
  EXPECT_EQ(fbo->width(), 64);
  EXPECT_EQ(fbo->height(), 64);
  // Copied into a second texture through the frame buffer, it turns again.
  ASSERT_TRUE(m_surface->begin_fbo(fbo, m_y, true));
  show(m_x, 0);
  m_surface->end_fbo(fbo);
  // Back on the window with the window's projection.
  show(m_x, 0);
  show(m_y, 100);
  const auto frame = m_gl.frame();
  // Texture rows run from the bottom of the frame buffer, so drawn as a bitmap the band is at the foot.
  EXPECT_TRUE(pixel_is(frame, 10, 62, red, 0));
  EXPECT_TRUE(pixel_is(frame, 10, 1, black, 0));
  EXPECT_TRUE(pixel_is(frame, 110, 1, red, 0));
  EXPECT_TRUE(pixel_is(frame, 110, 62, black, 0));
  fbo->release();
}

TEST_F(graphics_frame_buffer, two_objects_drawing_in_turn_keep_their_textures_apart) {
  i_frame_buffer_object* a = create_frame_buffer();
  i_frame_buffer_object* b = create_frame_buffer();
  ASSERT_TRUE(band(a, m_x, 8, red));
  ASSERT_TRUE(band(b, m_y, 24, green));
  ASSERT_TRUE(band(a, m_x, 40, blue)); // a's texture again, after b attached its own
  ASSERT_TRUE(band(b, m_y, 48, white));
  show(m_x, 0);
  show(m_y, 100);
  const auto frame = m_gl.frame();
  // Frame-buffer row y shows at window row 63 - y.
  EXPECT_TRUE(pixel_is(frame, 10, 53, red, 0));
  EXPECT_TRUE(pixel_is(frame, 10, 21, blue, 0));
  EXPECT_TRUE(pixel_is(frame, 10, 37, black, 0));
  EXPECT_TRUE(pixel_is(frame, 10, 13, black, 0));
  EXPECT_TRUE(pixel_is(frame, 110, 37, green, 0));
  EXPECT_TRUE(pixel_is(frame, 110, 13, white, 0));
  EXPECT_TRUE(pixel_is(frame, 110, 21, black, 0));
  EXPECT_TRUE(pixel_is(frame, 110, 53, black, 0));
  a->release();
  b->release();
}

TEST_F(graphics_frame_buffer, an_incomplete_attachment_is_never_taken_for_attached) {
  i_frame_buffer_object* fbo = create_frame_buffer();
  ASSERT_TRUE(fbo->attach(m_x));
  i_bitmap* no_texture = create_bitmap();
  EXPECT_FALSE(fbo->attach(no_texture));
  EXPECT_EQ(fbo->width(), 0);
  EXPECT_FALSE(fbo->attach(no_texture)); // tried again, failed again
  EXPECT_FALSE(m_surface->begin_fbo(fbo, no_texture, true));
  EXPECT_FALSE(fbo->attach(nullptr));
  EXPECT_TRUE(band(fbo, m_x, 0, red));
  no_texture->release();
  fbo->release();
}

TEST_F(graphics_frame_buffer, a_texture_made_again_under_the_same_name_is_attached_again) {
  i_frame_buffer_object* fbo = create_frame_buffer();
  ASSERT_TRUE(band(fbo, m_x, 0, red));
  m_x->release_texture();
  ASSERT_TRUE(m_x->create(true, 64, 64, false, false, false)); // GL may hand out the same name
  ASSERT_TRUE(band(fbo, m_x, 0, green));
  show(m_x, 0);
  EXPECT_TRUE(pixel_is(m_gl.frame(), 10, 62, green, 0));
  fbo->release();
}

TEST_F(graphics_frame_buffer, the_shared_frame_buffer_lives_until_the_last_object_goes) {
  i_frame_buffer_object* a = create_frame_buffer();
  i_frame_buffer_object* b = create_frame_buffer();
  ASSERT_TRUE(band(a, m_x, 0, red));
  a->release();
  ASSERT_TRUE(band(b, m_y, 0, green)); // b still draws after a went
  b->release();
  i_frame_buffer_object* c = create_frame_buffer(); // a new frame buffer for a new user
  ASSERT_TRUE(band(c, m_x, 16, blue));
  c->release();
  show(m_x, 0);
  show(m_y, 100);
  const auto frame = m_gl.frame();
  EXPECT_TRUE(pixel_is(frame, 10, 62, red, 0));
  EXPECT_TRUE(pixel_is(frame, 10, 46, blue, 0));
  EXPECT_TRUE(pixel_is(frame, 110, 62, green, 0));
}

TEST_F(graphics_frame_buffer, switched_off_no_frame_buffer_is_made) {
  s_log_capture log;
  try_use_fbo(false);
  EXPECT_FALSE(is_frame_buffer_supported());
  EXPECT_EQ(create_frame_buffer(), nullptr);
  try_use_fbo(true);
  EXPECT_TRUE(is_frame_buffer_supported());
  i_frame_buffer_object* fbo = create_frame_buffer();
  EXPECT_NE(fbo, nullptr);
  safe_release(fbo);
  EXPECT_TRUE(log.messages().empty()) << log.text();
}
