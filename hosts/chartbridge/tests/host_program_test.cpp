// The control's host program (bin/chartbridge-host) with the real
// application library, switched off rather than closed: SIGTERM ends it as
// its close box does, the control released with its profile written; the
// power gone (SIGKILL) keeps what the control saved meanwhile.
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "hosts/chartbridge/tests/host_run.h"
#include "platform/utf16.h"
#include "tests/support/host_install.h"
#include "tests/support/poll_until.h"
#include "tests/support/profile_file.h"
#include "tests/support/real_program_fixture.h"
#include "tests/support/x_display.h"

using namespace s_core;
using namespace s_core::s_test;
namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

// The host's window and, inside it, the embedded screen at this size: its
// first view's depth scale just inside the view's right edge, the lower
// half stepping its range.
constexpr int host_width = 1280, host_height = 1000, scale_x = 522;

class host_program : public s_real_program_test {
protected:
  void install() override {
    m_library = m_folder.install(KVR_CHARTBRIDGE, "chartbridge.so");
    m_folder.install(KVR_CHARTBRIDGE_HOST, "chartbridge-host");
    // A transceiver whose link neither listens nor sends: its views are
    // there, its lines are not.
    install_real_program(m_folder, s_real_install());
    ASSERT_NO_FATAL_FAILURE(register_control(m_folder, m_library));
  }
  void TearDown() override { kill_host(m_child); }

  void start() { m_child = start_host(m_folder, host_width, host_height); }
  // The exit code (128 + the signal that ended it) once it ended in time.
  int wait(int timeout_ms) {
    int status = -1;
    poll_until([&] { return ::waitpid(m_child, &status, WNOHANG) == m_child; }, timeout_ms);
    if (status == -1)
      return -1;
    m_child = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::string log() const { return m_folder.log_text("merovax.log"); }

  // The embedded screen drawn in the host's window; the window.
  s_screen_rect started() {
    start();
    const Window window = host_window(m_x);
    EXPECT_TRUE(poll_until([&] { return log().find("Init Gui ... OK") != std::string::npos; }, 90000))
        << log();
    s_screen_rect area;
    EXPECT_TRUE(poll_until(
        [&] {
          area = m_x.geometry(window);
          return s_x_display::colours_in(m_x.pixels(area), 8) >= 8;
        },
        90000));
    return area;
  }

  // The wheel turned away from the operator over the first view's depth
  // scale, until the deeper range is in the control's settings (written
  // within a few seconds).
  std::string deeper_range(const s_screen_rect& area) {
    m_x.move_pointer(area.x + scale_x, area.y + area.height * 3 / 4);
    for (int k = 0; k < 3; ++k) {
      m_x.click(4);
      poll_until([] { return false; }, 30);
    }
    m_x.move_pointer(area.x + 2, area.y + 2);
    std::string why;
    poll_until([&] { return (why = range_kept()).empty(); }, 10000);
    return why;
  }
  // Whether the profile holds a range deeper than the first one.
  std::string range_kept() const {
    const std::optional<s_profile_settings> p = read_profile_file(m_folder.bin() / "profiles.dat");
    if (!p)
      return "no profile that reads";
    if (p->sounders[0].hf.shift_byte == s_channel_profile().shift_byte)
      return "the 200 kHz view's range is the first one";
    return "";
  }

  fs::path m_library;
  pid_t m_child = -1;
};

TEST_F(host_program, sigterm_ends_it_as_its_close_box_with_the_controls_profile_written) {
  const s_screen_rect area = started();
  EXPECT_EQ(deeper_range(area), "");
  ASSERT_EQ(::kill(m_child, SIGTERM), 0);
  // Its end within 10 s is its log's last line; a sanitizer build then
  // checks its leaks before the process goes.
  EXPECT_TRUE(poll_until([&] { return log().find("Ended on SIGTERM") != std::string::npos; }, 10000))
      << log();
  EXPECT_EQ(wait(90000), 0) << log();
  EXPECT_EQ(range_kept(), "");
  const std::string text = log();
  EXPECT_THAT(text.substr(text.rfind('\n', text.size() - 2) + 1),
              HasSubstr("| INFO  |\tEnded on SIGTERM as on the host's close, the control released"));
  EXPECT_THAT(text, HasSubstr("Unloaded library")) << "the control's modules went with it";
}

TEST_F(host_program, after_sigkill_the_range_saved_meanwhile_remains) {
  const s_screen_rect area = started();
  EXPECT_EQ(deeper_range(area), "");
  ASSERT_EQ(::kill(m_child, SIGKILL), 0);
  EXPECT_EQ(wait(10000), 128 + SIGKILL);
  EXPECT_EQ(range_kept(), "");
}

} // namespace
