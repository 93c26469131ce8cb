// The display program opened with a profile kept on a larger screen, on a
// screen of its own of the smaller size: the window lies on the screen whole,
// and the operator reaches the ping button and the settings, each pressed
// and answered (the transceiver pings, the settings panel docks). With
// KVR_NOTICE_PICTURES set to a folder, the screens are saved there.
#include <gmock/gmock.h>

#include <cstdlib>
#include <string>

#include "hosts/kvr-700/tests/sim_station.h"
#include "tests/support/virtual_display.h"

using namespace s_core;
using namespace s_core::s_test;

namespace {

constexpr s_demo::s_spot settings_spot{31, 57};
constexpr int answer_ms = 20000; // a press answered on a loaded machine

struct s_screen_size {
  int width, height;
};

// The window opens on a screen of `screen`, its profile holding the whole of
// a screen of `kept`.
void reaches_ping_and_settings(const s_screen_size& screen, const s_screen_size& kept) {
  const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
  SCOPED_TRACE(std::to_string(kept.width) + "x" + std::to_string(kept.height) + " on " + size);
  const s_virtual_display display("-screen 0 " + size + "x24");
  ASSERT_FALSE(display.name().empty()) << "no X server of " << size;
  // The program and the test both talk to that server.
  ::setenv("DISPLAY", display.name().c_str(), 1);
  ::setenv("XAUTHORITY", display.authority().c_str(), 1);
  const s_x_display x;
  ASSERT_TRUE(x.is_open());
  s_sim_vessel vessel({s_sim::e_sim_kind::sounder, s_sim::e_sim_kind::trawl}, 40500, 40600);
  ASSERT_TRUE(vessel.start_transceiver(0));
  ASSERT_TRUE(vessel.start_transceiver(1));
  s_sim_station station("fit-" + size, station_configuration(vessel), {0, 0, kept.width, kept.height});
  ASSERT_TRUE(station.start(x, 200)) << station.log();

  s_screen_rect w{};
  EXPECT_TRUE(poll_until(
      [&] {
        w = x.geometry(station.window());
        return w.x >= 0 && w.y >= 0 && w.x + w.width <= screen.width && w.y + w.height <= screen.height;
      },
      action_ms))
      << w.x << "," << w.y << " " << w.width << "x" << w.height;
  station.picture(x, "opened.png");

  station.click(x, s_demo::ping_button);
  ASSERT_TRUE(poll_until([&] { return vessel.heard(0).pinging; }, answer_ms)) << "the ping button";

  // Left of where the settings dock: echoes once the lines come, the
  // settings page's plain face once it docked.
  const s_screen_rect strip{w.x + w.width - s_demo::docked_width + 2, w.y + w.height / 3, 3, w.height / 3};
  ASSERT_TRUE(screen_until([&] { return s_x_display::colours_in(x.pixels(strip), 2) > 1; }, answer_ms))
      << "echoes drawn";
  station.click(x, settings_spot);
  EXPECT_TRUE(screen_until([&] { return s_x_display::colours_in(x.pixels(strip), 2) == 1; }, answer_ms))
      << "the settings button";
  station.picture(x, "settings.png");
  EXPECT_EQ(station.terminate(60000), 0);
}

} // namespace

TEST(window_fit, a_window_kept_at_1920x1080_reaches_its_buttons_on_1280x1024) {
  reaches_ping_and_settings({1280, 1024}, {1920, 1080});
}

TEST(window_fit, a_window_kept_at_1280x1024_reaches_its_buttons_on_1024x768) {
  reaches_ping_and_settings({1024, 768}, {1280, 1024});
}
