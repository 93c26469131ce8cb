// A channel view fed with generated lines, with its frequency panel's alarm
// banner, set up from the built carbon theme and drawn through the real
// surface on the headless window, compared with its reference picture (made
// by tools/channel-sample).
#include <gtest/gtest.h>

#include <string>

#include "platform/utf16.h"
#include "tests/support/channel_scene.h"
#include "tests/support/theme_module.h"
#include "tools/picture/control_picture.h"

using namespace s_core;
using namespace s_core::s_test;

TEST(channel_view_picture, a_view_with_grid_bottom_readout_and_banner_draws_as_its_reference) {
#if defined(__SANITIZE_THREAD__)
  // The software renderer's threads are not instrumented; the view's
  // threaded hand-over is tested without GL.
  GTEST_SKIP() << "GL drawing is not checked under ThreadSanitizer";
#endif
  s_graph::s_headless_canvas canvas(s_channel_scene::width, s_channel_scene::height);
  ASSERT_NE(canvas.surface(), nullptr) << "no headless GL surface";
  ASSERT_TRUE(s_graph::is_frame_buffer_supported()) << "the headless driver has frame buffers";
  s_fake_theme_mgr theme;
  std::wstring error;
  ASSERT_TRUE(fill_from_theme_module(theme, s_platform::from_utf8(KVR_BIN_DIR "/themes/carbon.thm"), 0,
                                     s_channel_scene::theme_names(), error))
      << s_platform::to_utf8(error);
  s_channel_scene scene(theme, canvas.surface());
  const s_graph::s_rgba_image frame = s_picture::paint_controls(canvas, {scene.view(), scene.banner()});

  EXPECT_EQ(s_picture::mismatch_with_reference(
                frame, s_platform::from_utf8(KVR_SOURCE_DIR "/docs/channel-view.png"),
                s_platform::from_utf8(::testing::TempDir()) + L"channel-view.drawn.png"),
            "");
}
