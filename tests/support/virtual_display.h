#pragma once
// An Xvfb of the test's own, through the suites' own wrapper
// (tools/xvfb-session), which finds a display number no other server side by
// side holds. Needs KVR_SOURCE_DIR.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace s_core::s_test {

class s_virtual_display {
public:
  // `server_arguments` as xvfb-session's -s takes them; empty: its own screen.
  explicit s_virtual_display(const std::string& server_arguments = "") {
    int ready[2];
    if (::pipe(ready) != 0)
      return;
    m_session = ::fork();
    if (m_session == 0) {
      ::setpgid(0, 0);
      ::close(ready[0]);
      ::dup2(ready[1], 3);
      if (ready[1] != 3)
        ::close(ready[1]);
      const std::string wrapper = std::string(KVR_SOURCE_DIR) + "/tools/xvfb-session";
      const char* report = "printf '%s\\n%s\\n' \"$DISPLAY\" \"$XAUTHORITY\" >&3; exec 3>&-; exec sleep 3600";
      if (server_arguments.empty())
        ::execl(wrapper.c_str(), wrapper.c_str(), "sh", "-c", report, nullptr);
      else
        ::execl(wrapper.c_str(), wrapper.c_str(), "-s", server_arguments.c_str(), "sh", "-c", report,
                nullptr);
      ::_exit(127);
    }
    ::close(ready[1]);
    // Two lines, not the end of the pipe: the server holds its end too.
    std::string text;
    char buffer[512];
    while (std::count(text.begin(), text.end(), '\n') < 2) {
      const ssize_t n = ::read(ready[0], buffer, sizeof buffer);
      if (n <= 0)
        break;
      text.append(buffer, size_t(n));
    }
    ::close(ready[0]);
    std::istringstream lines(text);
    std::getline(lines, m_display);
    std::getline(lines, m_authority);
    if (m_display.empty() || m_display[0] != ':')
      m_display.clear();
  }
  ~s_virtual_display() {
    if (m_session > 0) {
      ::kill(-m_session, SIGTERM);
      ::waitpid(m_session, nullptr, 0);
    }
  }
  s_virtual_display(const s_virtual_display&) = delete;
  s_virtual_display& operator=(const s_virtual_display&) = delete;

  // ":<number>", or empty when the server did not start.
  const std::string& name() const { return m_display; }
  // The authority file with the server's cookie.
  const std::string& authority() const { return m_authority; }

private:
  pid_t m_session = -1;
  std::string m_display;
  std::string m_authority;
};

} // namespace s_core::s_test
