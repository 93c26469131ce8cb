// Binding the surface to a window that fails: every step's line, and no
// contexts left behind. The fake window makes no GL call.
#include <gmock/gmock.h>

#include "graphics/gl_api.h"
#include "graphics/tests/fake_gl_target.h"
#include "shared/i_double_buffer.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using namespace s_core::s_graph;
using s_core::s_test::s_fake_gl_target;
using testing::ElementsAre;

namespace {

// Makes a fresh double buffer for each table row and releases it even when an assertion ends the
// row early.
struct surface_holder {
  i_double_buffer* surface = create_double_buffer();
  ~surface_holder() { safe_release(surface); }
};

} // namespace

// For each step the fake window fails, init returns false, logs exactly one error line, closes the
// window once and leaves the process's window as it was.
TEST(graphics_init, each_failed_step_is_logged_and_the_window_closed) {
  const struct {
    s_fake_gl_target::e_step step;
    const char* line;
  } rows[] = {
      {s_fake_gl_target::drawable, "Cannot Get HDC: '12291'"},
      {s_fake_gl_target::choose, "Cannot Get Pixel Format: '0x3003'"},
      {s_fake_gl_target::set, "Cannot Setup Pixel Format: '0x3003'"},
      {s_fake_gl_target::context, "Cannot Create context: '0x3003'"},
      {s_fake_gl_target::thread_context, "Cannot Create Thread context: '0x3003'"},
      {s_fake_gl_target::current, "Cannot Make current context: '0x3003'"},
      {s_fake_gl_target::describe, "Cannot Describe pixel format: '0x3003'"},
  };
  // Kept so each row can check that a failed init never installs the fake window globally.
  i_gl_target* const before = gl_target();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    // A capture per row, so each row sees only its own single line.
    s_test::s_log_capture log;
    s_fake_gl_target window;
    window.fail_at = r.step;
    surface_holder held;
    EXPECT_FALSE(held.surface->init(&window));
    // Logged lines carry a prefix; only the tail after the error tag and tab is matched.
    EXPECT_THAT(log.lines(), ElementsAre(testing::EndsWith(std::string("|-ERROR-|\t") + r.line)));
    EXPECT_EQ(window.closed, 1);
    EXPECT_EQ(gl_target(), before); // never taken as the process's window
    // After a failed init, neither the thread context nor present can succeed.
    EXPECT_FALSE(held.surface->make_thread_context_current());
    EXPECT_FALSE(held.surface->present());
  }
}

// A driver is refused by vendor or by version: the version text is logged with three decimals, and
// empty text as '0.000'.
TEST(graphics_init, a_refused_driver_is_logged_and_the_window_closed) {
  const struct {
    const char* vendor;
    const char* version;
    const char* line;
  } rows[] = {
      {"Microsoft Corporation", "4.5.0",
       "Not installed OpenGL driver. 'Microsoft Corporation' driver installed"},
      {"Mesa", "1.1.0", "Not installed OpenGL driver. OpenGL version '1.100' driver installed"},
      {"Mesa", "", "Not installed OpenGL driver. OpenGL version '0.000' driver installed"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    s_test::s_log_capture log;
    s_fake_gl_target window;
    window.vendor_text = r.vendor;
    window.version_text = r.version;
    surface_holder held;
    EXPECT_FALSE(held.surface->init(&window));
    // messages() holds the bare text, so it is compared whole, unlike lines() above.
    EXPECT_THAT(log.messages(), ElementsAre(r.line));
    EXPECT_EQ(window.closed, 1);
  }
}

TEST(graphics_init, without_a_window_there_is_no_surface) {
  s_test::s_log_capture log;
  surface_holder held;
  EXPECT_FALSE(held.surface->init(nullptr));
  // With no window, the drawable step fails with code 0.
  EXPECT_THAT(log.messages(), ElementsAre("Cannot Get HDC: '0'"));
  // Before a successful init there are no programs and nothing to close.
  EXPECT_EQ(held.surface->get_program(L"palette"), nullptr);
  EXPECT_EQ(held.surface->get_program(nullptr), nullptr);
  s_fake_gl_target window;
  // done on a surface that never initialised closes nothing.
  held.surface->done(&window);
  EXPECT_EQ(window.closed, 0);
}
