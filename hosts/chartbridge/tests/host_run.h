#pragma once
// The control's host program (bin/chartbridge-host) as its real-program tests
// run it: the control registered as its installer does, the host started in
// the test's folder at a given size and killed when the test is done.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dynlib.h"
#include "platform/utf16.h"
#include "tests/support/host_install.h"
#include "tests/support/poll_until.h"
#include "tests/support/x_display.h"

namespace s_core::s_test {

// The control at `library` registered, its settings kept in the folder's
// "config".
inline void register_control(const s_host_install& folder, const std::filesystem::path& library) {
  ::setenv("XDG_CONFIG_HOME", (folder.root() / "config").c_str(), 1);
  s_platform::s_dynlib dll;
  ASSERT_TRUE(dll.open(s_platform::from_utf8(library.string())));
  auto* do_register = dll.function<long (*)()>("DllRegisterServer");
  ASSERT_NE(do_register, nullptr);
  ASSERT_EQ(do_register(), 0);
}

// The host started from the folder with its window `width` by `height`; its
// process id.
inline pid_t start_host(const s_host_install& folder, int width, int height) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("HOME", folder.root().c_str(), 1);
    ::setenv("NO_AT_BRIDGE", "1", 1);
    // The GL driver's data of the X display, lost when the driver's module
    // goes at the host's exit (the vendor library is unloaded), is no leak of
    // ours; the display program's test checks the leaks.
    const char* asan = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
    const std::string program = (folder.bin() / "chartbridge-host").string();
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    ::execl(program.c_str(), program.c_str(), "--size", size.c_str(), nullptr);
    ::_exit(127);
  }
  return child;
}

// The host's window once it is on the screen, 0 when it did not come.
inline Window host_window(const s_x_display& x) {
  Window window = 0;
  EXPECT_TRUE(poll_until([&] { return (window = x.find_window("chartbridge host")) != 0; }, 90000));
  return window;
}

// The host, where one was started, gone at once.
inline void kill_host(pid_t child) {
  if (child > 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
}

} // namespace s_core::s_test
