/*
 * Checks that an X display answers by opening and at once closing a connection, and puts that
 * together with the --help check into one result: 0 after help, 1 after the sentence on stderr, -1
 * to go on.
 */
#include "platform/program_start.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace s_core::s_platform {

std::string missing_display(const char* program) {
  const char* name = std::getenv("DISPLAY");
  if (name && *name) {
    // XOpenDisplay(nullptr) reads DISPLAY itself; a DISPLAY that is set but does not answer gives
    // null and falls through to the sentence below.
    if (Display* display = XOpenDisplay(nullptr)) {
      XCloseDisplay(display);
      return {};
    }
  }
  const std::string which = name && *name ? "the X display " + std::string(name) + " does not answer"
                                          : "no X display was found (DISPLAY is not set)";
  return std::string(program) + ": " + which +
         ": run it in a desktop session, or under a virtual X server (xvfb-run, or tools/xvfb-session of "
         "the source tree)";
}

int answer_before_toolkit(int argc, char** argv, const char* program, const char* usage) {
  if (answers_help(argc, argv, usage))
    return 0;
  const std::string sentence = missing_display(program);
  if (sentence.empty())
    return -1;
  std::fprintf(stderr, "%s\n", sentence.c_str());
  return 1;
}

} // namespace s_core::s_platform
