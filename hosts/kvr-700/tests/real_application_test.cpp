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
#include "tests/support/x_display.h"
#include "tools/picture/png_writer.h"

// Last: X's macros clash with the test framework's names.
#include <X11/keysym.h>

using namespace s_core;
using namespace s_core::s_test;

namespace {

class real_application : public testing::Test {
protected:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
    ASSERT_TRUE(m_x.is_open()) << "no X display";
    m_folder.use_real_application();
    m_folder.install(KVR_KVR700, "kvr-700");
    ::setenv("XDG_RUNTIME_DIR", m_folder.runtime().c_str(), 1);
  }

  // The part of the window that lies on the screen.
  s_screen_rect on_screen(Window window) const {
    s_screen_rect r = m_x.geometry(window);
    const Screen* screen = DefaultScreenOfDisplay(m_x.display());
    r.width = std::max(0, std::min(r.x + r.width, WidthOfScreen(screen)) - std::max(r.x, 0));
    r.height = std::max(0, std::min(r.y + r.height, HeightOfScreen(screen)) - std::max(r.y, 0));
    r.x = std::max(r.x, 0);
    r.y = std::max(r.y, 0);
    return r;
  }

  std::string log() const {
    return m_folder.log_text("sounder.log");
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

  s_host_install m_folder;
  s_x_display m_x;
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
  for (const char* file : {"links/ipwire.lci", "devices/pingnode.dev", "devices/recorder.dev"})
    m_folder.link_built(file);
  m_folder.write_configuration(R"(  <links>
    <links_group module="links/ipwire.lci">
      <link id="KTRB_LAN" port="0" param="enable_listen:0;enable_send:0;dst:127.0.0.1;proto:udp;"/>
    </links_group>
  </links>
  <devices>
    <device_group module="devices/pingnode.dev">
      <device id="KTRB1">
        <link id="KTRB_LAN"/>
        <config sn="4711" type="196"/>
        <hf_freq freq="200000"/>
        <lf_freq freq="50000" trawl_type="0"/>
      </device>
    </device_group>
    <device_group module="devices/recorder.dev">
      <device id="REC1">
        <samples ext="kvr" name="ECHO_T" can_use_limit="0">
          <sample id="100" idx_tbl="1"><packet id="SC" packed="1"/></sample>
        </samples>
      </device>
    </device_group>
  </devices>
)");
  s_program_run run(m_folder, "");
  Window window = 0;
  ASSERT_TRUE(poll_until([&] { return (window = m_x.find_window("kvr-700")) != 0; }, start_ms)) << log();
  ASSERT_TRUE(poll_until([&] { return log().find("Init Gui ... OK") != std::string::npos; }, start_ms))
      << log();
  close_through_the_box(run, window);
}

} // namespace
