// The screenshot panel: requests through the theme manager, the delivery of
// the latest request only, failed loads, and the delivery from the loader
// thread while the UI thread draws.
#include <gmock/gmock.h>

#include <atomic>
#include <thread>

#include "panelset/panels/s_gui_screenshot_panel.h"
#include "shared/i_bitmap_resource.h"
#include "tests/support/fake_theme_mgr.h"
#include "tests/support/recording_surface.h"

using namespace s_core;
using namespace s_core::s_gui;
using testing::ElementsAre;

namespace {

class panelset_screenshot_panel : public ::testing::Test {
protected:
  panelset_screenshot_panel() {
    for (const wchar_t* name : {L"a.jpg", L"b.jpg"}) {
      s_graph::i_bitmap_union* picture = s_graph::create_union_bitmap(64, 48);
      theme.add_union(name, picture);
      picture->release();
    }
    panel.set_size(320, 200);
  }
  std::vector<std::string> drawn() {
    s_test::s_recording_surface surface(640, 480);
    surface.name(theme.get_union_bitmap(L"a.jpg", nullptr), "a");
    surface.name(theme.get_union_bitmap(L"b.jpg", nullptr), "b");
    panel.draw(&surface);
    return surface.lines();
  }
  void deliver(const wchar_t* path, uint32_t error = 0) {
    const s_resources::s_bitmap_error result{error, 0};
    panel.on_bitmap_loaded(path, nullptr, 64, 48, &result);
  }

  s_test::s_fake_theme_mgr theme;
  s_gui_screenshot_panel panel;
};

TEST_F(panelset_screenshot_panel, the_picture_of_the_latest_request_is_drawn_over_the_panel) {
  panel.show_picture(L"a.jpg");
  EXPECT_TRUE(theme.picture_requests().empty()) << "no manager yet";
  panel.set_theme_mgr(&theme);
  s_test::s_fake_theme_mgr other;
  panel.set_theme_mgr(&other); // the first one stays
  panel.show_picture(L"a.jpg");
  ASSERT_EQ(theme.picture_requests().size(), 1u);
  EXPECT_EQ(theme.picture_requests()[0].callback, &panel);
  EXPECT_EQ(theme.picture_requests()[0].width, 0);
  EXPECT_TRUE(drawn().empty()) << "nothing until it arrives";
  deliver(L"a.jpg");
  EXPECT_THAT(drawn(), ElementsAre("draw_union(a, rect 0 0 320 200, rgba 255 255 255 255)"));

  panel.show_picture(L"b.jpg");
  EXPECT_THAT(theme.cleared_unions(), ElementsAre(L"", L"a.jpg"));
  EXPECT_TRUE(drawn().empty()) << "the old picture went with its request";
  deliver(L"a.jpg"); // late, for the request before
  EXPECT_TRUE(drawn().empty());
  deliver(L"b.jpg");
  EXPECT_THAT(drawn(), ElementsAre("draw_union(b, rect 0 0 320 200, rgba 255 255 255 255)"));
  EXPECT_TRUE(other.picture_requests().empty());
}

TEST_F(panelset_screenshot_panel, a_failed_load_leaves_the_panel_empty) {
  panel.set_theme_mgr(&theme);
  panel.show_picture(L"a.jpg");
  deliver(L"a.jpg");
  panel.show_picture(L"b.jpg");
  deliver(L"b.jpg", 0x4E4F4649); // not found
  EXPECT_TRUE(drawn().empty());
  EXPECT_EQ(panel.picture(), nullptr);
}

TEST_F(panelset_screenshot_panel, deliveries_from_the_loader_thread_while_the_operator_pages) {
  panel.set_theme_mgr(&theme);
  std::atomic<bool> done{false};
  std::thread loader([&] {
    for (int i = 0; i < 2000; ++i)
      deliver(i % 2 ? L"a.jpg" : L"b.jpg");
    done = true;
  });
  // At least one round even when the loader is through before this thread runs.
  do {
    panel.show_picture(L"a.jpg");
    drawn();
    panel.show_picture(L"b.jpg");
  } while (!done);
  loader.join();
  panel.show_picture(L"b.jpg");
  deliver(L"b.jpg");
  EXPECT_EQ(panel.picture(), theme.get_union_bitmap(L"b.jpg", nullptr));
}

} // namespace
