// The display program with the real application library and a transceiver
// (a fake one on loopback, inside the test's own network namespace), as the
// operator meets a transceiver that stops sending: within the liveness
// window its echogram panels show "No conn", the log says it is lost; when
// its lines come again the banner goes and the log says it is back.
// With KVR_NOTICE_PICTURES set to a folder, the screen is saved there.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/kvr-700/tests/program_run.h"
#include "hosts/kvr-700/tests/screen_reading.h"
#include "platform/utf16.h"
#include "tests/support/fake_transceiver.h"
#include "tests/support/host_install.h"
#include "tests/support/poll_until.h"
#include "tests/support/real_program_fixture.h"
#include "tests/support/x_display.h"
#include "tools/picture/png_writer.h"

// Last: X's macros clash with the test framework's names.
#include <X11/keysym.h>

using namespace s_core;
using namespace s_core::s_test;
using testing::HasSubstr;

namespace {

constexpr uint16_t transceiver_port = 40500; // the link's port_send
constexpr uint16_t pc_port = 40501;          // the link's port_listen
// Longest a silent transceiver is taken for alive: two check windows of the
// liveness cycle, and the time its lines take to reach the screen.
constexpr int liveness_ms = 25000;

// Where a thing is, from the window's bottom right corner (the side strip
// and its button page keep their size whatever the window's): the ping
// button of the main page.
constexpr int ping_from_right = 31, ping_from_bottom = 107;

class lost_transceiver : public s_real_program_test {
protected:
  void install() override {
    // Weak water, a hard bottom at about 4 m (shallower than the danger
    // depth: its banner takes turns with any other).
    s_fake_echo_line line;
    line.channel0.assign(300, 40);
    std::fill(line.channel0.begin() + 200, line.channel0.begin() + 215, 1000);
    line.channel1 = line.channel0;
    start_transceiver(transceiver_port, pc_port, line);

    install_real_program(m_folder, s_real_install().talking(pc_port, transceiver_port));
    m_folder.install(KVR_KVR700, "kvr-700");
  }

  bool no_connection_shown(Window window) const {
    return s_screen_reading(m_x, window).no_connection_shown();
  }
  bool depth_shown(Window window) const { return s_screen_reading(m_x, window).depth_shown(); }
  // "No conn" stays away for longer than a pause between its showings.
  bool no_connection_gone_for_good(Window window) const {
    return poll_until(
        [&] {
          for (int i = 0; i < 15; ++i) {
            if (no_connection_shown(window))
              return false;
            poll_until([] { return false; }, 200);
          }
          return true;
        },
        liveness_ms);
  }
  void picture(Window window, const char* name) const {
    const char* folder = std::getenv("KVR_NOTICE_PICTURES");
    if (!folder)
      return;
    const s_screen_rect r = m_x.geometry(window);
    std::wstring error;
    EXPECT_TRUE(s_picture::write_png(s_platform::from_utf8(std::string(folder) + "/" + name), r.width,
                                     r.height, m_x.pixels(r).data(), error))
        << s_platform::to_utf8(error);
  }
};

TEST_F(lost_transceiver, shows_no_connection_while_its_lines_stay_away) {
  s_program_run run(m_folder, "");
  Window window = 0;
  ASSERT_TRUE(poll_until([&] { return (window = m_x.find_window("kvr-700")) != 0; }, start_ms)) << log();
  ASSERT_TRUE(poll_until([&] { return log().find("Init Gui ... OK") != std::string::npos; }, start_ms));
  // Connected: its report takes the banner away.
  ASSERT_TRUE(m_fake->wait_until([](const s_fake_heard& h) { return h.connects > 0; },
                                 std::chrono::milliseconds(start_ms)));
  ASSERT_TRUE(no_connection_gone_for_good(window)) << log();

  // The operator starts the pinging; lines come, and a depth.
  const s_screen_rect w = m_x.geometry(window);
  m_x.move_pointer(w.x + w.width - ping_from_right, w.y + w.height - ping_from_bottom);
  m_x.click();
  ASSERT_TRUE(m_fake->wait_until([](const s_fake_heard& h) { return h.active && h.echo_frames > 3; },
                                 std::chrono::milliseconds(action_ms)))
      << "the ping button is not where the test looks for it\n"
      << log();
  EXPECT_TRUE(poll_until([&] { return depth_shown(window); }, action_ms));
  picture(window, "transceiver-live.png");

  // Its lines stop: lost within the liveness window, said so, and the depth
  // goes.
  m_fake->set_auto_ping(false);
  ASSERT_TRUE(poll_until([&] { return no_connection_shown(window); }, liveness_ms)) << log();
  picture(window, "transceiver-lost.png");
  EXPECT_THAT(log(), HasSubstr("|WARNING|\tTransceiver 'KTRB1' (sn 4711) is lost"));
  EXPECT_FALSE(depth_shown(window));

  // Lines again: "No conn" goes, a depth comes, the log says it is back.
  m_fake->set_auto_ping(true);
  EXPECT_TRUE(no_connection_gone_for_good(window)) << log();
  EXPECT_TRUE(poll_until([&] { return depth_shown(window); }, action_ms));
  EXPECT_THAT(log(), HasSubstr("Transceiver 'KTRB1' (sn 4711) is back"));
  picture(window, "transceiver-back.png");

  // The close box and the exit confirmation end it.
  const std::vector<Window> before = m_x.top_windows();
  m_x.request_close(window);
  Window confirmation = 0;
  ASSERT_TRUE(poll_until(
      [&] {
        for (Window c : m_x.top_windows())
          if (std::find(before.begin(), before.end(), c) == before.end())
            confirmation = c;
        return confirmation != 0;
      },
      action_ms));
  m_x.focus(confirmation);
  m_x.type(XK_Return);
  EXPECT_EQ(run.wait(action_ms), 0) << log();
}

} // namespace
