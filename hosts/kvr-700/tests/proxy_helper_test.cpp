// The display program's window object: screen modes, the saved rectangle
// and the drag, against a window that records what is done to it.
#include <gmock/gmock.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/kvr-700/s_proxy_helper.h"

using namespace s_core;
using namespace s_core::s_kvr700;
using testing::ElementsAre;

namespace {

std::string text(const s_window_rect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

class s_recorded_frame final : public i_frame_port {
public:
  s_window_rect screen() override { return {0, 0, 1280, 1024}; }
  s_window_rect window_rect() override { return current; }
  void add_style(e_frame_style style) override {
    calls.push_back(style == e_frame_style::thin_border ? "thin border" : "sizing frame");
  }
  void place(const s_window_rect& rect) override {
    current = rect;
    calls.push_back("place " + text(rect));
  }
  void begin_move() override { calls.push_back("move"); }
  void post_close() override { calls.push_back("close"); }

  s_window_rect current{};
  std::vector<std::string> calls;
};

TEST(proxy_helper, screen_modes_choose_the_border_and_the_place) {
  struct s_case {
    bool fullscreen, fixedscreen;
    std::vector<std::string> calls;
  };
  const s_case cases[] = {
      {false, false, {"sizing frame", "place 10,20 300x200"}},
      {false, true, {"thin border", "place 10,20 300x200"}},
      {true, false, {"thin border", "place 0,0 1280x1024"}},
      {true, true, {"thin border", "place 0,0 1280x1024"}},
  };
  for (const s_case& c : cases) {
    s_recorded_frame frame;
    s_proxy_helper window(frame);
    const s_window_rect saved{10, 20, 300, 200};
    window.set_rect(&saved);
    frame.calls.clear();
    EXPECT_EQ(window.set_screen_mode(c.fullscreen, c.fixedscreen), 1);
    EXPECT_EQ(frame.calls, c.calls) << c.fullscreen << c.fixedscreen;
  }
}

TEST(proxy_helper, the_saved_rectangle_is_the_screen_until_one_is_set) {
  s_recorded_frame frame;
  s_proxy_helper window(frame);
  s_window_rect saved;
  window.get_saved_rect(&saved);
  EXPECT_EQ(text(saved), "0,0 1280x1024");

  // A profile's rectangle applies with the flags last set.
  window.set_screen_mode(true, false);
  frame.calls.clear();
  const s_window_rect profile{50, 60, 700, 500};
  window.set_rect(&profile);
  EXPECT_THAT(frame.calls, ElementsAre("thin border", "place 0,0 1280x1024"));
  window.get_saved_rect(&saved);
  EXPECT_EQ(text(saved), "50,60 700x500");

  // Reading the window's rectangle keeps it as the saved one.
  frame.current = {5, 6, 640, 480};
  s_window_rect now;
  window.get_window_rect(&now);
  EXPECT_EQ(text(now), "5,6 640x480");
  window.get_saved_rect(&saved);
  EXPECT_EQ(text(saved), "5,6 640x480");
}

TEST(proxy_helper, a_rectangle_without_area_places_the_window_on_the_screen) {
  for (const s_window_rect& empty :
       {s_window_rect{0, 0, 0, 0}, s_window_rect{10, 10, 300, 0}, s_window_rect{10, 10, -5, 200}}) {
    s_recorded_frame frame;
    s_proxy_helper window(frame);
    window.set_rect(&empty);
    EXPECT_THAT(frame.calls, ElementsAre("sizing frame", "place 0,0 1280x1024")) << text(empty);
  }
}

TEST(proxy_helper, a_rectangle_past_the_integer_range_is_clamped) {
  s_recorded_frame frame;
  s_proxy_helper window(frame);
  const s_window_rect wild{INT32_MAX - 10, -20, 100, INT32_MIN};
  window.set_rect(&wild);
  s_window_rect saved;
  window.get_saved_rect(&saved);
  EXPECT_EQ(text(saved), std::to_string(INT32_MAX - 10) + ",-20 10x" + std::to_string(INT32_MIN + 20));
  window.set_rect(nullptr);
  window.get_saved_rect(nullptr);
  window.get_window_rect(nullptr);
}

TEST(proxy_helper, a_fixed_screen_is_never_dragged) {
  struct s_case {
    bool fixedscreen, pressed;
    bool moves;
  };
  for (const s_case& c :
       {s_case{false, true, true}, s_case{false, false, false}, s_case{true, true, false}}) {
    s_recorded_frame frame;
    s_proxy_helper window(frame);
    window.set_screen_mode(false, c.fixedscreen);
    frame.calls.clear();
    window.begin_drag(c.pressed);
    EXPECT_EQ(frame.calls, c.moves ? std::vector<std::string>{"move"} : std::vector<std::string>{})
        << c.fixedscreen << c.pressed;
  }
}

} // namespace

TEST(proxy_helper, a_window_is_kept_on_the_screen_by_moving_it) {
  const s_window_rect screen{0, 0, 1280, 1024};
  struct s_case {
    s_window_rect window;
    const char* kept;
  };
  const s_case cases[] = {
      {{100, 50, 800, 600}, "100,50 800x600"},            // on it already
      {{100, -408, 800, 600}, "100,0 800x600"},           // carried off the top
      {{900, 700, 800, 600}, "480,424 800x600"},          // past the right and bottom
      {{-300, 2000, 800, 600}, "0,424 800x600"},          // left and far below
      {{-50, -50, 1600, 1200}, "0,0 1600x1200"},          // larger than the screen
      {{INT32_MIN, INT32_MAX, 800, 600}, "0,424 800x600"} // from the ends of the range
  };
  for (const s_case& c : cases)
    EXPECT_EQ(text(kept_on(c.window, screen)), c.kept) << text(c.window);
  // A second screen to the left of the first counts as screen too.
  EXPECT_EQ(text(kept_on({-1500, 10, 800, 600}, {-1280, 0, 2560, 1024})), "-1280,10 800x600");
}
