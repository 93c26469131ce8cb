// The control embedded in its host program, a client station of a sharing
// LAN where no server is heard: its top strip says that it waits for one, as
// the display program's title does. The control's sharing device joins its
// group, so the suite runs in the private network namespace. With
// KVR_NOTICE_PICTURES set to a folder, the host's window is saved there.
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "hosts/chartbridge/tests/host_run.h"
#include "platform/dynlib.h"
#include "platform/utf16.h"
#include "tests/support/host_install.h"
#include "tests/support/poll_until.h"
#include "tests/support/private_network.h"
#include "tests/support/x_display.h"
#include "tools/picture/png_writer.h"

using namespace s_core;
using namespace s_core::s_test;
using testing::HasSubstr;

namespace {

constexpr int window_width = 1280, window_height = 800;

// Inside the top strip's frame: the strip is the top 40 rows, and with the
// data blocks hidden (as the embedded screen has them) its text panel spans
// it whole, its text centred.
constexpr s_screen_rect strip_text{8, 6, window_width - 16, 28};

class waiting_control : public testing::Test {
protected:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
    ASSERT_TRUE(inside_private_network()) << "the control's sharing device joins its group";
    ASSERT_TRUE(m_x.is_open());
    m_folder.use_real_application();
    const auto library = m_folder.install(KVR_CHARTBRIDGE, "chartbridge.so");
    m_folder.install(KVR_CHARTBRIDGE_HOST, "chartbridge-host");
    m_folder.link_built("devices/fleetcast.dev");
    // A client station: the embedded control never serves.
    m_folder.write_configuration(R"(  <devices>
    <device_group module="devices/fleetcast.dev">
      <device id="NET1" enabled="1">
        <role server="0" forced_start_server="0"/>
        <remote port="45313"/>
        <packs group_ip="239.255.43.215" group_port="45315"><packet id="POS"/></packs>
      </device>
    </device_group>
  </devices>
)");
    // Registering loads the control here: what its libraries keep stays
    // named in a leak report.
    s_platform::keep_modules_for_leak_report();
    ASSERT_NO_FATAL_FAILURE(register_control(m_folder, library));
  }
  void TearDown() override {
    kill_host(m_child);
  }

  Window start() {
    m_child = start_host(m_folder, window_width, window_height);
    return host_window(m_x);
  }
  std::string log() const {
    return m_folder.log_text("merovax.log");
  }

  // The strip's text in the theme's text colour (near black on the grey
  // strip): how many pixels of it, and the columns it spans.
  struct s_text_look {
    size_t pixels = 0;
    int first_column = -1, last_column = -1;
  };
  s_text_look text_look(Window window) const {
    const s_screen_rect w = m_x.geometry(window);
    const s_screen_rect at{w.x + strip_text.x, w.y + strip_text.y, strip_text.width, strip_text.height};
    const std::vector<uint8_t> rgba = m_x.pixels(at);
    s_text_look look;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
      if (rgba[i] < 70 && rgba[i + 1] < 70 && rgba[i + 2] < 70) {
        const int column = int((i / 4) % size_t(at.width));
        ++look.pixels;
        look.first_column = look.first_column < 0 ? column : std::min(look.first_column, column);
        look.last_column = std::max(look.last_column, column);
      }
    return look;
  }

  void save(Window window, const std::string& name) const {
    const char* folder = std::getenv("KVR_NOTICE_PICTURES");
    if (!folder)
      return;
    const s_screen_rect area = m_x.geometry(window);
    const std::vector<uint8_t> rgba = m_x.pixels(area);
    std::wstring error;
    EXPECT_TRUE(s_picture::write_png(s_platform::from_utf8(std::string(folder) + "/" + name), area.width,
                                     area.height, rgba.data(), error))
        << s_platform::to_utf8(error);
  }

  s_host_install m_folder;
  s_x_display m_x;
  pid_t m_child = -1;
};

} // namespace

TEST_F(waiting_control, its_top_strip_says_that_it_waits_for_a_sharing_server) {
  const Window window = start();
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(
      poll_until([&] { return log().find("Waiting for a sharing server") != std::string::npos; }, 90000))
      << log();
  // "Waiting for a sharing server", one line of some 240 pixels in the
  // middle of the strip (nothing else is drawn in it).
  s_text_look look;
  const int middle = strip_text.width / 2;
  const bool shown = poll_until(
      [&] {
        look = text_look(window);
        return look.pixels >= 300 && look.last_column - look.first_column >= 180 &&
               look.last_column - look.first_column <= 400 &&
               std::abs((look.first_column + look.last_column) / 2 - middle) <= 20;
      },
      30000);
  save(window, "chartbridge-waiting.png");
  EXPECT_TRUE(shown) << look.pixels << " text pixels, columns " << look.first_column << " to "
                     << look.last_column;
}
