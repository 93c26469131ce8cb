// The screenshot panel: requests through the theme manager, the delivery of
// the latest request only, failed loads, the delivery from the loader
// thread while the UI thread draws, and the requests withdrawn.
#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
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

TEST_F(panelset_screenshot_panel, a_path_left_and_the_last_one_at_the_end_are_withdrawn) {
  {
    s_gui_screenshot_panel shown;
    shown.set_theme_mgr(&theme);
    shown.show_picture(L"a.jpg");
    shown.show_picture(L"a.jpg"); // again: its picture stays with the manager
    EXPECT_TRUE(theme.released_pictures().empty());
    shown.show_picture(L"b.jpg");
    EXPECT_THAT(theme.released_pictures(), ElementsAre(L"a.jpg"));
    shown.on_bitmap_loaded(L"b.jpg", nullptr, 64, 48, nullptr);
    ASSERT_NE(shown.picture(), nullptr);
  }
  // A load of b.jpg still decoding at exit would call into the freed panel:
  // its request goes first (the manager waits for a delivery under way),
  // then its tiles.
  EXPECT_THAT(theme.released_pictures(), ElementsAre(L"a.jpg", L"b.jpg"));
  EXPECT_THAT(theme.cleared_unions(), ElementsAre(L"", L"a.jpg", L"a.jpg", L"b.jpg"));
}

// Tiles of a large picture take long to build: the panel keeps drawing
// meanwhile, and a picture overtaken while its tiles were built is not taken.
class s_slow_tiles final : public s_test::s_fake_theme_mgr {
public:
  s_graph::i_bitmap_union* get_union_bitmap(const wchar_t* name,
                                            s_resources::i_bitmap_resource* picture) override {
    {
      std::unique_lock<std::mutex> lock(m_lock);
      m_building = true;
      m_changed.notify_all();
      m_changed.wait(lock, [&] { return m_go; });
    }
    return s_fake_theme_mgr::get_union_bitmap(name, picture);
  }
  void wait_building() {
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [&] { return m_building; });
  }
  void go() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_go = true;
    m_changed.notify_all();
  }

private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_building = false;
  bool m_go = false;
};

TEST(panelset_screenshot_panel_tiles, are_built_while_the_panel_draws) {
  s_slow_tiles theme;
  s_graph::i_bitmap_union* a = s_graph::create_union_bitmap(64, 48);
  theme.add_union(L"a.jpg", a);
  a->release();
  s_gui_screenshot_panel panel;
  panel.set_theme_mgr(&theme);
  panel.set_size(320, 200);
  panel.show_picture(L"a.jpg");
  const s_resources::s_bitmap_error ok{};
  std::thread loader([&] { panel.on_bitmap_loaded(L"a.jpg", nullptr, 64, 48, &ok); });
  theme.wait_building();
  // Drawn on a thread of its own: a draw that waited for the tiles would
  // hang the test rather than fail it.
  s_test::s_recording_surface surface(640, 480);
  std::mutex lock;
  std::condition_variable changed;
  bool drawn = false;
  std::thread ui([&] {
    panel.draw(&surface);
    std::lock_guard<std::mutex> hold(lock);
    drawn = true;
    changed.notify_all();
  });
  {
    std::unique_lock<std::mutex> hold(lock);
    EXPECT_TRUE(changed.wait_for(hold, std::chrono::seconds(20), [&] { return drawn; }))
        << "drawing waited for the tiles";
  }
  theme.go();
  ui.join();
  loader.join();
  EXPECT_TRUE(surface.lines().empty()) << "nothing before the tiles are taken";
  EXPECT_EQ(panel.picture(), theme.get_union_bitmap(L"a.jpg", nullptr));
}

} // namespace
