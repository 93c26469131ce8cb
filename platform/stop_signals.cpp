#include "platform/stop_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "shared/s_logger.h"

namespace s_core::s_platform {
namespace {

constexpr int stop_signal_numbers[] = {SIGTERM, SIGHUP, SIGINT};

// What the handler reaches: lock-free atomics only.
std::atomic<int> g_pipe_in{-1};
std::atomic<int> g_first{0};

// A terminal sends its signal to the whole process group, and whoever
// started the program (a script's trap, a service manager) often sends one
// more: those that follow the first are already being acted on, so they
// leave the shutdown to its grace.
extern "C" void on_stop_signal(int signal) {
  const int saved = errno;
  int none = 0;
  if (!g_first.compare_exchange_strong(none, signal)) {
    errno = saved;
    return;
  }
  const unsigned char byte = static_cast<unsigned char>(signal);
  if (const int fd = g_pipe_in.load(); fd >= 0)
    (void)!::write(fd, &byte, 1);
  errno = saved;
}

void set_action(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : stop_signal_numbers)
    ::sigaction(s, &action, nullptr);
}

} // namespace

s_stop_signals::s_stop_signals(t_on_stop on_stop, std::chrono::milliseconds grace)
    : m_on_stop(std::move(on_stop)), m_grace(grace) {
  if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
    return;
  g_first.store(0);
  g_pipe_in.store(m_pipe[1]);
  if (!m_watcher.start("stop-signals", [this](s_stoppable_thread& thread) { watch(thread); }))
    return;
  set_action(on_stop_signal);
  m_installed = true;
}

s_stop_signals::~s_stop_signals() {
  if (m_installed)
    set_action(SIG_DFL);
  m_watcher.stop(60000);
  g_pipe_in.store(-1);
  for (int& fd : m_pipe)
    if (fd >= 0)
      ::close(fd);
}

int s_stop_signals::received() const {
  return g_first.load();
}

std::wstring s_stop_signals::name(int signal) {
  switch (signal) {
  case SIGTERM: return L"SIGTERM";
  case SIGHUP: return L"SIGHUP";
  case SIGINT: return L"SIGINT";
  }
  return L"signal " + std::to_wstring(signal);
}

void s_stop_signals::watch(s_stoppable_thread& thread) {
  pollfd fds[2] = {{m_pipe[0], POLLIN, 0}, {thread.stop_fd(), POLLIN, 0}};
  unsigned char byte = 0;
  for (;;) {
    if (::poll(fds, 2, -1) < 0 && errno != EINTR)
      return;
    if (fds[1].revents)
      return;
    if (fds[0].revents && ::read(m_pipe[0], &byte, 1) == 1)
      break;
  }
  const int signal = byte;
  m_on_stop(signal);
  if (thread.wait_stop(unsigned(m_grace.count())))
    return;
  s_logger::log_f(L"The program did not end within %.1f s of %s: it ends now", L"", 0, s_logger::WARNING,
                  double(m_grace.count()) / 1000, name(signal).c_str());
  ::_exit(128 + signal);
}

} // namespace s_core::s_platform
