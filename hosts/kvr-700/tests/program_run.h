#pragma once
// The display program installed in a test's program folder, run in the
// background on the suite's X server with nothing of the user's (settings,
// desktop bus); what it prints (its error boxes, when it is the probe) is
// kept. The stand-in application reads its journal file and options from
// the environment.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/host_install.h"
#include "tests/support/poll_until.h"

namespace s_core::s_test {

// How long a test waits for the program's first window, and for what follows
// one of its actions: generous, for a loaded machine (a sanitizer build among
// a full parallel test run has taken over 30 s to show the window).
constexpr int start_ms = 90000;
constexpr int action_ms = 10000;
// How long a program may run before its timeout wrapper ends it, should the
// test not end it: as long as the test runner lets a test run
// (cmake/kvr.cmake), so that no program ends under a test still waiting on
// it. Under the sanitizers on a loaded machine a test's start-up and waits
// have taken more than two minutes.
constexpr int program_life_s = 300;

// The installed program, started in the background.
class s_program_run {
public:
  // The program is ended after `limit_s` seconds, should the test not end it.
  // With `leak_check`, a sanitizer build checks the program's leaks at its
  // end, with the suppressions of what third-party libraries keep
  // (tools/lsan.supp): a leak of ours makes the exit code other than 0.
  s_program_run(const s_host_install& folder, const std::string& options, int limit_s = program_life_s,
                bool leak_check = false) {
    int out[2];
    if (::pipe(out) != 0)
      return;
    const std::string program = (folder.bin() / "kvr-700").string();
    const std::string journal = folder.journal().string();
    const std::string limit = std::to_string(limit_s);
    m_child = ::fork();
    if (m_child == 0) {
      // A group of its own: the program runs under `timeout`, and both go
      // when the test ends without closing it.
      ::setpgid(0, 0);
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      ::setenv("KVR_FAKE_VIEWSHELL_JOURNAL", journal.c_str(), 1);
      ::setenv("KVR_FAKE_VIEWSHELL_OPTIONS", options.c_str(), 1);
      // Nothing of the user's: settings, desktop bus, leak reports of GTK.
      ::setenv("HOME", folder.root().c_str(), 1);
      ::setenv("NO_AT_BRIDGE", "1", 1);
      const char* asan = std::getenv("ASAN_OPTIONS");
      ::setenv("ASAN_OPTIONS",
               (std::string(asan ? asan : "") + (leak_check ? ":detect_leaks=1" : ":detect_leaks=0")).c_str(),
               1);
      if (leak_check)
        ::setenv("LSAN_OPTIONS", "suppressions=" KVR_SOURCE_DIR "/tools/lsan.supp", 1);
      ::execlp("timeout", "timeout", limit.c_str(), program.c_str(), nullptr);
      ::_exit(127);
    }
    ::setpgid(m_child, m_child); // as the child does, whichever runs first
    ::close(out[1]);
    m_output = out[0];
  }
  s_program_run(const s_host_install&, const std::string&, bool) = delete;
  ~s_program_run() {
    if (m_child > 0 && m_status < 0) {
      ::kill(-m_child, SIGKILL);
      ::waitpid(m_child, nullptr, 0);
    }
    if (m_output >= 0)
      ::close(m_output);
  }
  s_program_run(const s_program_run&) = delete;
  s_program_run& operator=(const s_program_run&) = delete;

  // The exit code once the program ended within the time, else -1.
  int wait(int timeout_ms) {
    poll_until(
        [&] {
          int status = 0;
          if (m_status < 0 && ::waitpid(m_child, &status, WNOHANG) == m_child)
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
          return m_status >= 0;
        },
        timeout_ms);
    return m_status;
  }
  // The program's own process (`timeout` runs it as its child), -1 while
  // there is none.
  pid_t program() const {
    const std::string task = std::to_string(m_child);
    std::ifstream children("/proc/" + task + "/task/" + task + "/children");
    pid_t pid = -1;
    children >> pid;
    return pid;
  }
  // What it printed (its error boxes), once it ended.
  std::vector<std::string> output() {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(m_output, buffer, sizeof buffer)) > 0;)
      text.append(buffer, size_t(n));
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
      const size_t end = text.find('\n', start);
      lines.push_back(text.substr(start, end - start));
      start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
  }

private:
  pid_t m_child = -1;
  int m_status = -1;
  int m_output = -1;
};

} // namespace s_core::s_test
