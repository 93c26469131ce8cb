// A client station configured for two transceivers whose server shares
// four, on a LAN of real stations each on a host of its own of
// tools/netns-run --lan: it draws its two and says over its echograms which
// of the server's it does not show, rather than nothing.
#include <gmock/gmock.h>

#include "tools/demo-screen/tests/notice_on_screen.h"
#include "tools/demo-screen/tests/sharing_lan_station.h"

using namespace s_core;
using namespace s_core::s_test;

namespace {

// Until the client shows the server's lines.
constexpr int unshown_served_ms = 90000;

} // namespace

TEST(sharing_unshown, a_client_names_the_servers_transceivers_it_does_not_show) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
  ASSERT_TRUE(inside_private_lan()) << "runs only inside tools/netns-run --lan (ctest does that)";
  const std::vector<s_lan_host> hosts = lan_hosts();
  ASSERT_GE(hosts.size(), 4u);
  s_x_display x;
  ASSERT_TRUE(x.is_open()) << "no X display";
  // The ship's window lies under the mate's.
  s_sharing_lan_station ship("ship", hosts[0], s_sharing_lan_station::e_role::forced_server, under_upper_half,
                             "--count 4");
  s_sharing_lan_station mate("mate", hosts[1], s_sharing_lan_station::e_role::client, upper_half);
  ASSERT_TRUE(ship.ready() && mate.ready());
  ASSERT_TRUE(ship.start(x, true)) << ship.log();
  ASSERT_TRUE(ship.serves_and_pings(unshown_served_ms)) << ship.log();
  ASSERT_TRUE(mate.start(x, false)) << mate.log();
  ASSERT_TRUE(mate.draws_lines(unshown_served_ms)) << mate.log();

  // The two it lacks, in the order their lines first came.
  const std::string told = "Network sharing: the server " + ship.address() +
                           " shares transceivers this station is not configured for: ";
  std::string lacked;
  ASSERT_TRUE(poll_until(
      [&] {
        for (const char* names : {"KTRB3, KTRB4", "KTRB4, KTRB3"})
          if (mate.says(told + names, 0))
            lacked = names;
        return !lacked.empty();
      },
      unshown_served_ms))
      << mate.log();
  s_notice_on_screen notice;
  EXPECT_TRUE(notice.shows(
      mate.hand(),
      s_platform::from_utf8("The sharing server " + ship.address() +
                            " also shares transceivers\nthis station is not configured for: " + lacked +
                            ".\nTheir echo lines are not shown here."),
      unshown_served_ms))
      << mate.log();
  EXPECT_THAT(mate.log(), testing::Not(testing::HasSubstr("configured for: KTRB1")));
  EXPECT_TRUE(mate.draws_lines()) << mate.log();
}
