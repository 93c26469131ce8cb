#pragma once
// A display program on the simulated vessel, as the real-program tests of
// what the operator sees run it. The vessel (its transceivers and ship data,
// on loopback in the test's own network namespace) runs in the test, so the
// test stops and starts each part; the program has a folder of its own with
// the real application and the modules the configuration names, a profile
// showing every data panel, and its window found and read off the screen.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "hosts/kvr-700/tests/program_run.h"
#include "hosts/kvr-700/tests/screen_reading.h"
#include "hosts/kvr-700/tests/strip_values.h"
#include "platform/utf16.h"
#include "tests/support/host_install.h"
#include "tests/support/poll_until.h"
#include "tests/support/sharing_device.h"
#include "tests/support/x_display.h"
#include "tools/demo-profile/demo_profile.h"
#include "tools/demo-screen/display_layout.h"
#include "tools/picture/png_writer.h"
#include "tools/sim/sea_scene.h"
#include "tools/sim/ship_data.h"
#include "tools/sim/sim_journal.h"
#include "tools/sim/sim_transceivers.h"
#include "tools/sim/sim_unit.h"

namespace s_core::s_test {

// The longest a silent transceiver is taken for alive (two check windows of
// the liveness cycle), with the log line and the drawing after it.
constexpr int transceiver_loss_ms = 25000;
// The first line of a transceiver that answers again, and its values drawn.
constexpr int transceiver_return_ms = 15000;

// The vessel: transceivers listening from `port` on (two ports each), ship
// data sent to `nmea_port`, all on 127.0.0.1.
class s_sim_vessel {
public:
  s_sim_vessel(const std::vector<s_sim::e_sim_kind>& kinds, uint16_t port, uint16_t nmea_port)
      : m_transceivers(
            s_sim::sim_transceivers(kinds, std::vector<std::string>(kinds.size(), "127.0.0.1"), port)),
        m_nmea_port(nmea_port), m_sea(1), m_start(s_sim::s_sim_unit::t_clock::now()), m_units(kinds.size()) {}
  ~s_sim_vessel() { stop_ship_data(); }

  // The configuration's <links> and <devices> children for them.
  std::string links() const { return s_sim::links_configuration(m_transceivers, m_nmea_port); }
  std::string devices() const { return s_sim::devices_configuration(m_transceivers, m_nmea_port); }
  // Whether it has a port to send ship data to, and which.
  bool has_ship_data() const { return m_nmea_port != 0; }
  uint16_t nmea_port() const { return m_nmea_port; }

  // Transceiver i answers (again, as after a power cut); false when its
  // port cannot be had.
  bool start_transceiver(size_t i) {
    m_units[i] = std::make_unique<s_sim::s_sim_unit>(m_transceivers[i], m_sea, 1, m_start, m_journal);
    return m_units[i]->start();
  }
  // Transceiver i falls silent, its sockets closed.
  void stop_transceiver(size_t i) { m_units[i].reset(); }
  // What transceiver i heard from the program (nothing while it is silent).
  s_test::s_fake_heard heard(size_t i) const {
    return m_units[i] ? m_units[i]->heard() : s_test::s_fake_heard{};
  }

  // Ship data once a second from now on, the first at once; the time the
  // first was sent.
  std::chrono::steady_clock::time_point start_ship_data() {
    stop_ship_data();
    std::string error;
    m_ship = std::make_unique<s_sim::s_ship_data>(m_sea, 1, m_journal);
    if (!m_ship->open(m_nmea_port, error))
      ADD_FAILURE() << error;
    m_stop = false;
    const auto first = std::chrono::steady_clock::now();
    m_sender = std::thread([this, first] {
      std::unique_lock<std::mutex> hold(m_lock);
      for (int second = 0; !m_stop; ++second) {
        const auto utc = std::chrono::system_clock::now().time_since_epoch();
        m_ship->send(std::chrono::duration<double>(s_sim::s_sim_unit::t_clock::now() - m_start).count(),
                     std::chrono::duration_cast<std::chrono::milliseconds>(utc).count());
        m_wake.wait_until(hold, first + std::chrono::seconds(second + 1), [&] { return m_stop; });
      }
    });
    return first;
  }
  void stop_ship_data() {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_stop = true;
    }
    m_wake.notify_all();
    if (m_sender.joinable())
      m_sender.join();
    m_ship.reset();
  }

private:
  const std::vector<s_sim::s_sim_transceiver> m_transceivers;
  const uint16_t m_nmea_port;
  const s_sim::s_sea_scene m_sea;
  const s_sim::s_sim_unit::t_clock::time_point m_start;
  s_sim::s_sim_journal m_journal; // writes nothing: no file
  std::vector<std::unique_ptr<s_sim::s_sim_unit>> m_units;
  std::unique_ptr<s_sim::s_ship_data> m_ship;
  std::mutex m_lock; // leaf: guards m_stop
  std::condition_variable m_wake;
  bool m_stop = true;
  std::thread m_sender;
};

// One display program, its window at `window` on the screen.
class s_sim_station {
public:
  // Where each data panel of the side strip shows its value.
  static constexpr int strip_width = s_strip_values::strip_width;
  static constexpr s_screen_rect position_value = s_strip_values::position_value;
  static constexpr s_screen_rect speed_value = s_strip_values::speed_value;
  static constexpr s_screen_rect heading_value = s_strip_values::heading_value;
  static constexpr s_screen_rect water_value = s_strip_values::water_value;
  static constexpr s_screen_rect trawl_depth_value = s_strip_values::trawl_depth_value;
  static constexpr s_screen_rect trawl_temperature_value = s_strip_values::trawl_temperature_value;

  // `devices_and_links`: the configuration's <links> and <devices> elements;
  // `operator_profile` changes the operator's profile before it is saved;
  // `system_colours`: the theme changes the system colours, as on a ship.
  s_sim_station(const std::string& name, const std::string& links_and_devices, const s_screen_rect& window,
                const std::function<void(s_profile_settings&)>& operator_profile = {},
                bool system_colours = false)
      : m_folder(name), m_name(name), m_rect(window) {
    if (system_colours)
      m_folder.use_system_colours();
    m_folder.use_real_application();
    for (const char* file : {"links/ipwire.lci", "devices/pingnode.dev", "devices/nmea.dev",
                             "devices/fleetcast.dev", "devices/recaster.dev"})
      m_folder.link_built(file);
    m_folder.write_configuration(links_and_devices);
    m_folder.install(KVR_KVR700, "kvr-700");
    s_profile_settings profile = s_demo::demo_profile();
    profile.view.snd_blocks.temperature = true;
    profile.view.trawl_blocks = {true, true, true};
    profile.view.window_rect = {window.x, window.y, window.width, window.height};
    if (operator_profile)
      operator_profile(profile);
    std::string error;
    if (!s_demo::save_profile(profile, s_platform::from_utf8((m_folder.bin() / "profile.dat").string()),
                              error))
      ADD_FAILURE() << error;
  }

  // Runs the program (its own message slots) until `limit_s` seconds, and
  // waits for its window to draw the main screen.
  bool start(const s_x_display& x, int limit_s) {
    m_window = 0;
    ::setenv("XDG_RUNTIME_DIR", m_folder.runtime().c_str(), 1);
    // A program started again either adds to its log or begins it anew.
    const std::string before = log();
    m_run = std::make_unique<s_program_run>(m_folder, "", limit_s);
    const auto built = [&] {
      const std::string now = log();
      return occurrences(now, "Init Gui ... OK") > occurrences(before, "Init Gui ... OK") ||
             (now.compare(0, before.size(), before) != 0 && occurrences(now, "Init Gui ... OK") > 0);
    };
    if (!poll_until(
            [&] {
              for (Window w : x.top_windows())
                if (x.name_of(w) == "kvr-700" && x.geometry(w).x == m_rect.x && x.geometry(w).y == m_rect.y)
                  m_window = w;
              return m_window != 0 && built();
            },
            start_ms))
      return false;
    // Drawn: the side strip's skin is on the screen.
    return screen_until([&] { return s_x_display::colours_in(x.pixels(x.geometry(m_window)), 8) >= 8; },
                        start_ms);
  }
  // The program goes at once, as on a power cut.
  void kill() { m_run.reset(); }
  // SIGTERM, as a shutdown sends it: the program ends as on its own exit.
  // Its exit code once it ended within the time, else -1.
  int terminate(int timeout_ms) {
    const pid_t pid = m_run ? m_run->program() : -1;
    if (pid <= 0)
      return -1;
    ::kill(pid, SIGTERM);
    return m_run->wait(timeout_ms);
  }

  Window window() const { return m_window; }
  const s_host_install& folder() const { return m_folder; }
  std::string log() const { return m_folder.log_text("sounder.log"); }
  s_screen_reading screen(const s_x_display& x) const { return s_screen_reading(x, m_window); }

  // A data panel's value, `value` in the side strip.
  s_screen_reading::e_value value(const s_x_display& x, const s_screen_rect& value) const {
    const s_screen_rect w = x.geometry(m_window);
    return screen(x).value_look({w.width - strip_width + value.x, value.y, value.width, value.height});
  }
  // Where `value` in the side strip is on the screen.
  s_screen_rect on_screen(const s_x_display& x, const s_screen_rect& value) const {
    const s_screen_rect w = x.geometry(m_window);
    return {w.x + w.width - strip_width + value.x, w.y + value.y, value.width, value.height};
  }

  // The operator's click at a spot counted from the window's bottom right,
  // or at a point of the window.
  void click(const s_x_display& x, s_demo::s_spot spot) const {
    const s_screen_rect w = x.geometry(m_window);
    click_at(x, w.width - spot.from_right, w.height - spot.from_bottom);
  }
  void click_at(const s_x_display& x, int at_x, int at_y) const {
    const s_screen_rect w = x.geometry(m_window);
    x.move_pointer(w.x + at_x, w.y + at_y);
    x.click();
  }

  // With KVR_NOTICE_PICTURES set to a folder, the window is saved there.
  void picture(const s_x_display& x, const std::string& name) const {
    const char* folder = std::getenv("KVR_NOTICE_PICTURES");
    if (!folder)
      return;
    const s_screen_rect r = x.geometry(m_window);
    std::wstring error;
    EXPECT_TRUE(s_picture::write_png(s_platform::from_utf8(std::string(folder) + "/" + m_name + "-" + name),
                                     r.width, r.height, x.pixels(r).data(), error))
        << s_platform::to_utf8(error);
  }

private:
  static size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
      ++n;
    return n;
  }

  s_host_install m_folder;
  const std::string m_name;
  const s_screen_rect m_rect;
  std::unique_ptr<s_program_run> m_run;
  Window m_window = 0;
};

// A vessel's <links> text with its NMEA link also sending, to a chart
// plotter's port on loopback.
inline std::string nmea_link_sending(std::string links, uint16_t plotter_port) {
  const std::string listen_only = "enable_send:0;";
  links.replace(links.find(listen_only), listen_only.size(),
                "enable_send:1;port_send:" + std::to_string(plotter_port) + ";");
  return links;
}

// A vessel's <devices> text with its NMEA device writing `formatters`
// ("<DBT/>") out on its link once a second.
inline std::string nmea_device_writing(std::string devices, const std::string& formatters) {
  const std::string link = "<link id=\"NMEA_LAN\"/>\n";
  devices.insert(devices.find(link) + link.size(), "        <out_period ms=\"1000\"/>\n"
                                                   "        <nmea_out><sensor id=\"Out\">" +
                                                       formatters + "</sensor></nmea_out>\n");
  return devices;
}

// The configuration's <links> and <devices> elements for a vessel, with
// `more_devices` (a sharing device, say) after its own.
inline std::string station_configuration(const s_sim_vessel& vessel, const std::string& more_devices = "") {
  return "  <links>\n" + vessel.links() + "  </links>\n  <devices>\n" + vessel.devices() + more_devices +
         "  </devices>\n";
}

// One display program filling the screen on a vessel with a sounder and a
// trawl sonar (or the transceivers given), all answering from the start:
// installed (`system_colours`: its theme changing them, as on a ship), for
// the test to start.
class s_one_station_installed : public testing::Test {
protected:
  explicit s_one_station_installed(bool system_colours = false)
      : s_one_station_installed({s_sim::e_sim_kind::sounder, s_sim::e_sim_kind::trawl}, system_colours) {}
  s_one_station_installed(const std::vector<s_sim::e_sim_kind>& kinds, bool system_colours)
      : m_kinds(kinds), m_system_colours(system_colours), m_vessel(kinds, 40500, 40600) {}
  // What the operator set before the program starts.
  virtual void operator_settings(s_profile_settings&) const {}

  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
    ASSERT_TRUE(m_x.is_open()) << "no X display";
    for (size_t i = 0; i < m_kinds.size(); ++i)
      ASSERT_TRUE(m_vessel.start_transceiver(i));
    m_station = std::make_unique<s_sim_station>(
        "", station_configuration(m_vessel), s_screen_rect{0, 0, 1280, 1024},
        [this](s_profile_settings& p) { operator_settings(p); }, m_system_colours);
  }

  const std::vector<s_sim::e_sim_kind> m_kinds;
  const bool m_system_colours;
  s_x_display m_x;
  s_sim_vessel m_vessel;
  std::unique_ptr<s_sim_station> m_station;
};

// The same, started.
class s_one_station_test : public s_one_station_installed {
protected:
  s_one_station_test() = default;
  explicit s_one_station_test(const std::vector<s_sim::e_sim_kind>& kinds)
      : s_one_station_installed(kinds, false) {}
  void SetUp() override {
    s_one_station_installed::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(m_station->start(m_x, 150)) << m_station->log();
  }
};

// Two display programs sharing, a skipper's server above a mate's client on
// the screen: the server holds the vessel's sounder (and its ship data where
// the vessel sends them to `nmea_port`, from the start); the client names
// the same transceiver on ports nobody answers, and has no ship data of its
// own.
class s_sharing_pair_test : public testing::Test {
protected:
  explicit s_sharing_pair_test(uint16_t nmea_port)
      : m_vessel({s_sim::e_sim_kind::sounder}, 40500, nmea_port) {}

  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
    ASSERT_TRUE(m_x.is_open()) << "no X display";
    ASSERT_TRUE(m_vessel.start_transceiver(0));
    if (m_vessel.has_ship_data())
      m_vessel.start_ship_data();
    const s_sim_vessel elsewhere({s_sim::e_sim_kind::sounder}, 41500, 0);
    m_server = std::make_unique<s_sim_station>(
        "server", station_configuration(m_vessel, sharing_device(true)), s_screen_rect{0, 0, 1280, 512});
    m_client = std::make_unique<s_sim_station>(
        "client", station_configuration(elsewhere, sharing_device(false)), s_screen_rect{0, 512, 1280, 512});
    ASSERT_TRUE(m_server->start(m_x, 400)) << m_server->log();
    ASSERT_TRUE(m_client->start(m_x, 400)) << m_client->log();
  }

  // The server takes its role within the time (the ping button is its
  // operator's from then on), and its operator starts the pinging.
  void serve(int timeout_ms) {
    ASSERT_TRUE(poll_until(
        [&] { return m_server->log().find("This station is the sharing server") != std::string::npos; },
        timeout_ms))
        << logs();
    m_server->click(m_x, s_demo::ping_button);
  }
  std::string logs() const {
    return "server:\n" + m_server->log() + "\nclient:\n" + m_client->log();
  }

  s_x_display m_x;
  s_sim_vessel m_vessel;
  std::unique_ptr<s_sim_station> m_server, m_client;
};

} // namespace s_core::s_test
