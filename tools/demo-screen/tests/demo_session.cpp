/*
 * Runs tools/demo as a forked child in a process group of its own, with a private runtime folder
 * and HOME, and drives its display program through the X server. started() must come first: it
 * finds the program's window and waits for a drawn frame, and shot, click, hover and close all use
 * that window. m_status stays negative until the child is reaped by wait_for_end or ended. If it
 * is still negative, the destructor ends the whole group.
 */
#include "tools/demo-screen/tests/demo_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/utf16.h"
#include "tests/support/poll_until.h"
#include "tools/demo-screen/tests/demo_reading.h"
#include "tools/picture/png_writer.h"

// Last: X's macros clash with other names.
#include <X11/keysym.h>

namespace s_core::s_test {

namespace fs = std::filesystem;

namespace {

// Bounds both the wait for the window and the wait for its first frame.
constexpr int start_ms = 120000; // the demo builds nothing, but a loaded machine starts slowly
constexpr int end_ms = 60000;

// Wall-clock milliseconds since the epoch, the stamp shot reports.
int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

} // namespace

s_demo_session::s_demo_session(const fs::path& folder, int port, const std::string& options, bool fresh)
    : m_folder(folder) {
  // With fresh false, what an earlier session left in the folder stays.
  if (fresh)
    fs::remove_all(m_folder);
  fs::create_directories(m_folder);
  // Named by process id and port, so sessions within one test process differ by their port.
  m_runtime =
      fs::temp_directory_path() / ("kvr-demo-" + std::to_string(::getpid()) + "-" + std::to_string(port));
  fs::remove_all(m_runtime);
  fs::create_directories(m_runtime);
  // Only the owner may use it, as XDG_RUNTIME_DIR requires.
  fs::permissions(m_runtime, fs::perms::owner_all);
  // exec replaces the shell, so m_demo is the pid of tools/demo itself and its exit status is what
  // waitpid sees.
  const std::string command =
      "exec tools/demo --no-build --build '" + fs::path(KVR_BIN_DIR).parent_path().string() + "' --folder '" +
      m_folder.string() + "' --port " + std::to_string(port) + " --journal '" + journal().string() + "' " +
      options + " > '" + (m_folder / "output.txt").string() + "' 2>&1";
  m_demo = ::fork();
  if (m_demo == 0) {
    // A group of its own, so that all of it goes when the test ends early.
    ::setpgid(0, 0);
    // The command runs tools/demo by a relative path, so it needs the source folder as its working
    // directory; 127 when that fails.
    if (::chdir(KVR_SOURCE_DIR) != 0)
      ::_exit(127);
    // Nothing of the user's: settings, desktop bus, leak reports of GTK.
    ::setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
    ::setenv("HOME", m_folder.c_str(), 1);
    ::setenv("NO_AT_BRIDGE", "1", 1);
    const char* asan = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
    ::execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
    ::_exit(127);
  }
  ::setpgid(m_demo, m_demo);
}

s_demo_session::~s_demo_session() {
  // Only a child that was forked and not yet reaped is signalled.
  if (m_demo > 0 && m_status < 0) {
    // tools/demo stops the display program and the simulator on TERM.
    ::kill(-m_demo, SIGTERM);
    int status = 0;
    // TERM gets 20 s to end the group, then KILL and a blocking wait.
    if (!poll_until([&] { return ::waitpid(m_demo, &status, WNOHANG) == m_demo; }, 20000)) {
      ::kill(-m_demo, SIGKILL);
      ::waitpid(m_demo, &status, 0);
    }
  }
  std::error_code ignored;
  fs::remove_all(m_runtime, ignored);
}

bool s_demo_session::started(std::string& why) {
  if (!m_x.is_open()) {
    why = "no X display";
    return false;
  }
  // Its own window, among those of other sessions on the display.
  if (!poll_until(
          [&] {
            // The window must belong to this session's display program, found by process group, so
            // windows of other sessions on the same display are passed over.
            const pid_t display = display_pid();
            return display > 0 && (m_window = m_x.find_window("kvr-700", display)) != 0;
          },
          start_ms)) {
    why = "no window: " + text_of(m_folder / "output.txt") + log();
    return false;
  }
  // At least 8 distinct colours count as a drawn frame, so a blank one-colour window does not.
  if (!poll_until([&] { return s_x_display::colours_in(m_x.pixels(area()), 8) >= 8; }, start_ms)) {
    why = "no frame drawn";
    return false;
  }
  return true;
}

s_picture::s_png_image s_demo_session::shot(int64_t* at_ms) const {
  s_screen_rect r = area();
  // The part on the screen.
  const Screen* screen = DefaultScreenOfDisplay(m_x.display());
  // Clipped to the screen: a window at x 1200 and 600 wide on a 1600-wide screen gives width 400.
  r.width = std::min(r.width, WidthOfScreen(screen) - r.x);
  r.height = std::min(r.height, HeightOfScreen(screen) - r.y);
  if (at_ms)
    *at_ms = now_ms();
  s_picture::s_png_image image;
  image.width = r.width;
  image.height = r.height;
  image.rgba = m_x.pixels(r);
  return image;
}

void s_demo_session::click(int x, int y) const {
  const s_screen_rect r = area();
  m_x.move_pointer(r.x + x, r.y + y);
  m_x.click();
  // After the click, the pointer is parked one pixel inside the window's top-left corner.
  m_x.move_pointer(r.x + 1, r.y + 1);
}

void s_demo_session::hover(int x, int y) const {
  const s_screen_rect r = area();
  m_x.move_pointer(r.x + x, r.y + y);
}

int s_demo_session::close() {
  // The confirmation is the program's own, not a box of another session.
  const long pid = m_x.pid_of(m_window);
  // A top window absent before the close request and owned by the same pid is taken as the
  // confirmation; Return answers it.
  const std::vector<Window> before = m_x.top_windows();
  m_x.request_close(m_window);
  Window confirmation = 0;
  poll_until(
      [&] {
        for (Window w : m_x.top_windows())
          if (std::find(before.begin(), before.end(), w) == before.end() && m_x.pid_of(w) == pid)
            confirmation = w;
        return confirmation != 0;
      },
      end_ms);
  if (confirmation) {
    m_x.focus(confirmation);
    m_x.type(XK_Return);
  }
  // Returns the exit status, or -1 when nothing ended within end_ms.
  return wait_for_end();
}

pid_t s_demo_session::display_pid() const { return in_group(m_folder / "bin" / "kvr-700"); }

int s_demo_session::wait_for_end() {
  int status = 0;
  if (poll_until([&] { return ::waitpid(m_demo, &status, WNOHANG) == m_demo; }, end_ms))
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  return m_status;
}

// Never blocks; -1 while tools/demo still runs.
int s_demo_session::ended() {
  int status = 0;
  if (m_status < 0 && m_demo > 0 && ::waitpid(m_demo, &status, WNOHANG) == m_demo)
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  return m_status;
}

int s_demo_session::terminate() {
  const pid_t pid = display_pid();
  // Signals only the display program, not the group; -1 when it is not found or kill fails.
  if (pid <= 0 || ::kill(pid, SIGTERM) != 0)
    return -1;
  return wait_for_end();
}

int s_demo_session::signal_group(int signal) {
  if (m_demo <= 0 || ::kill(-m_demo, signal) != 0)
    return -1;
  return wait_for_end();
}

pid_t s_demo_session::in_group(const fs::path& program) const {
  pid_t pid = -1;
  std::error_code ignored;
  const fs::path real = fs::weakly_canonical(program, ignored);
  // Scans the numeric /proc entries for a process in this group whose exe link equals the
  // canonical path. When several match, the last one in directory order wins; -1 when none do.
  for (const fs::directory_entry& e : fs::directory_iterator("/proc", ignored)) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    const pid_t candidate = pid_t(std::stol(name));
    if (::getpgid(candidate) == m_demo && fs::read_symlink(e.path() / "exe", ignored) == real)
      pid = candidate;
  }
  return pid;
}

bool s_demo_session::hold_simulator(bool held) const {
  const pid_t pid = in_group(fs::path(KVR_BIN_DIR).parent_path() / "tools" / "bin" / "transceiver-sim");
  // SIGSTOP freezes the simulator and SIGCONT resumes it; false when it is not found.
  return pid > 0 && ::kill(pid, held ? SIGSTOP : SIGCONT) == 0;
}

std::string s_demo_session::output() const {
  return text_of(m_folder / "output.txt");
}

std::string s_demo_session::log() const {
  return text_of(m_folder / "Logs" / "sounder.log");
}

void s_demo_session::keep(const std::string& name, const s_picture::s_png_image& shot) const {
  const char* folder = std::getenv("KVR_TEST_PICTURES");
  // Writes only when KVR_TEST_PICTURES is set and the shot holds pixels; a failed write is
  // ignored.
  if (!folder || shot.rgba.empty())
    return;
  std::wstring error;
  s_picture::write_png(s_platform::from_utf8((fs::path(folder) / (name + ".png")).string()), shot.width,
                       shot.height, shot.rgba.data(), error);
}

} // namespace s_core::s_test
