// A main screen laid out by the docking manager, set up from the built
// carbon theme and drawn through the real surface on the headless window,
// compared with its reference picture (made by tools/docking-sample).
#include <gtest/gtest.h>

#include <string>

#include "platform/utf16.h"
#include "tests/support/docked_scene.h"
#include "tests/support/theme_module.h"
#include "tools/picture/control_picture.h"

using namespace s_core;
using namespace s_core::s_test;

namespace {

TEST(panelset_docked_picture, a_docked_screen_with_tabs_strip_and_tool_bar_draws_as_its_reference) {
  s_graph::s_headless_canvas canvas(s_docked_scene::width, s_docked_scene::height);
  ASSERT_NE(canvas.surface(), nullptr) << "no headless GL surface";
  s_fake_theme_mgr theme;
  std::wstring error;
  ASSERT_TRUE(fill_from_theme_module(theme, s_platform::from_utf8(KVR_BIN_DIR "/themes/carbon.thm"), 0,
                                     s_docked_scene::theme_names(), error))
      << s_platform::to_utf8(error);
  s_docked_scene scene(theme);
  const s_graph::s_rgba_image frame = s_picture::paint_controls(canvas, {scene.root(), scene.tooltip()});

  EXPECT_EQ(
      s_picture::mismatch_with_reference(frame, s_platform::from_utf8(KVR_SOURCE_DIR "/docs/docking.png"),
                                         s_platform::from_utf8(::testing::TempDir()) + L"docking.drawn.png"),
      "");
}

} // namespace
