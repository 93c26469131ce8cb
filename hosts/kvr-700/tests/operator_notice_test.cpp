// What the display program tells the operator on screen, with the real
// application library: a start that cannot go on (a module of the
// installation missing) ends with a message box naming it and the log, and
// a damaged settings file is told once and replaced by the defaults.
// With KVR_NOTICE_PICTURES set to a folder, each box is saved there as PNG.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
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
using testing::HasSubstr;

namespace {

class operator_notice : public testing::Test {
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

  std::string log() const {
    return m_folder.log_text("sounder.log");
  }

  // The mapped window titled `title`, once it shows what it says (text on
  // its background), saved as `picture` when pictures are asked for.
  Window shown_window(const std::string& title, const char* picture) {
    Window window = 0;
    std::vector<uint8_t> pixels;
    const bool drawn = poll_until(
        [&] {
          if (!window)
            window = m_x.find_window(title);
          if (!window)
            return false;
          const s_screen_rect r = m_x.geometry(window);
          pixels = m_x.pixels(r);
          return s_x_display::colours_in(pixels, 4) >= 4;
        },
        start_ms);
    EXPECT_TRUE(drawn) << "no window '" << title << "'\n" << log();
    if (const char* folder = std::getenv("KVR_NOTICE_PICTURES"); drawn && folder) {
      const s_screen_rect r = m_x.geometry(window);
      std::wstring error;
      EXPECT_TRUE(s_picture::write_png(s_platform::from_utf8(std::string(folder) + "/" + picture), r.width,
                                       r.height, pixels.data(), error))
          << s_platform::to_utf8(error);
    }
    return drawn ? window : 0;
  }

  // The box's button, which has the keyboard.
  void press_ok(Window box) const {
    m_x.focus(box);
    m_x.type(XK_Return);
  }

  // The main window, drawn; the close box and the exit confirmation end it.
  void run_and_close(s_program_run& run) {
    Window window = 0;
    ASSERT_TRUE(poll_until([&] { return (window = m_x.find_window("kvr-700")) != 0; }, start_ms)) << log();
    ASSERT_TRUE(poll_until([&] { return log().find("Init Gui ... OK") != std::string::npos; }, start_ms));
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
    press_ok(confirmation);
    EXPECT_EQ(run.wait(action_ms), 0) << log();
  }

  s_host_install m_folder;
  s_x_display m_x;
};

// Each module the installation names that is not there: a box says what
// and where the log is; the program ends (with 0) once it is read, and
// never shows its window.
TEST_F(operator_notice, a_start_that_cannot_go_on_says_why_in_a_message_box) {
  struct s_case {
    const char* what;
    const char* removed; // below bin/
    const char* told;
  };
  const s_case cases[] = {
      {"theme", "themes/carbon.thm", "the theme module named in '"},
      {"language", "language/english.lng", "the language module named in '"},
      {"dialogs", "dlgpack.so", "the settings dialogs '"},
      {"configuration", "configuration.xml", "the configuration file '"},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(m_folder.bin() / c.removed);
    std::filesystem::remove(m_folder.log("sounder.log"));
    s_program_run run(m_folder, "");
    const Window box = shown_window("Error", (std::string("start-") + c.what + ".png").c_str());
    ASSERT_NE(box, 0u);
    EXPECT_EQ(m_x.find_window("kvr-700"), 0u) << "no main window behind it";
    EXPECT_EQ(run.wait(0), -1) << "it waits for the operator";
    // What the box says is in the log too.
    const std::string told = std::string("The display cannot start: ") + c.told;
    EXPECT_THAT(log(), HasSubstr(told));
    EXPECT_THAT(log(), HasSubstr("The log file '" + m_folder.log("sounder.log").string() + "' tells more."));
    press_ok(box);
    EXPECT_EQ(run.wait(action_ms), 0) << log();
    // The installation whole again for the next case.
    if (c.removed == std::string("configuration.xml"))
      m_folder.write_configuration();
    else
      m_folder.link_built(c.removed);
  }
}

// A damaged settings file: told once, kept aside, and the defaults of the
// session saved in its place; the next start reads them without a word.
TEST_F(operator_notice, a_damaged_profile_is_told_once_and_replaced) {
  const std::filesystem::path profile = m_folder.bin() / "profile.dat";
  std::ofstream(profile, std::ios::binary) << "not a profile at all";
  {
    s_program_run run(m_folder, "");
    const Window box = shown_window("Warning", "damaged-profile.png");
    ASSERT_NE(box, 0u);
    EXPECT_THAT(log(), HasSubstr("kept aside as '" + profile.string() + ".bad'"));
    press_ok(box);
    run_and_close(run);
  }
  std::ifstream aside(profile.string() + ".bad", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), "not a profile at all");
  ASSERT_TRUE(std::filesystem::exists(profile)) << log();
  EXPECT_GT(std::filesystem::file_size(profile), 2000u) << "the default settings";

  std::filesystem::remove(m_folder.log("sounder.log"));
  s_program_run again(m_folder, "");
  run_and_close(again);
  EXPECT_EQ(m_x.find_window("Warning"), 0u);
  EXPECT_THAT(log(), testing::Not(HasSubstr("Damaged profile")));
  EXPECT_THAT(log(), testing::Not(HasSubstr("Cannot load current profile")));
}

} // namespace
