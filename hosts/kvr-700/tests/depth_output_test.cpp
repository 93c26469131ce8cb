// The station's bottom depth on its NMEA output, as a chart plotter on the
// output's port (a UDP listener on 127.0.0.1) takes it, in the real program
// on the simulated vessel, whose ship bus carries the depth of a sounder of
// its own too: "SDDBT" with feet, metres and fathoms, where the station's
// own sentence has the metres alone. The operator raises the bottom search's
// level until the bottom is lost: the depth digits go, and no depth goes out,
// neither 0 nor the bus's in its place; the level lowered, the bottom comes
// back on the screen and on the output within 2 s of each other. The test
// waits on what the program does: each click until the level field shows
// it, the loss for as many pings as the program takes in six seconds, and
// the screen is looked at while the clicks go, so that a loaded machine's
// slow clicks are never taken for the program's delay. With
// KVR_NOTICE_PICTURES set to a folder, the screens are saved there.
#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "hosts/kvr-700/tests/sim_station.h"
#include "tests/support/screen_icons.h"
#include "tests/support/udp_listener.h"

using namespace s_core;
using namespace s_core::s_test;
using std::chrono::milliseconds;

namespace {

constexpr uint16_t nmea_port = 40600; // the ship data's, on which the NMEA device also listens
constexpr uint16_t plotter_port = 40650;

// The settings button of the main page, found by its icon; the docked
// settings panel's "Bottom" page tab and the first channel's level buttons
// ("-" and "+"), from the panel's top left.
constexpr int settings_column = 3, settings_row = 1, button_size = 48;
constexpr int docked_width = 361;
struct s_offset {
  int x, y;
};
constexpr s_offset bottom_tab{196, 41}, level_down{97, 264}, level_up{128, 264};
constexpr int level_steps = 20; // from -20 dB to 0 dB
// The level's field, left of the spin, on the buttons' row (its digits to
// the right).
constexpr int level_field_top = 248, level_field_height = 32;

// An output sentence: the station's own ("$SDDBT,,f,031.20,M,,F"), the
// ship bus's ("$SDDBT,102.4,f,31.2,M,17.1,F"), or another.
enum class e_sender { own, bus, other };
e_sender sender_of(const std::string& sentence) {
  if (sentence.rfind("$SDDBT,,f,", 0) == 0)
    return e_sender::own;
  return sentence.rfind("$SDDBT,", 0) == 0 ? e_sender::bus : e_sender::other;
}
// The metres of an own sentence.
double metres_of(const std::string& sentence) {
  return std::atof(sentence.c_str() + std::string("$SDDBT,,f,").size());
}

class depth_output : public testing::Test {
protected:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
    ASSERT_TRUE(m_x.is_open()) << "no X display";
    ASSERT_TRUE(m_plotter.bound());
    ASSERT_TRUE(m_icons.loaded());
    ASSERT_TRUE(m_vessel.start_transceiver(0));
    m_vessel.start_ship_data();
    // The NMEA device writes its depth output to the plotter on the link its
    // ship data comes in on; the converter makes the bottom depth a DBT.
    const std::string links = nmea_link_sending(m_vessel.links(), plotter_port);
    std::string devices = nmea_device_writing(m_vessel.devices(), "<DBT/>");
    devices += "    <device_group module=\"devices/recaster.dev\">\n"
               "      <device id=\"RCST1\"><packs to=\"nmea\"><packet id=\"DPH\"/></packs></device>\n"
               "    </device_group>\n";
    // The sounder's first channel is the depth output, its bottom searched
    // by level.
    m_station = std::make_unique<s_sim_station>(
        "", "  <links>\n" + links + "  </links>\n  <devices>\n" + devices + "  </devices>\n",
        s_screen_rect{0, 0, 1280, 1024}, [](s_profile_settings& p) {
          p.sounders[0].hf.depth_out_channel = 1;
          p.sounders[0].hf.search_type = s_sounder::e_type_search::by_level;
          p.sounders[0].hf.search_level = -level_steps;
        });
    ASSERT_TRUE(m_station->start(m_x, 150)) << m_station->log();
  }

  // The depth sentences the plotter took from `from` on.
  std::vector<s_udp_listener::s_datagram> taken(s_udp_listener::t_clock::time_point from) const {
    std::vector<s_udp_listener::s_datagram> out;
    for (const auto& d : m_plotter.received())
      if (d.at >= from)
        out.push_back(d);
    return out;
  }
  std::optional<s_udp_listener::t_clock::time_point>
  first_own(s_udp_listener::t_clock::time_point from) const {
    for (const auto& d : taken(from))
      if (sender_of(d.bytes) == e_sender::own)
        return d.at;
    return std::nullopt;
  }
  bool depth_shown() const {
    return m_station->screen(m_x).depth_shown();
  }

  // The operator's clicks on the docked settings panel, from its top left.
  void click_docked(s_offset at) const {
    const s_screen_rect w = m_x.geometry(m_station->window());
    m_station->click_at(m_x, w.width - docked_width + at.x, at.y);
  }
  // An operator's click that changes the docked panel's place (the panel
  // opened, a page chosen); true once the place has changed and holds still
  // (the toolkit draws a page over a few turns of its loop).
  template <class A> bool panel_changes(A act) const {
    const s_screen_rect w = m_x.geometry(m_station->window());
    const s_screen_rect panel{w.width - docked_width, 0, docked_width, w.height};
    std::vector<uint8_t> before = m_x.pixels(panel);
    act();
    bool changed = false;
    return poll_until(
        [&] {
          if (changed) // a pace between samples, to see it hold still
            std::this_thread::sleep_for(milliseconds(300));
          std::vector<uint8_t> now = m_x.pixels(panel);
          const bool still = changed && now == before;
          changed = changed || now != before;
          before = std::move(now);
          return still;
        },
        action_ms);
  }
  // When the screen was first seen showing the depth digits: after the
  // start of the last look that saw none, by the end of the one that saw
  // them.
  struct s_seen {
    s_udp_listener::t_clock::time_point after, by;
  };
  // Looks at the depth digits once, noting when they were first seen.
  void look_for_depth(std::optional<s_seen>& seen, s_udp_listener::t_clock::time_point& last_look) const {
    if (seen)
      return;
    const auto start = s_udp_listener::t_clock::now();
    if (depth_shown())
      seen = s_seen{last_look, s_udp_listener::t_clock::now()};
    last_look = start;
  }

  // The level stepped one click at a time, each done when the level it set
  // shows in the field left of the spin: a fixed gap between clicks says
  // nothing of whether a loaded program took them. `between` runs while the
  // test waits, every 100 ms at most.
  void step_level(
      s_offset button, const std::function<void()>& between = [] {}) const {
    const s_screen_rect w = m_x.geometry(m_station->window());
    const s_screen_rect field{w.x + w.width - docked_width, w.y + level_field_top, level_down.x - 22,
                              level_field_height};
    for (int i = 0; i < level_steps; ++i) {
      const std::vector<uint8_t> before = m_x.pixels(field);
      click_docked(button);
      auto looked = s_udp_listener::t_clock::now();
      ASSERT_TRUE(poll_until(
          [&] {
            if (s_udp_listener::t_clock::now() - looked >= milliseconds(100)) {
              between();
              looked = s_udp_listener::t_clock::now();
            }
            return m_x.pixels(field) != before;
          },
          action_ms))
          << "the level field after click " << i + 1 << "\n"
          << m_station->log();
      between();
    }
  }

  // The echo frames the program has taken in: it answers each with a
  // keep-alive once it has settled the transceiver's settings.
  unsigned frames_taken() const {
    return m_vessel.heard(0).keep_alives;
  }

  s_x_display m_x;
  s_udp_listener m_plotter{plotter_port};
  s_screen_icons m_icons{KVR_SOURCE_DIR "/themes/carbon/art/alpha_icon_big.bmp"};
  s_sim_vessel m_vessel{{s_sim::e_sim_kind::sounder}, 40500, nmea_port};
  std::unique_ptr<s_sim_station> m_station;
};

} // namespace

TEST_F(depth_output, a_bottom_lost_sends_no_depth_and_none_of_the_bus_and_comes_back_with_the_screen) {
  const auto start = s_udp_listener::t_clock::now();
  m_station->click(m_x, s_demo::ping_button);
  ASSERT_TRUE(screen_until([&] { return depth_shown() && first_own(start); }, transceiver_loss_ms))
      << m_station->log();

  // The settings panel, its bottom search page, and the level raised.
  const s_screen_rect w = m_x.geometry(m_station->window());
  std::optional<s_icon_spot> gear;
  ASSERT_TRUE(poll_until(
      [&] {
        gear = m_icons.find(m_x.pixels(w), w.width, w.height, settings_column, settings_row, button_size);
        return gear.has_value();
      },
      action_ms));
  ASSERT_TRUE(panel_changes([&] { m_station->click_at(m_x, gear->x, gear->y); })) << "the settings panel";
  ASSERT_TRUE(panel_changes([&] { click_docked(bottom_tab); })) << "the bottom page";
  m_station->picture(m_x, "depth-output-bottom-page.png");
  step_level(level_up);
  ASSERT_TRUE(screen_until([&] { return !depth_shown(); }, action_ms)) << m_station->log();
  const auto lost = s_udp_listener::t_clock::now();
  m_station->picture(m_x, "depth-output-bottom-lost.png");
  // Lost for the pings of six seconds, as many as the program takes in:
  // nothing goes out but the one sentence the output may have held from
  // the last ping with a bottom (it writes once a second).
  const unsigned period = std::max(1u, unsigned(m_vessel.heard(0).period_field & 0x7FFF));
  const unsigned frames_then = frames_taken();
  ASSERT_TRUE(poll_until([&] { return frames_taken() >= frames_then + (6000 + period - 1) / period; },
                         transceiver_loss_ms))
      << "the program took " << frames_taken() - frames_then << " echo frames, pinged every " << period
      << " ms\n"
      << m_station->log();
  EXPECT_FALSE(depth_shown()) << "the bottom stays lost";
  const std::vector<s_udp_listener::s_datagram> after_loss = taken(lost);
  EXPECT_LE(after_loss.size(), 1u) << "sent while the bottom was lost";
  for (const auto& d : after_loss)
    EXPECT_EQ(sender_of(d.bytes), e_sender::own) << "sent while the bottom was lost: " << d.bytes;

  // The level lowered: the bottom again, on the screen and on the output,
  // the screen looked at as the clicks go (the bottom comes back at one of
  // them).
  const auto lowered = s_udp_listener::t_clock::now();
  std::optional<s_seen> shown;
  auto last_look = lowered;
  step_level(level_down, [&] { look_for_depth(shown, last_look); });
  ASSERT_TRUE(screen_until(
      [&] {
        look_for_depth(shown, last_look);
        return shown.has_value();
      },
      transceiver_loss_ms))
      << m_station->log();
  ASSERT_TRUE(poll_until([&] { return first_own(lowered).has_value(); }, action_ms)) << m_station->log();
  const auto sent = *first_own(lowered);
  const auto ms = [](auto d) { return std::chrono::duration_cast<milliseconds>(d).count(); };
  EXPECT_TRUE(sent + milliseconds(2000) >= shown->after && sent <= shown->by + milliseconds(2000))
      << "the depth is sent within 2 s of the screen: sent " << ms(sent - lowered)
      << " ms after the first click, the screen showed it between " << ms(shown->after - lowered) << " and "
      << ms(shown->by - lowered) << " ms";
  m_station->picture(m_x, "depth-output-bottom-back.png");

  // Never a depth of 0, and, once the station's own has gone out, never
  // the bus's in its place; the log says why not.
  for (const auto& d : taken(*first_own(start))) {
    EXPECT_NE(sender_of(d.bytes), e_sender::bus) << d.bytes;
    if (sender_of(d.bytes) == e_sender::own) {
      EXPECT_GT(metres_of(d.bytes), 0) << d.bytes;
    }
  }
  EXPECT_THAT(
      m_station->log(),
      testing::HasSubstr("NMEA output: 'SDDBT' sentences of input lines are not written, the station's own "
                         "take their place"));
}
