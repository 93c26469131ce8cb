#pragma once
// An X server of the test's own with a screen of the size a case chooses
// (tools/xvfb-session), the process's display while it lasts: a display
// program the test starts then, and the test's own hand on the screen, use
// it. The server goes when the object does, and the display the test ran
// on before is its display again.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace s_core::s_test {

class s_own_screen {
public:
  s_own_screen(int width, int height);
  ~s_own_screen();
  s_own_screen(const s_own_screen&) = delete;
  s_own_screen& operator=(const s_own_screen&) = delete;

  // The server takes connections and is the display; false, with what went
  // wrong, otherwise.
  bool ready(std::string& why) const;

private:
  std::filesystem::path m_folder;
  pid_t m_session = -1;
  int m_hold = -1; // the session lasts while this end of its input is open
  bool m_ready = false;
  std::string m_why;
  std::optional<std::string> m_display, m_authority; // the test's own, to restore
};

} // namespace s_core::s_test
