// The display program as the operator meets it, on the X server the suite
// runs under: the program (with its error boxes printed, kvr700_probe.cpp)
// is copied into a program folder of its own with the stand-in application,
// whose journal shows every call the program makes; the test moves the
// pointer, clicks, turns the wheel and types through the X server.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/interlock/instance_check.h"
#include "hosts/kvr-700/tests/program_run.h"
#include "tests/support/host_install.h"
#include "tests/support/poll_until.h"
#include "tests/support/x_display.h"

// Last: X's macros clash with the test framework's names.
#include <X11/keysym.h>

using namespace s_core;
using namespace s_core::s_test;
using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace {

// Where the stand-in application puts the window (the profile's rectangle).
constexpr s_screen_rect window_place{100, 80, 480, 360};

class program : public testing::Test {
protected:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
    ASSERT_TRUE(m_x.is_open()) << "no X display";
    m_folder.install(KVR_KVR700_PROBE, "kvr-700");
    // The test holds the programs' locks in this runtime folder too.
    ::setenv("XDG_RUNTIME_DIR", m_folder.runtime().c_str(), 1);
  }

  // Whether the line comes, after the first `mark` lines.
  bool journal_has(const std::string& line, int timeout_ms = action_ms, size_t mark = 0) const {
    return poll_until(
        [&] {
          const std::vector<std::string> lines = m_folder.journal_lines();
          return lines.size() > mark && std::find(lines.begin() + mark, lines.end(), line) != lines.end();
        },
        timeout_ms);
  }
  // Starts the program and waits for its first frame on the screen.
  Window start(s_program_run& run) {
    EXPECT_TRUE(journal_has("drawn", start_ms)) << testing::PrintToString(m_folder.journal_lines());
    Window window = 0;
    poll_until([&] { return (window = m_x.find_window("kvr-700")) != 0; }, action_ms);
    return window;
  }
  void screen_point(int x, int y) const {
    m_x.move_pointer(window_place.x + x, window_place.y + y);
  }
  // Moves the pointer to a client point and waits until the program heard
  // of it; a move the server merged away is made again.
  bool point_at(int x, int y) const {
    const std::string heard = "on_mouse_move " + std::to_string(x) + " " + std::to_string(y);
    for (int attempt = 0; attempt < 10; ++attempt) {
      screen_point(x + 1, y);
      screen_point(x, y);
      if (journal_has(heard, action_ms / 10))
        return true;
    }
    ADD_FAILURE() << testing::PrintToString(m_folder.journal_lines());
    return false;
  }

  s_host_install m_folder;
  s_x_display m_x;
};

TEST_F(program, starts_draws_forwards_the_mouse_and_ends_through_the_application) {
  s_program_run run(m_folder, "");
  const Window window = start(run);
  ASSERT_NE(window, 0u);
  const s_screen_rect placed = m_x.geometry(window);
  EXPECT_EQ(std::vector<int>({placed.x, placed.y, placed.width, placed.height}),
            std::vector<int>({window_place.x, window_place.y, window_place.width, window_place.height}));
  EXPECT_THAT(m_x.class_hint(window), HasSubstr("KVR700"));
  const std::vector<std::string> started = m_folder.journal_lines();
  ASSERT_GE(started.size(), 3u);
  EXPECT_EQ(started[0], "create " + m_folder.bin().string() + "/");
  EXPECT_EQ(started[1], "init configuration.xml window standalone");
  EXPECT_THAT(started, Contains("set_hwnd"));
  EXPECT_THAT(started, Contains("on_size 480 360"));
  EXPECT_THAT(started, Contains("on_timer true"));
  // The frame the application drew is on the screen.
  const auto drawn = m_x.pixel(window_place.x + 240, window_place.y + 180);
  EXPECT_EQ(std::vector<int>(drawn.begin(), drawn.end()), std::vector<int>({32, 160, 96}));

  // A click, in client coordinates with the keys held after each message.
  ASSERT_TRUE(point_at(40, 30));
  m_x.click();
  EXPECT_TRUE(journal_has("on_lbutton_up 40 30 0"));
  EXPECT_THAT(m_folder.journal_lines(), Contains("on_lbutton_down 40 30 1"));

  // A drag that leaves the window to the left and top keeps the capture.
  // Where the drag comes to rest is heard before the release, however
  // many moves came in a burst.
  m_x.button(1, true);
  screen_point(-9, -12);
  screen_point(-10, -12);
  EXPECT_TRUE(journal_has("on_mouse_move -10 -12")) << testing::PrintToString(m_folder.journal_lines());
  m_x.button(1, false);
  EXPECT_TRUE(journal_has("on_lbutton_up -10 -12 0"));
  // The release let go of the pointer.
  EXPECT_TRUE(poll_until([&] { return m_x.pointer_is_free(); }, action_ms));
  // The drawing tick notices the pointer outside.
  EXPECT_TRUE(journal_has("on_mouse_leave", action_ms, m_folder.journal_lines().size() - 1));

  // A wheel turn towards the user, and a right click.
  ASSERT_TRUE(point_at(50, 20));
  m_x.click(5);
  EXPECT_TRUE(journal_has("on_mouse_wheel 50 20 65416 0"));
  m_x.click(3);
  EXPECT_TRUE(journal_has("on_rbutton_up 50 20 0"));
  EXPECT_THAT(m_folder.journal_lines(), Contains("on_rbutton_down 50 20 2"));

  // Alt+x asks the application, which closes the window; the program ends.
  m_x.focus(window);
  m_x.type(XK_x, XK_Alt_L);
  EXPECT_EQ(run.wait(action_ms), 0);
  const std::vector<std::string> lines = m_folder.journal_lines();
  ASSERT_GE(lines.size(), 3u);
  // The loop ended, the timer stopped, then the application was done and
  // released; the log closed last.
  EXPECT_THAT(std::vector<std::string>(lines.end() - 3, lines.end()),
              ElementsAre("on_close", "done ticks:some frames:some", "release"));
  EXPECT_THAT(lines, Not(Contains(HasSubstr("after done"))));
  const std::string log = m_folder.log_text("sounder.log");
  EXPECT_THAT(log, HasSubstr("configuration set hwnd"));
  EXPECT_THAT(log, HasSubstr("Fake application released"));
  EXPECT_THAT(run.output(), IsEmpty());
}

// A FIFO at the log's path (a leftover of someone's tail, a planted one)
// held the program before its window: opening it for writing waits for a
// reader. The program opens its window and runs as ever; the FIFO takes no
// line.
TEST_F(program, a_fifo_at_the_log_path_does_not_hold_the_window) {
  const std::filesystem::path fifo = m_folder.log("sounder.log");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  s_program_run run(m_folder, "");
  const Window window = start(run);
  ASSERT_NE(window, 0u);
  // A reader that comes now gets nothing either.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(point_at(40, 30));
  m_x.focus(window);
  m_x.type(XK_x, XK_Alt_L);
  EXPECT_EQ(run.wait(action_ms), 0);
  char byte = 0;
  EXPECT_LE(::read(reader, &byte, 1), 0) << "the log's lines went into the FIFO";
  ::close(reader);
  EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
}

TEST_F(program, a_refused_close_keeps_the_program_running) {
  s_program_run run(m_folder, "refuse_close=1");
  const Window window = start(run);
  ASSERT_NE(window, 0u);
  // The close box: the operator cancels the exit confirmation.
  m_x.request_close(window);
  ASSERT_TRUE(journal_has("on_close refused"));
  // Still running: the next click is heard.
  ASSERT_TRUE(point_at(60, 70));
  m_x.click();
  EXPECT_TRUE(journal_has("on_lbutton_up 60 70 0"));
  m_x.focus(window);
  m_x.type(XK_x, XK_Alt_L);
  EXPECT_EQ(run.wait(action_ms), 0);
  EXPECT_TRUE(journal_has("release"));
}

TEST_F(program, refuses_to_start_beside_a_running_program) {
  struct s_case {
    s_interlock::e_program running;
    const char* box;
  };
  for (const s_case& c :
       {s_case{s_interlock::e_program::display,
               "box: Error: Sounder application already runned!\\nThe display program of this installation "
               "is running already: use its window, or end it (Alt+x) before starting it again."},
        s_case{s_interlock::e_program::configurator,
               "box: Error: Verader adudidodudor runned!\\nYou should exit from Verader adudidodudor!"}}) {
    const auto holder = s_interlock::check_start(c.running, m_folder.program_folder());
    ASSERT_TRUE(holder.may_start) << s_platform::to_utf8(holder.message);
    s_program_run run(m_folder, "");
    EXPECT_EQ(run.wait(start_ms), 1) << "a refused start is no success";
    EXPECT_THAT(run.output(), ElementsAre(c.box));
  }
  // Nothing started: no application, no log.
  EXPECT_FALSE(std::filesystem::exists(m_folder.journal()));
  EXPECT_FALSE(std::filesystem::exists(m_folder.log("sounder.log")));
}

TEST_F(program, a_failed_start_gives_back_what_it_took) {
  struct s_case {
    const char* options;
    std::vector<std::string> lifecycle;
  };
  const std::string created = "create " + m_folder.bin().string() + "/";
  const std::string init = "init configuration.xml window standalone";
  const std::string done = "done ticks:none frames:none";
  const s_case cases[] = {
      {"fail_create", {"create refused"}},
      {"fail_init", {created, init, done, "release"}},
      {"fail_set_hwnd", {created, init, "set_hwnd", done, "release"}},
  };
  for (const s_case& c : cases) {
    std::filesystem::remove(m_folder.journal());
    s_program_run run(m_folder, c.options);
    EXPECT_EQ(run.wait(start_ms), 0) << c.options;
    std::vector<std::string> lifecycle;
    for (const std::string& line : m_folder.journal_lines())
      if (line.rfind("on_", 0) != 0)
        lifecycle.push_back(line);
    EXPECT_THAT(lifecycle, ElementsAreArray(c.lifecycle)) << c.options;
    EXPECT_THAT(run.output(), IsEmpty()) << c.options;
    // The log was opened, and closed after the application went.
    const std::string log = m_folder.log_text("sounder.log");
    EXPECT_FALSE(log.empty()) << c.options;
    if (c.lifecycle.size() > 1) {
      EXPECT_THAT(log, HasSubstr("Fake application released")) << c.options;
    }
  }
}

} // namespace
