/*
 * Keeps one headless GL canvas for the whole test process, made at first use with its init log
 * captured, and closed by a gtest environment after the last test.
 */
#include "tests/support/headless_surface.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "tests/support/log_capture.h"

namespace s_core::s_test {
namespace {

// Closes the shared surface once every test has run.
class s_close_canvas final : public ::testing::Environment {
public:
  explicit s_close_canvas(std::unique_ptr<s_graph::s_headless_canvas>& canvas) : m_canvas(canvas) {}
  void TearDown() override { m_canvas.reset(); }

private:
  std::unique_ptr<s_graph::s_headless_canvas>& m_canvas;
};

} // namespace

s_headless_surface& s_headless_surface::get() {
  // Never deleted; the canvas inside is closed by the environment's TearDown instead.
  static s_headless_surface* const shared = new s_headless_surface();
  return *shared;
}

s_headless_surface::s_headless_surface() {
  s_log_capture log;
  m_canvas = std::make_unique<s_graph::s_headless_canvas>(width, height);
  // A refused surface fails the current test, but the object still exists with a null surface,
  // which gl_test's SetUp asserts on.
  if (!m_canvas->surface())
    ADD_FAILURE() << "headless surface refused:\n" << log.text();
  m_init_log = log.messages();
  ::testing::AddGlobalTestEnvironment(new s_close_canvas(m_canvas));
}

void s_headless_surface::begin_frame() {
  s_graph::i_double_buffer* surface = m_canvas->surface();
  surface->resize(width, height);
  surface->reset_clip();
  glDisable(GL_FRAGMENT_PROGRAM_ARB);
  glColor4ub(255, 255, 255, 255);
  surface->clear();
}

} // namespace s_core::s_test
