#pragma once
#include <chrono>
#include <functional>
#include <string>

#include "platform/stoppable_thread.h"

namespace s_core::s_platform {

// The signals by which the system or a terminal asks a program to end:
// SIGTERM (a shutdown, `kill`), SIGHUP (its terminal closed) and SIGINT
// (Ctrl+C). While an s_stop_signals exists the program ends on them as on
// its own exit: the first one is handed to `on_stop` on a thread of its own
// (which hands it on to the UI thread), and from then on the program has
// `grace` to end. Signals that follow change nothing: the shutdown goes on.
// The grace running out ends the process at once with 128 + the first
// signal's number, as the signal itself would have ended it, and a WARNING
// line says so.
//
// One at a time in a process. The handler only writes the first signal's
// number to a pipe: all a handler may do.
class s_stop_signals {
public:
  using t_on_stop = std::function<void(int signal)>;
  static constexpr std::chrono::milliseconds default_grace{10000};

  explicit s_stop_signals(t_on_stop on_stop, std::chrono::milliseconds grace = default_grace);
  // The signals' default actions come back; a grace that runs ends with it.
  ~s_stop_signals();
  s_stop_signals(const s_stop_signals&) = delete;
  s_stop_signals& operator=(const s_stop_signals&) = delete;

  // Whether the handlers are in place (the pipe could be made).
  bool installed() const { return m_installed; }
  // The first signal taken, 0 before.
  int received() const;

  // "SIGTERM", "SIGHUP", "SIGINT"; "signal N" for another.
  static std::wstring name(int signal);

private:
  void watch(s_stoppable_thread& thread);

  t_on_stop m_on_stop;
  std::chrono::milliseconds m_grace;
  bool m_installed = false;
  int m_pipe[2] = {-1, -1};
  s_stoppable_thread m_watcher;
};

} // namespace s_core::s_platform
