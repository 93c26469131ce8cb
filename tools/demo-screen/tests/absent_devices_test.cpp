// Devices the configuration names that do not start, in the real program on
// the simulated vessel: the ship data's module missing from the program
// folder and a device id given twice are said over the echograms in the
// language pack's words, and the transceivers go on pinging.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tools/demo-screen/tests/demo_station.h"
#include "tools/demo-screen/tests/notice_on_screen.h"

using namespace s_core;
using namespace s_core::s_test;
namespace fs = std::filesystem;

namespace {

TEST(absent_devices, a_missing_module_and_a_repeated_id_are_said_and_the_rest_runs) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
  s_x_display x;
  ASSERT_TRUE(x.is_open()) << "no X display";
  s_demo_station station;
  ASSERT_TRUE(station.installed());
  fs::remove(station.bin() / "devices" / "nmea.dev");
  // The clock device under the first transceiver's id.
  const fs::path file = station.bin() / "configuration.xml";
  std::string text = s_demo_station::text_of(file);
  const size_t clock = text.find(R"(<device id="TME1"/>)");
  ASSERT_NE(clock, std::string::npos) << text;
  text.replace(clock, 19, R"(<device id="KTRB1"/>)");
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;

  ASSERT_TRUE(station.start_simulator());
  station.start_display();
  const Window window = s_demo::s_operator_hand::wait_for_window(x);
  ASSERT_NE(window, 0u) << station.log();
  const s_demo::s_operator_hand hand(x, window);
  s_notice_on_screen notice;
  EXPECT_TRUE(notice.shows(hand, L"The device module 'devices/nmea.dev' cannot be loaded.\n"
                                 L"Not working: NMEA1.\n"
                                 L"The device id 'KTRB1' is given twice in the configuration.\n"
                                 L"The second device (devices/time.dev) is not working."))
      << station.log();
  // Clicked away (it lies in the middle of the echograms, left of the
  // docked panels).
  const s_screen_rect r = hand.on_screen();
  hand.click({s_demo::docked_width + (r.width - s_demo::docked_width) / 2, r.height / 2});
  // The transceivers ping on: both views of the first and the second's.
  ASSERT_TRUE(station.log_says(s_demo_station::profile_applied, 90000)) << station.log();
  EXPECT_TRUE(hand.ping());
  std::vector<s_column_run> runs;
  EXPECT_TRUE(s_demo_station::wait_until(
      [&] {
        const s_picture::s_png_image shot{r.width, r.height, hand.pixels()};
        runs = echo_columns(shot, 60, shot.height - 130, 20);
        return runs.size() >= 3;
      },
      30000))
      << "three channel views with echo lines\n"
      << station.log();
  EXPECT_TRUE(hand.close()) << "no exit confirmation";
  EXPECT_EQ(station.wait_display(60000), 0) << station.log();
}

} // namespace
