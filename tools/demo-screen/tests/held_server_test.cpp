// The ship's station held by a stranger, in the real program on the
// simulated vessel: the station wired to the transceivers has the sharing
// server's role by force, and a stranger elsewhere on the LAN announces a
// server once a second and refuses every connection. The station, each on a
// host of its own on the LAN of tools/netns-run --lan, starts before its
// transceivers are switched on (transceivers that answer would give it the
// role at once): it says over its echograms which server it waits for, then
// takes the role itself; once the transceivers are on, the operator's ping
// button works and their lines fill its echograms. With KVR_NOTICE_PICTURES
// set to a folder, the held station's screen is saved there as
// sharing-held.png.
#include <gmock/gmock.h>

#include <regex>

#include "tools/demo-screen/tests/echo_views.h"
#include "tools/demo-screen/tests/held_station.h"
#include "tools/demo-screen/tests/notice_on_screen.h"

using namespace s_core;
using namespace s_core::s_test;

namespace {

// When a line of the program's log was written, in seconds of the day.
double logged_at(const std::string& log, const std::string& line) {
  const size_t at = log.find(line);
  if (at == std::string::npos)
    return -1;
  const size_t start = log.rfind('\n', at) + 1;
  std::smatch time;
  const std::string head = log.substr(start, at - start);
  if (!std::regex_search(head, time, std::regex(R"((\d\d):(\d\d):(\d\d\.\d+))")))
    return -1;
  return std::stoi(time[1]) * 3600.0 + std::stoi(time[2]) * 60.0 + std::stod(time[3]);
}

TEST(held_server, the_ships_station_says_whom_it_waits_for_then_serves_its_own_transceivers) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
  ASSERT_TRUE(inside_private_lan()) << "runs only inside tools/netns-run --lan (ctest does that)";
  const std::vector<s_lan_host> hosts = lan_hosts();
  ASSERT_GE(hosts.size(), 4u);
  s_x_display x;
  ASSERT_TRUE(x.is_open()) << "no X display";
  const s_announcing_stranger stranger(hosts[3]);

  s_demo_station station;
  ASSERT_TRUE(station.installed());
  ASSERT_TRUE(give_sharing(station, true));
  {
    // The program on the ship's host: what it opens, and what it starts,
    // is there.
    const s_on_host on(hosts[0]);
    ASSERT_TRUE(on.entered());
    station.start_display();
  }
  const Window window = s_demo::s_operator_hand::wait_for_window(x);
  ASSERT_NE(window, 0u) << station.log();
  const s_demo::s_operator_hand hand(x, window);

  const std::wstring held = L"Waiting for the sharing server announced at 192.0.2.4.\n"
                            L"This station's own transceivers are not used meanwhile.";
  s_notice_on_screen notice;
  ASSERT_TRUE(notice.shows(hand, held, 60000)) << station.log();
  if (const char* folder = std::getenv("KVR_NOTICE_PICTURES")) {
    std::string error;
    EXPECT_TRUE(hand.save(std::string(folder) + "/sharing-held.png", error)) << error;
  }

  // The role is taken: the log says why, and the notice goes.
  const std::string serving = "This station is the sharing server";
  ASSERT_TRUE(
      s_demo_station::wait_until([&] { return station.log().find(serving) != std::string::npos; }, 90000))
      << station.log();
  const std::string log = station.log();
  EXPECT_THAT(log,
              testing::HasSubstr("|WARNING|\tNetwork sharing: 192.0.2.4 announces a server but has not "
                                 "served this station for 3 checks; this station takes the server's role"));
  // Within 30 s of its housekeeping's checks: the log's own time, with room
  // for a loaded machine that gives the housekeeping thread its turns late.
  const double waited = logged_at(log, serving) - logged_at(log, "Waiting for a sharing server");
  EXPECT_GT(waited, 0) << log;
  EXPECT_LT(waited, 60) << log;
  EXPECT_TRUE(s_demo_station::wait_until([&] { return !notice.shows(hand, held, 0); }, 10000))
      << "the notice is gone once the station serves";

  // Its own transceivers switched on, on its host, and their lines: both
  // views of the sounder and the trawl sonar's.
  {
    const s_on_host on(hosts[0]);
    ASSERT_TRUE(station.start_simulator());
  }
  EXPECT_TRUE(hand.ping());
  EXPECT_TRUE(echo_views_shown(hand, 3)) << "three channel views with echo lines\n" << station.log();
  EXPECT_TRUE(hand.close()) << "no exit confirmation";
  EXPECT_EQ(station.wait_display(60000), 0) << station.log();
}

} // namespace
