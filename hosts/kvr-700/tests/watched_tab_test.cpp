// The display program on a simulated vessel with four transceivers (two
// sounders, two trawl sonars, one simulator each), as the skipper watches
// one tab while another transceiver stops: every look at the watched tab,
// half a second apart, from the loss until its return, finds the lost
// transceiver's tab marked in the banner's red, and no other; the mark goes
// with its lines. Then, the trawl panels shown, the pinging stops: both
// trawl values grey within seconds, no transceiver is lost, and they come
// back with the lines. With KVR_NOTICE_PICTURES set to a folder, the
// screens are saved there.
#include <gmock/gmock.h>

#include "hosts/kvr-700/tests/sim_station.h"
#include "tests/support/screen_tabs.h"

using namespace s_core;
using namespace s_core::s_test;
using e_value = s_screen_reading::e_value;

namespace {

// A chosen tab's views drawn.
constexpr int marked_tab_drawn_ms = 3000;
// The first trawl data drawn after the ping button.
constexpr int trawl_data_drawn_ms = 10000;
// A trawl value greyed once its readings stop: its five seconds, the
// display's tick after them and a frame, on a loaded machine.
constexpr int trawl_greyed_ms = 10000;
// How long the loss is watched, and how often.
constexpr int loss_watch_ms = 15000, loss_look_ms = 500;

// The tabs along the bottom, from the left: the first sounder's two
// channels, the first trawl sonar, the second sounder's two, the second
// trawl sonar, the operator's own layout; then the side strip's pages.
constexpr size_t watched_tab_index = 0, stopped_sonar_tab = 5, echogram_tabs = 7;
constexpr size_t stopped_sonar_index = 3;

bool marked_red(int r, int g, int b) {
  return r > 200 && g < 60 && b < 60;
}

class watched_tab : public s_one_station_test {
protected:
  watched_tab()
      : s_one_station_test({s_sim::e_sim_kind::sounder, s_sim::e_sim_kind::trawl, s_sim::e_sim_kind::sounder,
                            s_sim::e_sim_kind::trawl}) {}

  s_tab_band tab_band() const {
    const s_screen_rect w = m_x.geometry(m_station->window());
    return read_tab_band(m_x.pixels(w), w.width, w.height);
  }
  void choose_tab(size_t index) const {
    const s_tab_band band = tab_band();
    ASSERT_GE(band.captions.size(), echogram_tabs) << "tabs not found";
    const s_tab_caption& tab = band.captions[index];
    m_station->click_at(m_x, (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
  }
  // The tabs (by index) filled in red; empty when the band is not found.
  std::vector<size_t> red_tabs() const {
    const s_tab_band band = tab_band();
    std::vector<size_t> marked;
    for (size_t i = 0; i < band.captions.size(); ++i) {
      const s_tab_caption& tab = band.captions[i];
      const s_screen_rect area{tab.side_left, band.upper, tab.side_right - tab.side_left,
                               band.lower - band.upper + 1};
      if (m_station->screen(m_x).count(area, marked_red).first >= 200)
        marked.push_back(i);
    }
    return marked;
  }
  // The first view across the echogram area shows a live depth.
  bool first_view_live() const {
    const s_screen_rect w = m_x.geometry(m_station->window());
    const s_screen_rect digits{10, w.height - s_screen_reading::depth_digits.y, 200,
                               s_screen_reading::depth_digits.height};
    return m_station->screen(m_x)
               .count(digits, [](int r, int g, int b) { return r < 40 && g < 40 && b < 40; })
               .first > 50;
  }
  size_t occurrences(const std::string& part) const {
    const std::string log = m_station->log();
    size_t n = 0;
    for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1))
      ++n;
    return n;
  }
  e_value trawl_depth() const { return m_station->value(m_x, s_sim_station::trawl_depth_value); }
  e_value trawl_temperature() const { return m_station->value(m_x, s_sim_station::trawl_temperature_value); }
};

} // namespace

TEST_F(watched_tab, a_transceiver_lost_behind_another_tab_is_marked_on_the_watched_one) {
  m_station->click(m_x, s_demo::ping_button);
  m_station->picture(m_x, "watched-tab-start.png");
  choose_tab(watched_tab_index);
  ASSERT_TRUE(screen_until([&] { return first_view_live(); }, trawl_data_drawn_ms)) << m_station->log();
  EXPECT_TRUE(red_tabs().empty());

  // The second trawl sonar stops while the first sounder's tab is watched.
  m_vessel.stop_transceiver(stopped_sonar_index);
  ASSERT_TRUE(poll_until([&] { return occurrences("is lost: no echo lines") == 1; }, transceiver_loss_ms))
      << m_station->log();
  ASSERT_TRUE(screen_until([&] { return !red_tabs().empty(); }, marked_tab_drawn_ms));
  m_station->picture(m_x, "watched-tab-sonar-lost.png");
  const auto start = std::chrono::steady_clock::now();
  for (int look = 0; look * loss_look_ms <= loss_watch_ms; ++look) {
    const std::vector<size_t> marked = red_tabs();
    if (marked != std::vector<size_t>{stopped_sonar_tab} || !first_view_live()) {
      m_station->picture(m_x, "failed-watched-tab.png");
      FAIL() << "look " << look << ": " << testing::PrintToString(marked) << "\n" << m_station->log();
    }
    std::this_thread::sleep_until(start + std::chrono::milliseconds((look + 1) * loss_look_ms));
  }

  // Back: the mark goes, and the watched tab was never left.
  ASSERT_TRUE(m_vessel.start_transceiver(stopped_sonar_index));
  EXPECT_TRUE(screen_until([&] { return red_tabs().empty(); }, transceiver_return_ms)) << m_station->log();
  EXPECT_TRUE(first_view_live());
  EXPECT_EQ(occurrences("is lost: no echo lines"), 1u) << m_station->log();
  m_station->picture(m_x, "watched-tab-sonar-back.png");
}

TEST_F(watched_tab, trawl_values_grey_within_seconds_of_ping_off_and_return_with_the_lines) {
  m_station->click(m_x, s_demo::ping_button);
  ASSERT_TRUE(
      screen_until([&] { return trawl_depth() == e_value::live && trawl_temperature() == e_value::live; },
                   trawl_data_drawn_ms))
      << m_station->log();
  m_station->picture(m_x, "trawl-values-live.png");

  m_station->click(m_x, s_demo::ping_button);
  EXPECT_TRUE(
      screen_until([&] { return trawl_depth() == e_value::lost && trawl_temperature() == e_value::lost; },
                   trawl_greyed_ms))
      << m_station->log();
  m_station->picture(m_x, "trawl-values-ping-off.png");
  EXPECT_EQ(occurrences("is lost"), 0u) << "nobody is lost without pinging\n" << m_station->log();

  m_station->click(m_x, s_demo::ping_button);
  EXPECT_TRUE(
      screen_until([&] { return trawl_depth() == e_value::live && trawl_temperature() == e_value::live; },
                   trawl_data_drawn_ms))
      << m_station->log();
}
