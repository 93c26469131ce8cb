// The display program on the simulated vessel with a sounder and two trawl
// sonars (one simulator each), as the skipper reads the trawl's depth: it
// is on screen within seconds of the first trawl data, from the
// lowest-numbered trawl sonar, without a click; it stays with that sonar:
// lost, it greys and never shows the other sonar's depth meanwhile, and it
// comes back with it by itself. It follows the other sonar once he works
// one of that sonar's views, also when he goes back to a sounder view, and
// its caption then names it. With KVR_NOTICE_PICTURES set to a
// folder, the screens are saved there.
#include <gmock/gmock.h>

#include "hosts/kvr-700/tests/sim_station.h"

using namespace s_core;
using namespace s_core::s_test;
using e_value = s_screen_reading::e_value;

namespace {

// From the ping button to the first trawl data drawn: the pinging starts,
// the trawl sonar's first lines arrive and the panels draw them.
constexpr int first_data_ms = 10000;
// The head rope moves a tenth of a metre within this (it rides waves of 23
// to 150 s), so a depth that follows the trawl is drawn anew.
constexpr int depth_moves_ms = 20000;
// How long a lost sonar's depth is watched, and how often.
constexpr int depth_watch_ms = 15000, depth_look_ms = 500;

// The views across the echogram area: the sounder's two channels, then
// each trawl sonar's.
constexpr int views = 4, sounder_view = 0, first_sonar_view = 2, second_sonar_view = 3;
// The first trawl sonar among the vessel's transceivers.
constexpr size_t first_sonar = 1;

class trawl_panels : public s_one_station_test {
protected:
  trawl_panels()
      : s_one_station_test({s_sim::e_sim_kind::sounder, s_sim::e_sim_kind::trawl, s_sim::e_sim_kind::trawl}) {
  }

  e_value trawl_depth() const { return m_station->value(m_x, s_sim_station::trawl_depth_value); }
  e_value trawl_temperature() const { return m_station->value(m_x, s_sim_station::trawl_temperature_value); }
  std::vector<uint8_t> trawl_depth_pixels() const {
    return m_x.pixels(m_station->on_screen(m_x, s_sim_station::trawl_depth_value));
  }
  // The trawl depth panel's caption, left of its value.
  std::vector<uint8_t> trawl_depth_caption() const {
    const s_screen_rect value = m_station->on_screen(m_x, s_sim_station::trawl_depth_value);
    return m_x.pixels({value.x - 84, value.y, 80, value.height});
  }
  // The trawl depth is live and drawn anew (another value) within the time.
  bool depth_follows(int timeout_ms) const {
    const std::vector<uint8_t> before = trawl_depth_pixels();
    return screen_until(
        [&] {
          if (trawl_depth() != e_value::live)
            return false;
          return trawl_depth_pixels() != before;
        },
        timeout_ms);
  }
  // A click in the middle of a view.
  void click_view(int view) const {
    const s_screen_rect w = m_x.geometry(m_station->window());
    m_station->click_at(m_x, (w.width - s_sim_station::strip_width) * (2 * view + 1) / (2 * views),
                        w.height / 2);
  }
  // The trawl sonar followed is lost and back: its depth greys, never live
  // while the other sonar goes on, and comes back with it.
  void lost_and_back(size_t sonar, const char* name) {
    SCOPED_TRACE(name);
    m_vessel.stop_transceiver(sonar);
    ASSERT_TRUE(screen_until([&] { return trawl_depth() == e_value::lost; }, transceiver_loss_ms))
        << m_station->log();
    m_station->picture(m_x, std::string(name) + "-lost.png");
    const auto start = std::chrono::steady_clock::now();
    for (int look = 0; look * depth_look_ms <= depth_watch_ms; ++look) {
      ASSERT_EQ(trawl_depth(), e_value::lost) << "look " << look << ": the other sonar's depth?";
      std::this_thread::sleep_until(start + std::chrono::milliseconds((look + 1) * depth_look_ms));
    }
    ASSERT_TRUE(m_vessel.start_transceiver(sonar));
    EXPECT_TRUE(screen_until([&] { return trawl_depth() == e_value::live; }, transceiver_return_ms))
        << m_station->log();
    EXPECT_TRUE(depth_follows(depth_moves_ms)) << "back";
  }
};

} // namespace

TEST_F(trawl_panels, the_trawl_depth_stays_with_its_trawl_sonar) {
  // A fresh start: the first channel, the sounder's, is the active one.
  EXPECT_EQ(trawl_depth(), e_value::lost);
  m_station->click(m_x, s_demo::ping_button);
  EXPECT_TRUE(screen_until([&] { return trawl_depth() == e_value::live; }, first_data_ms))
      << "no trawl depth without a click on a trawl view\n"
      << m_station->log();
  EXPECT_TRUE(depth_follows(depth_moves_ms)) << "the sounder's view active";
  const std::vector<uint8_t> first_caption = trawl_depth_caption();
  m_station->picture(m_x, "trawl-depth-at-start.png");

  // The lowest-numbered sonar is followed: its loss greys the depth.
  lost_and_back(first_sonar, "first-sonar");

  // The operator works the second sonar's view, then a sounder view again:
  // the depth follows the second sonar, and the caption names it.
  click_view(second_sonar_view);
  EXPECT_TRUE(depth_follows(depth_moves_ms)) << "the second sonar's view active";
  EXPECT_NE(trawl_depth_caption(), first_caption) << "the caption names the sonar";
  click_view(sounder_view);
  EXPECT_TRUE(depth_follows(depth_moves_ms)) << "a sounder view clicked";
  EXPECT_EQ(trawl_temperature(), e_value::live) << "a sounder view clicked";
  m_station->picture(m_x, "trawl-depth-second-sonar.png");

  // The first sonar's view: followed again, and named so.
  click_view(first_sonar_view);
  EXPECT_TRUE(screen_until([&] { return trawl_depth_caption() == first_caption; }, depth_moves_ms));
  EXPECT_TRUE(depth_follows(depth_moves_ms)) << "the first sonar's view active";
}
