// The display program's window object: screen modes, the saved rectangle
// and the drag, against a window that records what is done to it.
#include <gmock/gmock.h>

#include <cstdint>
#include <string>
#include <vector>

#include <rapidcheck/gtest.h>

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
  s_window_rect work_area() override { return area; }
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

  s_window_rect area{0, 0, 1280, 1024};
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

TEST(proxy_helper, a_window_is_fitted_to_the_screen) {
  const s_window_rect screen{0, 0, 1280, 1024};
  struct s_case {
    s_window_rect window;
    const char* kept;
  };
  const s_case cases[] = {
      {{100, 50, 800, 600}, "100,50 800x600"},             // on it already
      {{100, -408, 800, 600}, "100,0 800x600"},            // carried off the top
      {{900, 700, 800, 600}, "480,424 800x600"},           // past the right and bottom
      {{-300, 2000, 800, 600}, "0,424 800x600"},           // left and far below
      {{-50, -50, 1600, 1200}, "0,0 1280x1024"},           // larger than the screen
      {{0, 0, 1920, 1080}, "0,0 1280x1024"},               // kept from a larger screen
      {{200, 100, 1920, 700}, "0,100 1280x700"},           // only wider
      {{INT32_MIN, INT32_MAX, 800, 600}, "0,424 800x600"}, // from the ends of the range
      {{0, 0, INT32_MAX, INT32_MAX}, "0,0 1280x1024"},     // of the largest size
  };
  for (const s_case& c : cases)
    EXPECT_EQ(text(kept_on(c.window, screen)), c.kept) << text(c.window);
  // A second screen to the left of the first counts as screen too.
  EXPECT_EQ(text(kept_on({-1500, 10, 800, 600}, {-1280, 0, 2560, 1024})), "-1280,10 800x600");
}

// Whatever rectangle a profile held and whatever the work area, the window
// lies inside the area whole, is never larger than the rectangle, and one
// that fitted already is left where it was.
RC_GTEST_PROP(proxy_helper, a_fitted_window_lies_whole_in_the_area, ()) {
  const auto coordinate = rc::gen::inRange<int32_t>(-100000, 100000);
  const s_window_rect area{*coordinate, *coordinate, *rc::gen::inRange<int32_t>(1, 8000),
                           *rc::gen::inRange<int32_t>(1, 8000)};
  const s_window_rect window{*rc::gen::arbitrary<int32_t>(), *rc::gen::arbitrary<int32_t>(),
                             *rc::gen::inRange<int32_t>(1, INT32_MAX),
                             *rc::gen::inRange<int32_t>(1, INT32_MAX)};
  const s_window_rect fitted = kept_on(window, area);
  RC_ASSERT(fitted.width == std::min(window.width, area.width));
  RC_ASSERT(fitted.height == std::min(window.height, area.height));
  RC_ASSERT(fitted.x >= area.x);
  RC_ASSERT(fitted.y >= area.y);
  RC_ASSERT(int64_t(fitted.x) + fitted.width <= int64_t(area.x) + area.width);
  RC_ASSERT(int64_t(fitted.y) + fitted.height <= int64_t(area.y) + area.height);
  const bool inside = window.x >= area.x && window.y >= area.y &&
                      int64_t(window.x) + window.width <= int64_t(area.x) + area.width &&
                      int64_t(window.y) + window.height <= int64_t(area.y) + area.height;
  if (inside)
    RC_ASSERT(text(fitted) == text(window));
}

// A profile's rectangle from a larger screen is placed fitted to the work
// area (the screen less a desktop panel here); the saved rectangle stays the
// profile's until the window's own is read.
TEST(proxy_helper, a_profiles_rectangle_is_placed_fitted_to_the_work_area) {
  struct s_case {
    s_window_rect area, profile;
    const char* placed;
  };
  const s_case cases[] = {
      {{0, 0, 1280, 1024}, {0, 0, 1920, 1080}, "place 0,0 1280x1024"},
      {{0, 0, 1024, 768}, {0, 0, 1280, 1024}, "place 0,0 1024x768"},
      {{0, 30, 1024, 738}, {100, 0, 800, 600}, "place 100,30 800x600"},
      {{0, 30, 1024, 738}, {10, 10, 1280, 1024}, "place 0,30 1024x738"},
  };
  for (const s_case& c : cases) {
    s_recorded_frame frame;
    frame.area = c.area;
    s_proxy_helper window(frame);
    window.set_rect(&c.profile);
    EXPECT_THAT(frame.calls, ElementsAre("sizing frame", c.placed)) << text(c.profile);
    s_window_rect saved;
    window.get_saved_rect(&saved);
    EXPECT_EQ(text(saved), text(c.profile));
  }
}
