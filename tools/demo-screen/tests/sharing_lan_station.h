#pragma once
// A demo station on a host of the LAN tools/netns-run --lan makes, as the
// tests of the sharing roles run it: the simulated vessel's configuration
// with the sharing device (the server's role by force, or a client's), the
// vessel's transceiver simulator on its host or none (its transceivers then
// answer nobody), and its window at a place of its own on the suite's
// screen, with the ship's and the trawl's data panels in its side strip.
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/kvr-700/tests/screen_reading.h"
#include "hosts/kvr-700/tests/strip_values.h"
#include "platform/utf16.h"
#include "tests/support/bridged_lan.h"
#include "tools/demo-profile/demo_profile.h"
#include "tools/demo-screen/tests/echo_views.h"
#include "tools/demo-screen/tests/station_sharing.h"

// Last: X's macros clash with other names.
#include "tools/demo-screen/operator_hand.h"

namespace s_core::s_test {

// Where the stations' windows go on the 1280 x 1024 screen: halves, and a
// place under the upper half for one whose screen is not read.
inline constexpr s_screen_rect upper_half{0, 0, 1280, 512}, lower_half{0, 512, 1280, 512},
    under_upper_half{16, 16, 1024, 480};

class s_sharing_lan_station {
public:
  enum class e_role { forced_server, client };

  // `transceivers`: the simulator's options its configuration is made for.
  s_sharing_lan_station(const std::string& name, const s_lan_host& host, e_role role,
                        const s_screen_rect& window, const std::string& transceivers = "--count 2")
      : m_station("", transceivers, name), m_host(host), m_rect(window) {
    // The simulator runs what the configuration was made for.
    std::istringstream words(transceivers);
    for (std::string word; words >> word;)
      m_simulator.push_back(word);
    if (!m_station.installed() || !give_sharing(m_station, role == e_role::forced_server))
      return;
    // The side strip's layout its values are read in.
    s_profile_settings profile = s_demo::demo_profile();
    profile.view.snd_blocks.temperature = true;
    profile.view.trawl_blocks = {true, true, true};
    profile.view.window_rect = {window.x, window.y, window.width, window.height};
    std::string error;
    m_ready = s_demo::save_profile(profile, s_platform::from_utf8((m_station.bin() / "profile.dat").string()),
                                   error);
    EXPECT_TRUE(m_ready) << error;
  }

  bool ready() const { return m_ready; }
  const std::string& address() const { return m_host.address; }
  std::string log() const { return m_station.log(); }
  s_demo_station& station() { return m_station; }

  // The simulator (when the station has transceivers that answer) and the
  // program, on the station's host; true once its window is drawn.
  bool start(const s_x_display& x, bool with_transceivers) {
    {
      const s_on_host on(m_host);
      if (!on.entered() || (with_transceivers && !m_station.start_simulator(m_simulator)))
        return false;
      m_station.start_display();
    }
    m_window = 0;
    if (!s_demo::wait_for(
            [&] {
              for (Window w : x.top_windows())
                if (x.name_of(w) == "kvr-700" && x.geometry(w).x == m_rect.x && x.geometry(w).y == m_rect.y)
                  m_window = w;
              return m_window != 0;
            },
            s_demo::s_operator_hand::start_limit))
      return false;
    m_hand = std::make_unique<s_demo::s_operator_hand>(x, m_window);
    return s_demo::wait_for([&] { return s_x_display::colours_in(m_hand->pixels(), 8) >= 8; },
                            s_demo::s_operator_hand::start_limit);
  }
  const s_demo::s_operator_hand& hand() const { return *m_hand; }

  // Its log says `line` within the time.
  bool says(const std::string& line, int timeout_ms) const { return m_station.log_says(line, timeout_ms); }
  // It serves, and its operator starts the pinging.
  bool serves_and_pings(int timeout_ms) const {
    return says("This station is the sharing server", timeout_ms) && m_hand->ping();
  }
  // Its three channel views fill with echo lines, read in their upper
  // part: a notice stands over the middle of the views, on a window as low
  // as these.
  bool draws_lines(int timeout_ms = 30000) const {
    const s_screen_rect r = m_hand->on_screen();
    return poll_until(
        [&] {
          const s_picture::s_png_image shot{r.width, r.height, m_hand->pixels()};
          return echo_columns(shot, 60, 200, 20).size() >= 3;
        },
        timeout_ms);
  }

  // A data panel's value in the side strip, as the kvr-700 tests read it.
  s_screen_reading::e_value value(const s_x_display& x, const s_screen_rect& value) const {
    const s_screen_rect w = x.geometry(m_window);
    return s_screen_reading(x, m_window)
        .value_look({w.width - s_strip_values::strip_width + value.x, value.y, value.width, value.height});
  }

private:
  s_demo_station m_station;
  const s_lan_host m_host;
  const s_screen_rect m_rect;
  std::vector<std::string> m_simulator;
  bool m_ready = false;
  Window m_window = 0;
  std::unique_ptr<s_demo::s_operator_hand> m_hand;
};

} // namespace s_core::s_test
