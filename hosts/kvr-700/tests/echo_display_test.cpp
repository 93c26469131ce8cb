// The display program with the real application library and a transceiver
// on loopback (a fake, in the test's own network namespace) that sends echo
// lines: what the skipper reads off the echogram and does with its scales.
#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "devices/pingnode/echo_restore_table.h"
#include "devices/pingnode/settings_body.h"
#include "hosts/kvr-700/tests/frame_figures.h"
#include "hosts/kvr-700/tests/program_run.h"
#include "platform/utf16.h"
#include "tests/support/echo_synth.h"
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

namespace {

constexpr uint16_t transceiver_port = 40500, pc_port = 40501;

// A line as the transceiver thins it out: a school at 24 m over a bottom at
// 37 m, down to 1200 m so it covers any range asked for.
std::vector<uint16_t> transceiver_samples() {
  s_synth_line scene;
  scene.range_m = 1200;
  scene.bottom_m = 37;
  scene.hardness = 0.5;
  scene.noise = 10;
  scene.schools = {{24, 3, 800}};
  return s_test::transceiver_samples(scene);
}

// The main screen's layout (1280 x 1024): the buttons in a grid at the
// right strip's foot, the ping button in the second row's last place; the
// 200 kHz channel's view at the left, its depth scale's label column just
// inside the view's right edge, the upper half shifting the window, the
// lower half stepping its range.
constexpr int ping_from_right = 31, ping_from_bottom = 106;
constexpr int right_strip_width = 260;
constexpr int scale_x = 458, shift_y = 250, range_y = 750;

class echo_display : public s_real_program_test {
protected:
  void install() override {
    s_fake_echo_line line;
    line.channel0 = line.channel1 = transceiver_samples();
    start_transceiver(transceiver_port, pc_port, line);

    m_folder.install(KVR_KVR700, "kvr-700");
    install_real_program(m_folder, s_real_install().talking(pc_port, transceiver_port));
  }

  // The program up, its main screen drawn: the buttons are on the screen
  // before the operator's hand goes to them.
  Window start(s_program_run& run) {
    Window window = 0;
    EXPECT_TRUE(poll_until([&] { return (window = m_x.find_window("kvr-700")) != 0; }, start_ms)) << log();
    EXPECT_TRUE(poll_until([&] { return log().find("Init Gui ... OK") != std::string::npos; }, start_ms))
        << log();
    EXPECT_TRUE(poll_until(
        [&] { return window != 0 && s_x_display::colours_in(m_x.pixels(on_screen(window)), 8) >= 8; },
        start_ms))
        << "the main screen was not drawn\n"
        << log();
    (void)run;
    return window;
  }

  // The pointer at (x, y) of the window, then the wheel turned `steps` times
  // away from the operator (4) or towards them (5).
  void wheel(const s_screen_rect& window, int x, int y, unsigned button, int steps) {
    m_x.move_pointer(window.x + x, window.y + y);
    for (int k = 0; k < steps; ++k) {
      m_x.click(button);
      poll_until([] { return false; }, 30);
    }
  }

  // The deepest range the transceiver was asked for, in metres.
  unsigned asked_range() const {
    const auto body = m_fake->heard().settings;
    const auto word = [&](size_t at) { return unsigned(body[at]) | unsigned(body[at + 1]) << 8; };
    return std::max(word(s_devices::s_ktrb_network::body::ch0_range),
                    word(s_devices::s_ktrb_network::body::ch1_range));
  }

  // The operator presses the ping button (it starts and stops the pings).
  void press_ping(const s_screen_rect& window) {
    m_x.move_pointer(window.x + window.width - ping_from_right, window.y + window.height - ping_from_bottom);
    m_x.click(1);
  }

  // The pixels of `area` once they have not changed for `quiet_ms`: the
  // program has drawn what it had to.
  std::vector<uint8_t> settled(const s_screen_rect& area, int quiet_ms) const {
    std::vector<uint8_t> last = m_x.pixels(area);
    auto changed = std::chrono::steady_clock::now();
    EXPECT_TRUE(poll_until(
        [&] {
          std::vector<uint8_t> now = m_x.pixels(area);
          if (now != last) {
            last.swap(now);
            changed = std::chrono::steady_clock::now();
          }
          return std::chrono::steady_clock::now() - changed >= std::chrono::milliseconds(quiet_ms);
        },
        action_ms))
        << "the picture kept changing";
    return last;
  }

  // The README's pictures and a failing test's: the window as it is.
  void picture(Window window, const std::string& file) {
    const s_screen_rect area = on_screen(window);
    const std::vector<uint8_t> frame = m_x.pixels(area);
    std::wstring error;
    EXPECT_TRUE(
        s_picture::write_png(s_platform::from_utf8(file), area.width, area.height, frame.data(), error))
        << s_platform::to_utf8(error);
  }
};

// The operator pings, takes the deepest range of the 200 kHz view and then
// turns its window deeper still: the transceiver is never asked for a line
// deeper than the 1000 m a view shows, so the lines keep coming and none is
// refused.
TEST_F(echo_display, the_deepest_window_asks_for_no_deeper_line_than_a_view_shows) {
  s_program_run run(m_folder, "");
  const Window window = start(run);
  ASSERT_NE(window, 0u);
  const s_screen_rect area = on_screen(window);
  ASSERT_GE(area.width, 1000);
  press_ping(area);
  ASSERT_TRUE(m_fake->wait_until([](const s_fake_heard& h) { return h.active && h.echo_frames > 5; },
                                 std::chrono::milliseconds(start_ms)))
      << "the ping button did not start the transceiver\n"
      << log();

  wheel(area, scale_x, range_y, 4, 20);
  ASSERT_TRUE(poll_until([&] { return asked_range() == 1000; }, action_ms)) << asked_range() << "\n" << log();
  wheel(area, scale_x, shift_y, 4, 20);
  // What the wheel asked has reached the transceiver, and lines of it came.
  const unsigned frames = m_fake->heard().echo_frames;
  const bool pinging = m_fake->wait_until([&](const s_fake_heard& h) { return h.echo_frames > frames + 4; },
                                          std::chrono::milliseconds(2 * action_ms));
  if (const char* file = std::getenv("KVR_ECHO_DISPLAY_PICTURE"))
    picture(window, file);
  ASSERT_TRUE(pinging) << m_fake->heard().echo_frames - frames << " lines";
  EXPECT_EQ(asked_range(), 1000u);
  EXPECT_THAT(log(), testing::Not(testing::HasSubstr("refused"))) << log();
}

// While lines come, a frame repaints only what changed, and nothing under
// an echogram that paints its place opaquely. Once the operator has stopped
// the pings, the window uncovered (exposed) is repainted whole: the views
// must read as they did.
TEST_F(echo_display, echograms_drawn_in_part_read_as_the_whole_window_repainted) {
  const s_figures figures(m_folder.root() / "figures.txt");
  ::setenv("KVR_FRAME_STATS", (m_folder.root() / "figures.txt").c_str(), 1);
  s_program_run run(m_folder, "");
  ::unsetenv("KVR_FRAME_STATS");
  const Window window = start(run);
  ASSERT_NE(window, 0u);
  const s_screen_rect area = on_screen(window);
  ASSERT_GE(area.width, 1000);
  press_ping(area);
  // A program started on a loaded machine may take its time over the press
  // and the lines.
  ASSERT_TRUE(
      m_fake->wait_until([](const s_fake_heard& h) { return h.active; }, std::chrono::milliseconds(start_ms)))
      << "the ping button did not start the transceiver\n"
      << log();
  ASSERT_TRUE(m_fake->wait_until([](const s_fake_heard& h) { return h.echo_frames > 30; },
                                 std::chrono::milliseconds(start_ms)))
      << m_fake->heard().echo_frames << " lines\n"
      << log();
  press_ping(area);
  ASSERT_TRUE(m_fake->wait_until([](const s_fake_heard& h) { return !h.active; },
                                 std::chrono::milliseconds(start_ms)))
      << "the ping button did not stop the transceiver\n"
      << log();
  // The last lines drawn; the right strip (the clock, the buttons) left out.
  // A frame may take seconds on a loaded machine (four, seen under the
  // sanitizers with every core busy), and the screen stays still while it
  // is drawn: the program's figures tell when every line it took in is on
  // the screen, none coming in meanwhile (both channels of every ping, but
  // for the one the stop may have caught), and when the window uncovered
  // has been drawn whole.
  const unsigned pings = m_fake->heard().echo_frames;
  const auto all_lines = [&](const std::string& text) {
    return s_figures::value(text, "echo_lines") >= 2 * long(pings) - 2;
  };
  ASSERT_TRUE(figures.drawn_after(all_lines, start_ms, "echo_lines"))
      << "lines taken in: " << s_figures::value(figures.fresh(), "echo_lines") << " of " << 2 * pings << "\n"
      << figures.fresh() << log();
  const s_screen_rect views{area.x, area.y, area.width - right_strip_width, area.height};
  const std::vector<uint8_t> in_part = settled(views, 1500);
  const long whole_frames = s_figures::value(figures.fresh(), "whole_frames");
  m_x.expose(window);
  ASSERT_TRUE(figures.drawn_after(
      [&](const std::string& text) { return s_figures::value(text, "whole_frames") > whole_frames; },
      start_ms))
      << "the window uncovered was not drawn whole\n"
      << figures.fresh() << log();
  const std::vector<uint8_t> whole = settled(views, 500);
  ASSERT_EQ(in_part.size(), whole.size());
  size_t differ = 0, first = 0;
  for (size_t i = 0; i < whole.size(); i += 4)
    if (!std::equal(&whole[i], &whole[i] + 3, &in_part[i]) && differ++ == 0)
      first = i / 4;
  if (differ) {
    picture(window, "echograms-after-expose.png");
    std::wstring error;
    s_picture::write_png(L"echograms-in-part.png", views.width, views.height, in_part.data(), error);
  }
  EXPECT_EQ(differ, 0u) << "first at " << first % size_t(views.width) << "," << first / size_t(views.width);
}

} // namespace
