// The display program on the simulated vessel (a sounder and a trawl sonar,
// the ship's NMEA data), read off the screen as the skipper reads it: a
// value that arrives is drawn live at once, and a value whose source stopped
// is drawn in the lost colour, never as a measured one, until the source is
// back. With KVR_NOTICE_PICTURES set to a folder, the screens are saved there.
#include <gmock/gmock.h>

#include <cstdio>

#include "hosts/kvr-700/tests/sim_station.h"
#include "tools/sim/loopback_sender.h"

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
  // The first sounder's high frequency with its water temperature graph
  // under its view.
  void operator_settings(s_profile_settings& p) const override { p.sounders[0].hf.ext_view = 2; }
  // The water temperature curve of that graph, in the lowest quarter of the
  // first of the three panels, right of the scale's labels (as magenta as
  // the curve) and left of the a-scope's place: for each column it is drawn
  // in (oldest first), its topmost row.
  std::vector<int> temperature_curve() const {
    const s_screen_rect w = m_x.geometry(m_station->window());
    const s_screen_rect graph{w.x + 60, w.y + w.height * 3 / 4,
                              (w.width - s_sim_station::strip_width) / 3 - 60 - 70, w.height / 4 - 40};
    const std::vector<uint8_t> rgba = m_x.pixels(graph);
    std::vector<int> tops;
    for (int x = 0; x < graph.width; ++x)
      for (int y = 0; y < graph.height; ++y) {
        const uint8_t* p = &rgba[(size_t(y) * size_t(graph.width) + size_t(x)) * 4];
        if (p[0] > 200 && p[1] < 80 && p[2] > 200) { // the graph's magenta, by day
          tops.push_back(y);
          break;
        }
      }
    return tops;
  }
  e_value value(const s_screen_rect& where) const { return m_station->value(m_x, where); }
  // A sentence of `body` framed with its checksum, to the program's NMEA
  // port, as a faulty instrument on the bus would send it.
  void send_sentence(const std::string& body) const {
    unsigned sum = 0;
    for (char c : body)
      sum ^= static_cast<unsigned char>(c);
    char checksum[4];
    std::snprintf(checksum, sizeof checksum, "%02X", sum);
    s_sim::s_loopback_sender sender;
    std::string error;
    ASSERT_TRUE(sender.open("127.0.0.1", m_vessel.nmea_port(), error)) << error;
    EXPECT_TRUE(sender.send("$" + body + "*" + checksum + "\r\n"));
  }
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
// Sentences then refused for values no quantity can have, of three kinds
// within a second, are each named in the log.
TEST_F(lost_values,
       the_water_temperature_is_shown_soon_after_its_first_sentence_and_each_refused_sentence_is_named) {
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

  send_sentence("GPRMC,123519,A,9100.000,N,01131.000,E,,,230394,,");
  send_sentence("GPVTG,45.0,T,,M,-3.0,N,23.2,K,A");
  send_sentence("YXMTW,999999.9,C");
  for (const char* named : {"'GPRMC' sentence refused, its latitude is out of range",
                            "'GPVTG' sentence refused, its speed is out of range",
                            "'YXMTW' sentence refused, its water temperature is out of range"})
    EXPECT_TRUE(poll_until([&] { return m_station->log().find(named) != std::string::npos; }, action_ms))
        << named << "\n"
        << m_station->log();
}

// The ship's data and the trawl sonar stop together: within each one's loss
// time the position, speed, course and water temperature, and the trawl's
// depth and temperature, are drawn lost (not their last values, not as
// zeros read as measured); when they come back, so do their values. The
// water temperature's curve, under the first view, starts at the first
// temperature (the ship's, come before the first line), not climbing from
// 0 degrees.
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
  std::vector<int> curve;
  EXPECT_TRUE(screen_until([&] { return (curve = temperature_curve()).size() >= 10; }, action_ms));
  if (!curve.empty()) {
    EXPECT_LE(std::abs(curve.front() - curve.back()), 2)
        << "from " << curve.front() << " to " << curve.back();
  }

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
