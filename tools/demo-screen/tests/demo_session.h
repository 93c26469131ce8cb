#pragma once
// tools/demo run on the test's own X display and left running for the
// test's hand: the display program on the simulated transceivers, pinging
// once the demo's hand pressed the button; the test looks at its window,
// clicks through the X server (XTEST) and closes it as an operator does.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/x_display.h"
#include "tools/picture/png_reader.h"

namespace s_core::s_test {

class s_demo_session {
public:
  // tools/demo --no-build in `folder` with `options` (transceivers, types,
  // language...), its ports from `port`, its journal in the folder. The
  // folder is made afresh, or kept from an earlier session (`fresh` false).
  s_demo_session(const std::filesystem::path& folder, int port, const std::string& options,
                 bool fresh = true);
  ~s_demo_session();
  s_demo_session(const s_demo_session&) = delete;
  s_demo_session& operator=(const s_demo_session&) = delete;

  // The window shown and drawn; false, with what went wrong, otherwise.
  bool started(std::string& why);
  s_x_display& x() { return m_x; }
  s_screen_rect area() const { return m_x.geometry(m_window); }
  // The window as it is now, and when (the wall clock's milliseconds, as
  // the simulator's journal counts them).
  s_picture::s_png_image shot(int64_t* at_ms = nullptr) const;
  // A click at a point of the window; the pointer then rests in its top
  // left corner.
  void click(int x, int y) const;
  void hover(int x, int y) const;
  // The close box, the exit confirmation, and tools/demo's end: its status.
  int close();
  // SIGTERM to the display program, as a shutdown sends it; tools/demo's
  // status once it ended, or -1 (also when no display program runs).
  int terminate();
  // tools/demo's status once it ended by itself (a timed run), -1 while it
  // runs.
  int ended();
  // The signal to the session's whole process group, as a terminal sends
  // Ctrl+C (SIGINT) or its closing (SIGHUP); tools/demo's status once it
  // ended, or -1.
  int signal_group(int signal);
  // The simulated transceivers held still (SIGSTOP) as a transceiver that
  // stops answering is, or let go on; false when no simulator runs.
  bool hold_simulator(bool held) const;

  std::filesystem::path journal() const { return m_folder / "journal.txt"; }
  std::string log() const;
  // What tools/demo and the programs it ran wrote to their standard output
  // and error so far.
  std::string output() const;
  // Kept for a person to look at when KVR_TEST_PICTURES names a folder.
  void keep(const std::string& name, const s_picture::s_png_image& shot) const;

private:
  // The session's display program (its installation's bin/kvr-700), or -1.
  pid_t display_pid() const;
  int wait_for_end();
  // The process of the session's group that runs `program`, or -1.
  pid_t in_group(const std::filesystem::path& program) const;

  std::filesystem::path m_folder, m_runtime;
  s_x_display m_x;
  Window m_window = 0;
  pid_t m_demo = -1;
  int m_status = -1;
};

} // namespace s_core::s_test
