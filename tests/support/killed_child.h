#pragma once
// A child process killed in the middle of its work, for tests of what a
// killed writer leaves behind.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <thread>

namespace s_core::s_test {

// Runs `work` in a child process (ended with its parent) and kills it with
// SIGKILL, wherever it is, once `file` holds at least `bytes` (or after 20 s).
// True when the child was killed; false when it ended by itself first or
// could not be made.
inline bool kill_when_file_grows(const std::filesystem::path& file, uintmax_t bytes,
                                 const std::function<void()>& work) {
  const pid_t child = ::fork();
  if (child < 0)
    return false;
  if (child == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    work();
    ::_exit(0);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  const auto size = [&] {
    std::error_code ec;
    const uintmax_t n = std::filesystem::file_size(file, ec);
    return ec ? 0 : n;
  };
  while (size() < bytes && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ::kill(child, SIGKILL);
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

} // namespace s_core::s_test
