// The display program on the simulated vessel (a sounder and a trawl sonar),
// as the skipper reads the trawl's depth: it is on screen within seconds of
// the first trawl data, whichever view is active, it follows the trawl sonar
// while he works a sounder view, and it comes back by itself after the trawl
// sonar was lost. With KVR_NOTICE_PICTURES set to a folder, the screens are
// saved there.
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

class trawl_panels : public s_one_station_test {
protected:
  e_value trawl_depth() const { return m_station->value(m_x, s_sim_station::trawl_depth_value); }
  e_value trawl_temperature() const { return m_station->value(m_x, s_sim_station::trawl_temperature_value); }
  std::vector<uint8_t> trawl_depth_pixels() const {
    return m_x.pixels(m_station->on_screen(m_x, s_sim_station::trawl_depth_value));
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
  // A click on a view: the sounder's at the left of the echograms, the
  // trawl sonar's at their right.
  void click_view(bool trawl) const {
    const s_screen_rect w = m_x.geometry(m_station->window());
    m_station->click_at(m_x, (w.width - s_sim_station::strip_width) * (trawl ? 5 : 1) / 6, w.height / 2);
  }
};

} // namespace

TEST_F(trawl_panels, the_trawl_depth_follows_the_trawl_sonar_whichever_view_is_active) {
  // A fresh start: the first channel, the sounder's, is the active one.
  EXPECT_EQ(trawl_depth(), e_value::lost);
  m_station->click(m_x, s_demo::ping_button);
  EXPECT_TRUE(screen_until([&] { return trawl_depth() == e_value::live; }, first_data_ms))
      << "no trawl depth without a click on the trawl view\n"
      << m_station->log();
  m_station->picture(m_x, "trawl-depth-at-start.png");
  EXPECT_TRUE(depth_follows(depth_moves_ms)) << "the sounder's view active";

  // The operator works the trawl view, then a sounder view again: the
  // depth goes on following the trawl sonar, never standing still.
  click_view(true);
  EXPECT_TRUE(depth_follows(depth_moves_ms)) << "the trawl view active";
  click_view(false);
  EXPECT_TRUE(depth_follows(depth_moves_ms)) << "a sounder view clicked";
  EXPECT_EQ(trawl_temperature(), e_value::live) << "a sounder view clicked";
  EXPECT_TRUE(depth_follows(depth_moves_ms)) << "and still";
  m_station->picture(m_x, "trawl-depth-sounder-view.png");

  // The trawl sonar lost and back: its depth comes back without a click.
  m_vessel.stop_transceiver(1);
  EXPECT_TRUE(screen_until([&] { return trawl_depth() == e_value::lost; }, transceiver_loss_ms))
      << m_station->log();
  ASSERT_TRUE(m_vessel.start_transceiver(1));
  EXPECT_TRUE(screen_until([&] { return trawl_depth() == e_value::live; }, transceiver_return_ms))
      << m_station->log();
  EXPECT_TRUE(depth_follows(depth_moves_ms)) << "back";
  EXPECT_TRUE(screen_until([&] { return trawl_temperature() == e_value::live; }, transceiver_return_ms))
      << "back";
  m_station->picture(m_x, "trawl-depth-back.png");
}
