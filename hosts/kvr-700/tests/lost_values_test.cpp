// The display program on the simulated vessel (a sounder and a trawl sonar,
// the ship's NMEA data), read off the screen as the skipper reads it: a
// value that arrives is drawn live at once, and a value whose source stopped
// is drawn in the lost colour, never as a measured one, until the source is
// back. With KVR_NOTICE_PICTURES set to a folder, the screens are saved there.
#include <gmock/gmock.h>

#include "hosts/kvr-700/tests/sim_station.h"

using namespace s_core;
using namespace s_core::s_test;
using e_value = s_screen_reading::e_value;

namespace {

// The longest the NMEA device takes to call a silent sensor lost (10 s of
// silence, checked every 4 s), with the drawing after it.
constexpr int ship_data_loss_ms = 20000;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true; // several times slower frames, beside other builds
#else
constexpr bool sanitized = false;
#endif

class lost_values : public s_one_station_test {
protected:
  e_value value(const s_screen_rect& where) const { return m_station->value(m_x, where); }
  // Every one of the values drawn as `look`.
  bool all(std::initializer_list<s_screen_rect> values, e_value look) const {
    return std::all_of(values.begin(), values.end(),
                       [&](const s_screen_rect& v) { return value(v) == look; });
  }
};

constexpr auto ship_values = {s_sim_station::position_value, s_sim_station::speed_value,
                              s_sim_station::heading_value, s_sim_station::water_value};
constexpr auto trawl_values = {s_sim_station::trawl_depth_value, s_sim_station::trawl_temperature_value};

} // namespace

// At a start, nothing has come yet: every value is drawn lost. The ship's
// water temperature is on screen within 2 s of its first sentence, whichever
// transceiver's channel is the active one: timed in the plain tree only, with
// a second's room for a loaded machine; a sanitizer build only has to show it.
TEST_F(lost_values, the_water_temperature_is_shown_soon_after_its_first_sentence) {
  EXPECT_TRUE(screen_until([&] { return all(ship_values, e_value::lost); }, action_ms));
  // The empty value's pixels: a value shown is drawn live, and as another text.
  const s_screen_rect water = m_station->on_screen(m_x, s_sim_station::water_value);
  const std::vector<uint8_t> empty = m_x.pixels(water);
  const auto first = m_vessel.start_ship_data();
  // The program was late until the last look that found nothing yet: a look
  // that the test itself was slow to take does not count against it.
  auto last_unseen = first;
  ASSERT_TRUE(screen_until(
      [&] {
        const auto looked = std::chrono::steady_clock::now();
        const bool shown = value(s_sim_station::water_value) == e_value::live && m_x.pixels(water) != empty;
        if (!shown)
          last_unseen = looked;
        return shown;
      },
      action_ms))
      << m_station->log();
  if (!sanitized) {
    EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(last_unseen - first).count(), 3000)
        << "still not shown that long after the first sentence";
  }
  EXPECT_TRUE(screen_until([&] { return all(ship_values, e_value::live); }, action_ms));
  m_station->picture(m_x, "ship-data-live.png");
}

// The ship's data and the trawl sonar stop together: within each one's loss
// time the position, speed, course and water temperature, and the trawl's
// depth and temperature, are drawn lost (not their last values, not as
// zeros read as measured); when they come back, so do their values.
TEST_F(lost_values, stopped_ship_data_and_trawl_sonar_turn_their_values_lost_until_they_return) {
  m_vessel.start_ship_data();
  // Pinging, and the trawl sonar's view active: the trawl panels follow it.
  m_station->click(m_x, s_demo::ping_button);
  const s_screen_rect w = m_x.geometry(m_station->window());
  m_station->click_at(m_x, (w.width - s_sim_station::strip_width) * 5 / 6, w.height / 2);
  ASSERT_TRUE(
      screen_until([&] { return all(ship_values, e_value::live) && all(trawl_values, e_value::live); },
                   transceiver_return_ms))
      << m_station->log();
  m_station->picture(m_x, "values-live.png");

  const auto stopped = std::chrono::steady_clock::now();
  m_vessel.stop_ship_data();
  m_vessel.stop_transceiver(1);
  EXPECT_TRUE(screen_until([&] { return all(ship_values, e_value::lost); }, ship_data_loss_ms))
      << m_station->log();
  EXPECT_TRUE(screen_until([&] { return all(trawl_values, e_value::lost); },
                           transceiver_loss_ms - int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                         std::chrono::steady_clock::now() - stopped)
                                                         .count())))
      << m_station->log();
  m_station->picture(m_x, "values-lost.png");
  EXPECT_TRUE(all(ship_values, e_value::lost)) << "still lost";

  m_vessel.start_ship_data();
  ASSERT_TRUE(m_vessel.start_transceiver(1));
  EXPECT_TRUE(screen_until([&] { return all(ship_values, e_value::live); }, action_ms)) << m_station->log();
  EXPECT_TRUE(screen_until([&] { return all(trawl_values, e_value::live); }, transceiver_return_ms))
      << m_station->log();
  m_station->picture(m_x, "values-back.png");
}
