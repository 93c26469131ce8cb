// The display program with the real application library and the modules a
// minimal installation has (the dialogs' library, the carbon theme, the
// English pack), without devices and with a transceiver: it starts, draws its
// main screen, and ends through the close box and the exit confirmation with
// the profile written.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "hosts/kvr-700/tests/program_run.h"
#include "platform/utf16.h"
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

class real_application : public s_real_program_test {
protected:
  void install() override {
    m_folder.use_real_application();
    m_folder.install(KVR_KVR700, "kvr-700");
    ::setenv("XDG_RUNTIME_DIR", m_folder.runtime().c_str(), 1);
  }

  // The close box asks first (a new window); its exit button, which has the
  // keyboard, ends the program, cleanly and with the profile written.
  void close_through_the_box(s_program_run& run, Window window) {
    const std::vector<Window> before = m_x.top_windows();
    m_x.request_close(window);
    Window confirmation = 0;
    ASSERT_TRUE(poll_until(
        [&] {
          for (Window w : m_x.top_windows())
            if (std::find(before.begin(), before.end(), w) == before.end())
              confirmation = w;
          return confirmation != 0;
        },
        action_ms));
    EXPECT_EQ(run.wait(0), -1) << "the close box alone ends nothing";
    m_x.focus(confirmation);
    m_x.type(XK_Return);
    EXPECT_EQ(run.wait(action_ms), 0) << log();
    EXPECT_TRUE(std::filesystem::exists(m_folder.bin() / "profile.dat")) << log();
    EXPECT_THAT(run.output(), testing::IsEmpty());
  }
};

TEST_F(real_application, starts_draws_its_main_screen_and_closes_through_the_close_box) {
  s_program_run run(m_folder, "");
  Window window = 0;
  ASSERT_TRUE(poll_until([&] { return (window = m_x.find_window("kvr-700")) != 0; }, start_ms)) << log();
  EXPECT_THAT(m_x.class_hint(window), testing::HasSubstr("KVR700"));
  // The main screen's frames reach the window: themed panels, not one colour.
  s_screen_rect area;
  std::vector<uint8_t> frame;
  ASSERT_TRUE(poll_until(
      [&] {
        area = on_screen(window);
        frame = area.width > 0 && area.height > 0 ? m_x.pixels(area) : std::vector<uint8_t>();
        return s_x_display::colours_in(frame, 8) >= 8;
      },
      start_ms))
      << s_x_display::colours_in(frame, 8) << " colours\n"
      << log();
  // The README's picture (tools/main-window-picture), once two frames agree.
  if (const char* picture = std::getenv("KVR_MAIN_WINDOW_PICTURE")) {
    std::vector<uint8_t> last;
    ASSERT_TRUE(poll_until(
        [&] {
          last = std::exchange(frame, m_x.pixels(area));
          return last == frame;
        },
        action_ms));
    std::wstring error;
    EXPECT_TRUE(
        s_picture::write_png(s_platform::from_utf8(picture), area.width, area.height, frame.data(), error))
        << s_platform::to_utf8(error);
  }
  EXPECT_THAT(log(), testing::HasSubstr("Init Gui ... OK"));

  close_through_the_box(run, window);
}

// The usual installation has a transceiver: its frequency panels, device and
// recorder go too when the program ends. Its link neither listens nor sends,
// so the test needs no network of its own.
TEST_F(real_application, with_a_sounder_configured_ends_cleanly) {
  install_real_program(m_folder, s_real_install().module("devices/recorder.dev").devices(recorder_group()));
  s_program_run run(m_folder, "");
  Window window = 0;
  ASSERT_TRUE(poll_until([&] { return (window = m_x.find_window("kvr-700")) != 0; }, start_ms)) << log();
  ASSERT_TRUE(poll_until([&] { return log().find("Init Gui ... OK") != std::string::npos; }, start_ms))
      << log();
  close_through_the_box(run, window);
}

} // namespace
