/*
 * Starts a private virtual X server of the given size as a child process group through
 * tools/xvfb-session, and points this process's DISPLAY and XAUTHORITY at it once the session
 * writes them to a file in a temporary folder. The destructor restores both variables, closes the
 * pipe the session waits on so it ends, and kills the group if it lingers. `ready` reports whether
 * the server was found, with the reason if not.
 */
#include "tools/demo-screen/tests/own_screen.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "tests/support/poll_until.h"

namespace s_core::s_test {

namespace fs = std::filesystem;

namespace {

constexpr int server_start_ms = 60000; // a loaded machine starts its server slowly
constexpr int server_end_ms = 20000;   // the session gives its server 10 s to go

std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

void restore_environment(const char* name, const std::optional<std::string>& value) {
  if (value)
    ::setenv(name, value->c_str(), 1);
  else
    ::unsetenv(name);
}

} // namespace

s_own_screen::s_own_screen(int width, int height)
    : m_display(environment("DISPLAY")), m_authority(environment("XAUTHORITY")) {
  // The pid and size in the name keep concurrent screens apart.
  m_folder = fs::temp_directory_path() / ("kvr-screen-" + std::to_string(::getpid()) + "-" +
                                          std::to_string(width) + "x" + std::to_string(height));
  fs::remove_all(m_folder);
  fs::create_directories(m_folder);
  const fs::path told = m_folder / "display";
  int input[2];
  // With O_CLOEXEC the child's copy of the write end closes at exec, so `cat` sees end of input
  // once the test closes `m_hold`.
  if (::pipe2(input, O_CLOEXEC) != 0) {
    m_why = "no pipe";
    return;
  }
  // The session's command says where its server is, then waits for the end
  // of its input: the test's end of the pipe closing.
  const std::string command = "printf '%s\\n%s\\n' \"$DISPLAY\" \"$XAUTHORITY\" > '" + told.string() +
                              ".new' && mv '" + told.string() + ".new' '" + told.string() + "' && exec cat";
  const std::string server = "-screen 0 " + std::to_string(width) + "x" + std::to_string(height) + "x24";
  m_session = ::fork();
  // A group of its own lets the destructor kill the server and `cat` together with `-m_session`.
  if (m_session == 0) {
    ::setpgid(0, 0);
    ::dup2(input[0], 0);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, 1);
    if (::chdir(KVR_SOURCE_DIR) != 0)
      ::_exit(127);
    ::execl("tools/xvfb-session", "xvfb-session", "-s", server.c_str(), "sh", "-c", command.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(input[0]);
  m_hold = input[1];
  if (m_session < 0) {
    m_why = "no fork";
    return;
  }
  ::setpgid(m_session, m_session);
  std::string display, authority;
  const bool told_in_time = poll_until(
      [&] {
        std::ifstream in(told);
        // Both lines must be read and the display must be non-empty before the environment is
        // changed.
        return std::getline(in, display) && std::getline(in, authority) && !display.empty();
      },
      server_start_ms);
  if (!told_in_time) {
    m_why = "no X server of " + server;
    return;
  }
  ::setenv("DISPLAY", display.c_str(), 1);
  ::setenv("XAUTHORITY", authority.c_str(), 1);
  m_ready = true;
}

s_own_screen::~s_own_screen() {
  restore_environment("DISPLAY", m_display);
  restore_environment("XAUTHORITY", m_authority);
  if (m_hold >= 0)
    ::close(m_hold);
  // Closing `m_hold` above ends the session; the group is killed only after 20 s without exit.
  if (m_session > 0) {
    int status = 0;
    if (!poll_until([&] { return ::waitpid(m_session, &status, WNOHANG) == m_session; }, server_end_ms)) {
      ::kill(-m_session, SIGKILL);
      ::waitpid(m_session, &status, 0);
    }
  }
  std::error_code ignored;
  fs::remove_all(m_folder, ignored);
}

bool s_own_screen::ready(std::string& why) const {
  why = m_why;
  return m_ready;
}

} // namespace s_core::s_test
