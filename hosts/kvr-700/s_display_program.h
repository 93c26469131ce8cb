#pragma once
#include <memory>
#include <string>

#include "hosts/interlock/instance_check.h"
#include "hosts/kvr-700/s_display_frame.h"
#include "hosts/kvr-700/s_proxy_helper.h"

namespace s_core::s_kvr700 {

// The display program's run around its message loop: the start-up
// sequence that gives the application its window, and the shutdown after
// the loop. One UI thread does both.
class s_display_program {
public:
  // The program folder with its trailing separator.
  explicit s_display_program(std::wstring program_folder);
  ~s_display_program();
  s_display_program(const s_display_program&) = delete;
  s_display_program& operator=(const s_display_program&) = delete;

  // In order: the interlock (another display program or the configuration
  // utility refuses the start with a box, before the log is touched), the
  // log, the application created, initialised with the window object and
  // bound to the view, then sized. False: the program ends without a
  // message loop; whatever was obtained has been released.
  bool start(s_display_frame& frame);
  // After the loop: the timer stopped, the application done and released,
  // the log closed. When a stop signal ended the program, the log's last
  // line says which.
  void shut_down(int stop_signal = 0);

  i_viewshell* app() const { return m_app; }
  bool refused() const { return m_refused; }

private:
  void release_app();

  std::wstring m_program_folder;
  s_display_frame* m_frame = nullptr;
  std::unique_ptr<s_proxy_helper> m_window;
  // Held for the process's life: the mark that this program runs.
  s_interlock::s_start_check m_interlock;
  i_viewshell* m_app = nullptr;
  bool m_refused = false;
  bool m_log_open = false;
};

// A start with no X display to show the window on: the log's ERROR line
// `sentence`, written only when the interlock lets this program start (the
// log of a program running for the installation is left alone).
void log_start_without_display(const std::wstring& program_folder, const std::wstring& sentence);

} // namespace s_core::s_kvr700
