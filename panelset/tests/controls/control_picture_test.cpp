// One control tree drawn through the real surface on the headless window
// and compared with its reference picture (made by tools/control-sample).
#include <gtest/gtest.h>

#include <string>

#include "platform/utf16.h"
#include "tests/support/control_scene.h"
#include "tools/picture/control_picture.h"

using namespace s_core;
using namespace s_core::s_test;

namespace {

TEST(panelset_control_picture,
     a_window_with_a_group_labels_an_image_box_and_the_tooltip_draws_as_its_reference) {
  s_graph::s_headless_canvas canvas(s_control_scene::width, s_control_scene::height);
  ASSERT_NE(canvas.surface(), nullptr) << "no headless GL surface";
  s_fake_theme_mgr theme;
  fill_scene_theme(theme);
  s_control_scene scene(theme);
  const s_graph::s_rgba_image frame = s_picture::paint_controls(canvas, {scene.root(), scene.tooltip()});

  EXPECT_EQ(s_picture::mismatch_with_reference(frame, s_platform::from_utf8(KVR_CONTROL_PICTURE),
                                               s_platform::from_utf8(::testing::TempDir()) +
                                                   L"control_tree.drawn.png"),
            "");
}

} // namespace
