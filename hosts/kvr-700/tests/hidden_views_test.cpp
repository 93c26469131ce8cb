// The display program on the simulated vessel (a sounder and a trawl sonar)
// while the operator looks at one sounder view alone: the trawl sonar's views
// are hidden, and it goes on pinging. When it stops, its loss is logged
// within the loss time all the same, and its view shows "No conn" the moment
// its tab is chosen. With KVR_NOTICE_PICTURES set to a folder, the screens
// are saved there.
#include <gmock/gmock.h>

#include "hosts/kvr-700/tests/sim_station.h"
#include "tests/support/screen_tabs.h"

using namespace s_core;
using namespace s_core::s_test;

namespace {

// A chosen tab's views drawn, with their banners.
constexpr int tab_shown_ms = 3000;

// The view tabs along the bottom: one per frequency panel, then the
// operator's own layout of them all.
enum e_tab : size_t { high_tab = 0, trawl_tab = 2, user_tab = 3 };

class hidden_views : public s_one_station_test {
protected:
  void choose_tab(e_tab index) const {
    const s_screen_rect w = m_x.geometry(m_station->window());
    const s_tab_band band = read_tab_band(m_x.pixels(w), w.width, w.height);
    ASSERT_GT(band.captions.size(), size_t(index)) << "tabs not found";
    const s_tab_caption& tab = band.captions[index];
    m_station->click_at(m_x, (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
  }
  // Depth digits drawn at the third of the echogram area where the trawl
  // sonar's view stands while all three views share it.
  bool third_view_shown() const {
    const s_screen_rect w = m_x.geometry(m_station->window());
    const int third = (w.width - s_sim_station::strip_width) * 2 / 3;
    const s_screen_rect digits{third + 10, w.height - s_screen_reading::depth_digits.y, 200,
                               s_screen_reading::depth_digits.height};
    return m_station->screen(m_x)
               .count(digits, [](int r, int g, int b) { return r < 80 && g < 80 && b < 80; })
               .first > 50;
  }
  // A "No conn" banner on any view shown: its red over the band where the
  // views' banners stand (the colour scales' red there is far less).
  bool no_connection_anywhere() const {
    const s_screen_rect w = m_x.geometry(m_station->window());
    const s_screen_rect band{s_screen_reading::banner.x, s_screen_reading::banner.y,
                             w.width - s_sim_station::strip_width - s_screen_reading::banner.x,
                             s_screen_reading::banner.height};
    return m_station->screen(m_x)
               .count(band, [](int r, int g, int b) { return r > 200 && g < 110 && b < 110; })
               .first >= 1000;
  }
};

} // namespace

TEST_F(hidden_views, a_transceiver_whose_views_are_hidden_is_watched_and_its_loss_shown_on_its_tab) {
  m_station->click(m_x, s_demo::ping_button);
  ASSERT_TRUE(screen_until([&] { return third_view_shown(); }, transceiver_loss_ms)) << m_station->log();
  // All views, then the sounder's high frequency alone: the trawl sonar's
  // views are hidden.
  choose_tab(user_tab);
  ASSERT_TRUE(screen_until([&] { return third_view_shown(); }, tab_shown_ms));
  choose_tab(high_tab);
  ASSERT_TRUE(screen_until([&] { return !third_view_shown(); }, tab_shown_ms));
  m_station->picture(m_x, "sounder-view-alone.png");

  const size_t before = m_station->log().size();
  m_vessel.stop_transceiver(1);
  EXPECT_TRUE(
      poll_until([&] { return m_station->log().find("is lost: no echo lines", before) != std::string::npos; },
                 transceiver_loss_ms))
      << m_station->log();
  EXPECT_FALSE(no_connection_anywhere()) << "the sounder's view stays as it was";

  // Its tab chosen: its view says it is lost at once.
  choose_tab(trawl_tab);
  EXPECT_TRUE(screen_until([&] { return no_connection_anywhere(); }, tab_shown_ms)) << m_station->log();
  m_station->picture(m_x, "hidden-trawl-sonar-lost.png");
}
