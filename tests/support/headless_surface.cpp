#include "tests/support/headless_surface.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <functional>

#include "tests/support/log_capture.h"

namespace s_core::s_test {
namespace {

// Closes the shared surface once every test has run.
class s_close_surface final : public ::testing::Environment {
public:
  explicit s_close_surface(std::function<void()> close) : m_close(std::move(close)) {}
  void TearDown() override { m_close(); }

private:
  std::function<void()> m_close;
};

} // namespace

s_headless_surface& s_headless_surface::get() {
  static s_headless_surface* shared = [] {
    auto* made = new s_headless_surface();
    ::testing::AddGlobalTestEnvironment(new s_close_surface([made] { made->close(); }));
    return made;
  }();
  return *shared;
}

s_headless_surface::s_headless_surface() {
  s_log_capture log;
  m_surface = s_graph::create_double_buffer();
  if (!m_surface->init(&m_target)) {
    safe_release(m_surface);
    ADD_FAILURE() << "headless surface refused:\n" << log.text();
  }
  m_init_log = log.messages();
}

void s_headless_surface::close() {
  if (!m_surface)
    return;
  m_surface->done(&m_target);
  safe_release(m_surface);
  m_target.close();
}

void s_headless_surface::begin_frame() {
  m_surface->resize(width, height);
  m_surface->reset_clip();
  glDisable(GL_FRAGMENT_PROGRAM_ARB);
  glColor4ub(255, 255, 255, 255);
  m_surface->clear();
}

} // namespace s_core::s_test
